#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The gem shop's components that scene files may name.
void RegisterShopComponents(engine::TypeRegistry& types);

} // namespace brellow
