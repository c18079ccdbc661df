#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The level's screens (start panel, HUD, target, pause, second chance, result) that scene files may name.
void RegisterLevelScreenComponents(engine::TypeRegistry& types);

} // namespace brellow
