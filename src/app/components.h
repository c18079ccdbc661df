#pragma once
#include "engine/scene/type_registry.h"

namespace app {

// Every component class that scene files may name, from every layer.
void RegisterComponents(engine::TypeRegistry& types);

} // namespace app
