#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The tutorial's components that scene files may name.
void RegisterTutorialComponents(engine::TypeRegistry& types);

} // namespace brellow
