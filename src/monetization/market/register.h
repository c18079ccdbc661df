#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The daily market's components that scene files may name.
void RegisterMarketComponents(engine::TypeRegistry& types);

} // namespace brellow
