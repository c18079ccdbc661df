#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The components every screen shares that scene files may name.
void RegisterCommonScreenComponents(engine::TypeRegistry& types);

} // namespace brellow
