/*
 * Makes the timed events' controller, the reputation event with its popups and the share sheet
 * known to the engine's type registry.
 */
#include "liveops/events/register.h"

#include "liveops/events/events_controller.h"
#include "liveops/events/reputation_screens.h"

namespace brellow {

void RegisterEventComponents(engine::TypeRegistry& types) {
    types.Add<EventsController>();
    types.Add<ReputationEvent>();
    types.Add<ReputationEventPanel>();
    types.Add<ReputationEndEvent>();
    types.Add<ReputationConfirmEvent>();
    types.Add<ShareSheet>();
}

} // namespace brellow
