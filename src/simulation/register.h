#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The hotel floor's components that scene files may name.
void RegisterSimulationComponents(engine::TypeRegistry& types);

} // namespace brellow
