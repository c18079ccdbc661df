#pragma once
// The level's framing screens of the main state machine that hold play at time scale 0: the target
// card before play, the pause screen with its sound switches and boost toggles, and the quit
// confirmation. The violation screen of the in-level popup machine tells why play stopped.
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "screens/level/level_screen.h"

namespace brellow {

struct LevelData;

// The objective card: shown for 2.5 s of real time at time scale 0, then play starts.
class TargetState : public LevelScreen {
    COMPONENT(TargetState, LevelScreen)
public:
    static constexpr double SHOW_TIME = 2.5; // real seconds before the card closes

    std::vector<std::string> objectiveSprites;           // by objective id
    std::vector<std::string> clerkSkins;                 // by skin index
    std::vector<engine::Ref<engine::Object>> conditions; // by condition id
    engine::Ref<engine::ui::Label> objectiveText;
    engine::Ref<engine::ui::Label> objectiveNumber;
    engine::Ref<engine::ui::Label> levelText;
    engine::Ref<engine::ui::Image> objectiveImg;
    engine::Ref<engine::ui::Image> clerkImg;
    engine::Ref<engine::Object> noConditionHint; // shown instead of the conditions when a level has none
    std::string musicClip;
    std::string closeClip;
    FIELDS(objectiveSprites, clerkSkins, conditions, objectiveText, objectiveNumber, levelText, objectiveImg,
           clerkImg, noConditionHint, musicClip, closeClip)

    LevelData* currentLevel = nullptr;

    void ClosePanel();
    OPERATIONS(ClosePanel)

    void OnEnable() override;

private:
    engine::Routine Timer();
    engine::Routine Close();
};

// The objective's text on the target card; empty for an unknown objective (the card keeps its own).
std::string TargetObjectiveText(int objectiveId);

// Why play stopped, as the violation screen tells it.
enum class ViolationReason : int {
    GuestLeft = 0,
    ItemThrown = 1,
    GuestUnserved = 2,
    TimeUp = 3,
    GuestsDone = 4
};
// Guests all done wins over time up, which wins over a broken condition (the last one broken).
ViolationReason ViolationReasonOf(bool guestsDone, bool timeUp, bool conditionBroken, int violatedId);

// The reason play stopped, for the 3 s the level controller shows it before the second chance.
class ViolatePanelState : public LevelScreen {
    COMPONENT(ViolatePanelState, LevelScreen)
public:
    engine::Ref<engine::ui::Image> violateIcon;
    std::vector<std::string> violateSprites; // by reason id 0 to 4
    engine::Ref<engine::ui::Label> description;
    FIELDS(violateIcon, violateSprites, description)

    ViolationReason reason = ViolationReason::GuestLeft;
    void OnEnable() override;
};

} // namespace brellow
