/*
 * Runs the pause screen and the quit confirmation, which pass control to each other through their
 * shared state machine. Every way out of the pause goes through Close, which settles the picked
 * boosts at once, and then Leaving, which waits for the panel to shrink before it restores sound
 * and time and enters the next state. Quitting keeps time stopped, and the confirmation relies on
 * that: it either returns to the pause or starts time again and ends the level as a loss. The
 * picked boosts live in LevelDataController, not in the screens.
 */
#include "screens/level/pause_state.h"

#include "engine/core/engine.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "simulation/level/game_controller.h"

#include <algorithm>

namespace brellow {

namespace {
// Points at the controller's own list, so what UnlockBoosts erases through it is gone for every
// other reader too.
std::vector<BoostType>* PickedBoosts() {
    auto* levels = LevelDataController::Instance();
    return levels ? &levels->boosts : nullptr;
}

void Show(const engine::Ref<engine::Object>& object, bool on) {
    if (auto* o = object.Get())
        o->SetActive(on);
}

LevelData* CurrentLevel() {
    auto* levels = LevelDataController::Instance();
    return levels ? levels->currentLevel : nullptr;
}
} // namespace

// --- the pause screen

void PauseState::OnEnable() {
    // Clears the closing flag before anything else; the buttons of this opening depend on it.
    LevelScreen::OnEnable();
    Appear();
    if (auto* level = CurrentLevel()) {
        // A difficulty outside the banner list keeps the sprite already on the image, since
        // EntryAt returns null for it.
        if (auto* banner = titleBanner.Get(); banner && EntryAt(titleBanners, level->difficulty))
            banner->SetSprite(titleBanners[level->difficulty]);
        if (auto* text = levelText.Get())
            text->SetText(ScreenText("level", "Level") + " " + std::to_string(level->id));
    }
    PlayScreenSound(openClip);
    if (auto* audio = AudioController::Instance())
        audio->SetSfxVolume(0);
    engine::GameTime().timeScale = 0;
    ShowInterstitial(0);
    DrawSwitches();
}

void PauseState::DrawSwitches() {
    auto* audio = AudioController::Instance();
    // Without an audio controller all three read as off, so the off panels show. In each pair
    // exactly one panel is on.
    const bool music = audio && audio->Music(), sfx = audio && audio->SFX(),
               vibration = audio && audio->Vibration();
    Show(musicOnPanel, music);
    Show(musicOffPanel, !music);
    Show(sfxOnPanel, sfx);
    Show(sfxOffPanel, !sfx);
    Show(vibrationOnPanel, vibration);
    Show(vibrationOffPanel, !vibration);
}

void PauseState::ChangeMusic() {
    if (auto* audio = AudioController::Instance())
        audio->SetMusic(!audio->Music());
    DrawSwitches();
}

void PauseState::ChangeSfx() {
    if (auto* audio = AudioController::Instance()) {
        audio->SetSFX(!audio->SFX());
        // Effects stay silent while the pause is up.
        audio->SetSfxVolume(0);
    }
    DrawSwitches();
}

void PauseState::ChangeVibration() {
    if (auto* audio = AudioController::Instance())
        audio->SetVibration(!audio->Vibration());
    DrawSwitches();
}

// Handles only toggles whose type is in the picked list. A toggle that is already locked was
// settled earlier and is not charged again: with one locked, one newly picked and one unpicked
// toggle, a single boost is used and logged. The lock is set after the charge, so a second
// Continue in a later pause finds it and skips the charge. The save runs even when nothing was
// picked.
void PauseState::LockBoosts() {
    auto* data = DataController::Instance();
    auto* picked = PickedBoosts();
    for (auto& ref : boosts) {
        auto* toggle = ref.Get();
        if (!toggle || !picked || std::find(picked->begin(), picked->end(), toggle->type) == picked->end())
            continue;
        if (!toggle->isLocked) {
            if (data)
                data->UseBoost(toggle->type);
            LogScreenCount("booster_use", std::string(engine::EnumName(toggle->type)), 1);
        }
        toggle->isLocked = true;
        toggle->SetDisplayState();
    }
    if (data)
        data->SaveData();
}

// Removes the type of every unlocked toggle from the picked list; for a toggle that wasn't picked
// this finds nothing to erase. Locked toggles keep their entry, so boosts settled earlier stay in
// force. The redraw waits for a second loop, when the list has its final content.
void PauseState::UnlockBoosts() {
    auto* picked = PickedBoosts();
    if (!picked)
        return;
    for (auto& ref : boosts)
        if (auto* toggle = ref.Get(); toggle && !toggle->isLocked)
            picked->erase(std::remove(picked->begin(), picked->end(), toggle->type), picked->end());
    for (auto& ref : boosts)
        if (auto* toggle = ref.Get())
            toggle->SetDisplayState();
}

void PauseState::ClickContinue() {
    Close(Leave::Continue);
}

void PauseState::OnClickClose() {
    Close(Leave::Close);
}

void PauseState::ClickQuit() {
    Close(Leave::Quit);
}

// TakeClose comes first so that a second press can't use or drop the boosts again. They are
// settled now, not after the wait, so the list is final when Leaving sends its messages.
void PauseState::Close(Leave leave) {
    if (!TakeClose())
        return;
    Disappear();
    if (leave == Leave::Continue)
        LockBoosts();
    else
        UnlockBoosts();
    StartRoutine(Leaving(leave));
}

engine::Routine PauseState::Leaving(Leave leave) {
    co_await engine::RealSeconds(CLOSE_WAIT);
    SendLevelMessage(KivMessageType::OnGamePlay);
    if (leave != Leave::Close)
        SendLevelMessage(KivMessageType::OnDataChange);
    // On the way to the quit confirmation time stays at 0, because QuitState doesn't stop it
    // itself.
    if (leave != Leave::Quit)
        engine::GameTime().timeScale = 1;
    if (auto* audio = AudioController::Instance())
        audio->SetSfxVolume(1);
    if (auto* machine = OwnMachine(*this))
        machine->EnterState(leave == Leave::Quit ? "QuitState" : "PlayState");
}

// --- the quit confirmation

void QuitState::OnEnable() {
    LevelScreen::OnEnable();
    currentLevel = CurrentLevel();
    if (currentLevel) {
        if (auto* icon = objectiveIcon.Get(); icon && EntryAt(objectiveSprites, currentLevel->objectiveId))
            icon->SetSprite(objectiveSprites[currentLevel->objectiveId]);
        auto* game = GameController::Instance();
        if (auto* current = objectiveCurrent.Get())
            current->SetText(std::to_string(game ? game->GetObjectiveGain() : 0));
        if (auto* target = objectiveTarget.Get())
            target->SetText("/" + std::to_string(currentLevel->objective));
        // The position of an image is its condition id: with three images and conditions 0 and 2,
        // the first and third show and the second is hidden.
        for (int i = 0; i < static_cast<int>(conditionImages.size()); ++i)
            Show(conditionImages[i], LevelHasCondition(*currentLevel, i));
    }
    Show(infoGoalsPopup, false);
    Appear();
    PlayScreenSound(openClip);
    ShowInterstitial(3);
}

void QuitState::btnShowInfoGoals() {
    Show(infoGoalsPopup, true);
}

void QuitState::btnHideInfoGoals() {
    Show(infoGoalsPopup, false);
}

void QuitState::ClickCancel() {
    if (!TakeClose())
        return;
    StartRoutine(Cancel());
}

engine::Routine QuitState::Cancel() {
    Disappear();
    co_await engine::RealSeconds(CLOSE_WAIT);
    if (auto* machine = OwnMachine(*this))
        machine->EnterState("PauseState");
}

void QuitState::ClickConfirm() {
    // Only checks the flag and leaves it to ClosePanel to take it. If the confirmation is declined
    // and never calls back, the screen is still open and its Cancel button must still work.
    if (closing_)
        return;
    // The confirmation may answer after this screen is gone, so the callback holds a Ref and does
    // nothing when it has become empty.
    engine::Ref<QuitState> self(this);
    ConfirmGivingUp(currentLevel ? currentLevel->chapter : 0, [self] {
        if (auto* s = self.Get())
            s->ClosePanel();
    });
}

// TakeClose keeps the loss from being counted and announced twice, even if the confirmation calls
// back more than once or this operation is invoked directly.
void QuitState::ClosePanel() {
    if (!TakeClose())
        return;
    LogScreenEvent("level_quit");
    engine::GameTime().timeScale = 1;
    if (auto* data = DataController::Instance(); data && data->HasGameData())
        data->gameData().lostCount += 1;
    // The cast fixes the type stored in the std::any. A receiver has to ask for `const
    // LevelData*`; std::any_cast to `LevelData*` would fail.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnLoseGame,
                    std::vector<std::any>{std::any(static_cast<const LevelData*>(currentLevel))}));
    StartRoutine(Quit());
}

engine::Routine QuitState::Quit() {
    Disappear();
    co_await engine::RealSeconds(CLOSE_WAIT);
    // Set before the reload, so the mark is in place when the lobby reads how the level ended.
    if (auto* levels = LevelDataController::Instance())
        levels->totalCoinGain = LOST_COIN_GAIN;
    ReloadHotel(currentLevel);
    TrackScreenLevel(currentLevel, "quit", 0);
}

} // namespace brellow
