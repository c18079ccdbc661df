#include "app/components.h"

#include "app/showcase/patrol.h"
#include "app/showcase/showcase_panel.h"
#include "foundation/bus/message_manager.h"
#include "simulation/register.h"

namespace app {

void RegisterComponents(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    types.Add<brellow::MessageManager>();
    brellow::RegisterSimulationComponents(types);
    types.Add<Patrol>();
    types.Add<ShowcasePanel>();
}

} // namespace app
