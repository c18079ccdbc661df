#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The shop layer's components that scene files may name: the gem shop, the energy refill, the boost
// purchase and the free-gem ladder.
void RegisterShopComponents(engine::TypeRegistry& types);

} // namespace brellow
