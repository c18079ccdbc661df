#pragma once
#include "engine/scene/type_registry.h"

namespace brellow {

// The ad serving components (classification and ads) that scene files may name.
void RegisterAdsComponents(engine::TypeRegistry& types);
// The in-house cross-promotion's, which the lobby and the ad templates name (a part of the above).
void RegisterInhouseAdComponents(engine::TypeRegistry& types);

} // namespace brellow
