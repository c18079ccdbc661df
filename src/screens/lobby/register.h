#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The lobby's components that scene files may name.
void RegisterLobbyComponents(engine::TypeRegistry& types);

} // namespace brellow
