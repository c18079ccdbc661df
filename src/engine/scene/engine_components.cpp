#include "engine/scene/type_registry.h"

namespace engine {

// Every engine component that scene files may add is listed here.
void RegisterEngineComponents(TypeRegistry& types) {}

} // namespace engine
