#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// Names the settings screen, its panels and the tester's tools for scene files.
void RegisterSettingsComponents(engine::TypeRegistry& types);

} // namespace brellow
