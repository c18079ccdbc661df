#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The daily missions' components that scene files may name.
void RegisterMissionComponents(engine::TypeRegistry& types);

} // namespace brellow
