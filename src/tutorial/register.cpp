/*
 * Enters the tutorial components in the type registry, one Add call per class, in a single
 * function.
 */
#include "tutorial/register.h"

#include "tutorial/game_events.h"
#include "tutorial/prepare_level.h"
#include "tutorial/tutorial_buttons.h"
#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_pointer.h"
#include "tutorial/tutorial_steps.h"

namespace brellow {

// A new component that scene files are to name needs its own line here. GameEvent itself is absent
// because its pure virtual Fits makes it abstract; the three triggers derived from it are added
// instead.
void RegisterTutorialComponents(engine::TypeRegistry& types) {
    types.Add<TutorialController>();
    types.Add<TutorialHolder>();
    types.Add<TutorialCompleteNotification>();
    types.Add<InTutorialText>();
    types.Add<GreetingTutorialState>();
    types.Add<BubbleTutorialState>();
    types.Add<DelayTutorialState>();
    types.Add<EventTutorialState>();
    types.Add<GamePlayOneTimeTutorial>();
    types.Add<GamePlayConditionTutorial>();
    types.Add<GamePlayOrderTutorial>();
    types.Add<EventManager>();
    types.Add<PrepareLevelForTutorial>();
    types.Add<SecondChanceTutorial>();
    types.Add<TutorialCameraAssign>();
    types.Add<SwitchZoneTutorial>();
    types.Add<TutorialClickButton>();
    types.Add<TutorialShowLobby>();
    types.Add<DestroyTutorialCopy>();
    types.Add<TutorialPointer>();
    types.Add<TutorialTap>();
}

} // namespace brellow
