#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The purchase flow's components that scene files may name.
void RegisterStoreComponents(engine::TypeRegistry& types);

} // namespace brellow
