#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The timed events' components, for scene files.
void RegisterEventComponents(engine::TypeRegistry& types);

} // namespace brellow
