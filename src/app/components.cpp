#include "app/components.h"

#include "app/showcase/patrol.h"
#include "app/showcase/showcase_panel.h"
#include "foundation/bus/message_manager.h"

namespace app {

void RegisterComponents(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    types.Add<brellow::MessageManager>();
    types.Add<Patrol>();
    types.Add<ShowcasePanel>();
}

} // namespace app
