#include "app/components.h"

#include "app/showcase/patrol.h"
#include "app/showcase/showcase_panel.h"
#include "foundation/bus/message_manager.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/characters/command_index_tag.h"
#include "simulation/characters/hand_anchor.h"
#include "simulation/characters/hand_item_slot.h"

namespace app {

void RegisterComponents(engine::TypeRegistry& types) {
    engine::RegisterEngineComponents(types);
    types.Add<brellow::MessageManager>();
    types.Add<brellow::AssistantCharacter>();
    types.Add<brellow::CommandIndexTag>();
    types.Add<brellow::HandAnchor>();
    types.Add<brellow::HandItemSlot>();
    types.Add<Patrol>();
    types.Add<ShowcasePanel>();
}

} // namespace app
