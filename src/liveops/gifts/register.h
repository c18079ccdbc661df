#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The gift boxes' and gift codes' components that scene files may name.
void RegisterGiftsComponents(engine::TypeRegistry& types);

} // namespace brellow
