#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The login calendar's components that scene files may name.
void RegisterDailyRewardComponents(engine::TypeRegistry& types);

} // namespace brellow
