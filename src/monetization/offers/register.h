#pragma once
// Names the offers' components for scene files.
#include "engine/scene/type_registry.h"

namespace brellow {
void RegisterOfferComponents(engine::TypeRegistry& types);
} // namespace brellow
