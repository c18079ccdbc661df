#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The lucky wheel's components that scene files may name.
void RegisterWheelComponents(engine::TypeRegistry& types);

} // namespace brellow
