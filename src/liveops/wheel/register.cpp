/*
 * Adds both wheel components to the registry that the caller passes in.
 */
#include "liveops/wheel/register.h"

#include "liveops/wheel/lucky_wheel.h"

namespace brellow {

void RegisterWheelComponents(engine::TypeRegistry& types) {
    types.Add<LuckyWheel>();
    types.Add<LuckyWheelElement>();
}

} // namespace brellow
