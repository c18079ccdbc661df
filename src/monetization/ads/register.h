#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The ad serving components (classification and ads) that scene files may name.
void RegisterAdsComponents(engine::TypeRegistry& types);

} // namespace brellow
