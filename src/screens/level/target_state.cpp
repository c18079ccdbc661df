/*
 * Fills and closes the objective card, and works out why play stopped for the violation screen.
 * The card sets the time scale to 0, shows the current level's goal and conditions, and closes
 * through Timer or the ClosePanel operation; both lead to Close, which starts play and moves the
 * machine on. The violation screen reduces the game's state to one reason, whose number picks both
 * picture and text.
 */
#include "screens/level/target_state.h"

#include "engine/core/engine.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/tables/skin_data.h"
#include "simulation/level/game_controller.h"
#include "simulation/level/level_parts.h"

#include <fmt/format.h>

namespace brellow {

namespace {
// Every guest of the level, bonus guests included, has left the hotel.
bool AllGuestsDone(const GameController& game) {
    // The loop returns on its first pass: the first spawner found answers for the level, and with
    // no spawner the guests don't count as done.
    for (auto* spawner : FindAllInScenes<IGuestSpawner>())
        return spawner->TotalCompletedCustomer() >= game.TotalCustomers();
    return false;
}

} // namespace

std::string TargetObjectiveText(int objectiveId) {
    switch (objectiveId) {
    case 0: return ScreenText("target_coin", "Get enough coin:") + " ";
    case 1: return ScreenText("target_serve", "Serve guests properly:") + " ";
    case 2: return ScreenText("target_happy", "Make guests happy:") + " ";
    case 3: return ScreenText("target_checkin", "Check guests in properly:") + " ";
    default: return {};
    }
}

void TargetState::OnEnable() {
    LevelScreen::OnEnable();
    // From here to the end of Close game time stands still, so the card's waits are in real
    // seconds; a wait in game time would not end.
    engine::GameTime().timeScale = 0;
    auto* levels = LevelDataController::Instance();
    currentLevel = levels ? levels->currentLevel : nullptr;
    if (currentLevel) {
        if (auto* img = objectiveImg.Get(); img && EntryAt(objectiveSprites, currentLevel->objectiveId))
            img->SetSprite(objectiveSprites[currentLevel->objectiveId]);
        if (auto* text = objectiveText.Get()) {
            const std::string t = TargetObjectiveText(currentLevel->objectiveId);
            // An unknown objective gives an empty text, and the label then keeps what it already
            // shows.
            if (!t.empty())
                text->SetText(t);
        }
        if (auto* number = objectiveNumber.Get())
            number->SetText(std::to_string(currentLevel->objective));
        if (auto* level = levelText.Get())
            level->SetText(ScreenText("level", "Level") + " " + std::to_string(currentLevel->id));
        for (int i = 0; i < static_cast<int>(conditions.size()); ++i)
            if (auto* c = conditions[i].Get())
                c->SetActive(LevelHasCondition(*currentLevel, i));
        if (auto* hint = noConditionHint.Get())
            hint->SetActive(currentLevel->conditions.empty());
    }
    auto* skins = SkinDataController::Instance();
    if (auto* clerk = clerkImg.Get(); clerk && skins && EntryAt(clerkSkins, skins->SkinSelect()))
        clerk->SetSprite(clerkSkins[skins->SkinSelect()]);
    Appear();
    StartRoutine(Timer());
    if (auto* audio = AudioController::Instance(); audio && !musicClip.empty())
        audio->PlayMusic(musicClip, true);
    PlayScreenSound(openClip);
}

engine::Routine TargetState::Timer() {
    co_await engine::RealSeconds(SHOW_TIME);
    ClosePanel();
}

void TargetState::ClosePanel() {
    // The timer and the ClosePanel operation can both arrive here, so TakeClose decides whether
    // this call may start Close.
    if (!TakeClose())
        return;
    StartRoutine(Close());
}

engine::Routine TargetState::Close() {
    Disappear();
    PlayScreenSound(closeClip);
    co_await engine::RealSeconds(CLOSE_WAIT);
    // OnGamePlay goes out while the time scale is still 0; only then does time run again and the
    // machine enter state 1.
    SendLevelMessage(KivMessageType::OnGamePlay);
    engine::GameTime().timeScale = 1;
    if (auto* machine = OwnMachine(*this))
        machine->EnterState(1);
}

// --- the violation screen

ViolationReason ViolationReasonOf(bool guestsDone, bool timeUp, bool conditionBroken, int violatedId) {
    if (guestsDone)
        return ViolationReason::GuestsDone;
    if (timeUp)
        return ViolationReason::TimeUp;
    // The cast works because condition ids 0 to 2 equal the first three enum values. A broken
    // condition with id 2 gives GuestUnserved, but TimeUp if the time has run out too; an id of 5
    // falls through to GuestLeft.
    if (conditionBroken && violatedId >= 0 && violatedId <= 2)
        return static_cast<ViolationReason>(violatedId);
    return ViolationReason::GuestLeft;
}

void ViolatePanelState::OnEnable() {
    LevelScreen::OnEnable();
    auto* game = GameController::Instance();
    if (game) {
        const bool timeUp = game->RemainTime() <= 0;
        const bool guestsDone = AllGuestsDone(*game);
        const bool broken = game->IsConditionViolate();
        reason = ViolationReasonOf(guestsDone, timeUp, broken, game->violatedId);
    }
    // The enum's number is also the sprite index and the end of the text key: TimeUp reads sprite
    // 3 and "violate_panel_3". Renumbering the enum would shift both.
    const int id = static_cast<int>(reason);
    if (auto* icon = violateIcon.Get(); icon && EntryAt(violateSprites, id))
        icon->SetSprite(violateSprites[id]);
    if (auto* text = description.Get()) {
        const std::string key = fmt::format("violate_panel_{}", id);
        text->SetText(ScreenText(key, key));
    }
    Appear();
    PlayScreenSound(openClip);
}

} // namespace brellow
