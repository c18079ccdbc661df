#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The VIP offer's components that scene files may name.
void RegisterVipComponents(engine::TypeRegistry& types);

} // namespace brellow
