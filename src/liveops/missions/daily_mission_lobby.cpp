/*
 * Keeps the lobby's missions button up to date: its lock look, its dot, the countdown and the
 * toast of recent gains. OnEnable subscribes to the mission messages, draws the button at once and
 * starts two delayed routines, one leading to the countdown and one to the toast. Handle then
 * refreshes the dot on each message and replays the toast on progress. Missions and their unseen
 * gains live in MissionController, and the gains are cleared only when a toast has run to its end.
 */
#include "liveops/missions/daily_mission_lobby.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/show.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "foundation/bus/message_manager.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "foundation/view/button_effect.h"
#include "liveops/missions/daily_mission_state.h"
#include "liveops/missions/mission_controller.h"

namespace brellow {

using engine::Show;

namespace {

std::string Word(const std::string& key, const std::string& english) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, english) : english;
}

// Without the service the target is 0, which any progress would meet. Open answers false in that
// case, so no mission counts as claimable.
int Target(int id) {
    auto* service = MissionController::Instance();
    return service ? service->GetMission(id).target : 0;
}
bool Open(int id) {
    auto* service = MissionController::Instance();
    return service && service->GetMission(id).IsUnlock();
}

} // namespace

namespace missions {

// A mission at 3 of 3 that is open and not claimed gives true; the same mission passed as `except`
// is skipped.
bool AnyClaimable(const std::vector<MissionProgress>& day, int except, const std::function<int(int)>& target,
                  const std::function<bool(int)>& open) {
    for (const auto& mission : day)
        if (mission.id != except && !mission.isDone && open(mission.id) &&
            mission.progress >= target(mission.id))
            return true;
    return false;
}

bool Reaches(const std::vector<MissionProgress>& day, int id, int amount,
             const std::function<int(int)>& target, const std::function<bool(int)>& open) {
    for (const auto& mission : day)
        if (mission.id == id)
            return !mission.isDone && open(id) &&
                   static_cast<long long>(mission.progress) + amount >= target(id);
    return false;
}

} // namespace missions

bool DailyMissionLobby::IsUnlock() {
    return DailyMissionState::IsUnlock();
}

std::vector<MissionProgress>& DailyMissionLobby::missions() {
    // An empty list to refer to when there is no service, so callers can loop without a null
    // check. It is shared by all calls and must stay empty.
    static std::vector<MissionProgress> none;
    auto* service = MissionController::Instance();
    return service ? service->MissionProgresses() : none;
}

void DailyMissionLobby::ShowDot(bool shown) {
    Show(missionNoti, shown && IsUnlock());
}

void DailyMissionLobby::Awake() {
    // The full size is remembered before the bar is emptied, since the toast works out its widths
    // from it.
    if (auto* bar = progressMask.Get()) {
        originMaskWidth = bar->sizeDelta.x;
        originMaskHeight = bar->sizeDelta.y;
        bar->sizeDelta = {0, originMaskHeight};
    }
}

void DailyMissionLobby::OnEnable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnProgressingMission, this);
        bus->AddSubcriber(KivMessageType::OnCompleteMission, this);
        // Remembers that the subscription was really made, so OnDisable doesn't remove one that
        // never existed when the bus was missing.
        subscribed_ = true;
    }
    Show(missionNoti, false);
    Show(missionPanel, false);
    ShowDot(missions::AnyClaimable(missions(), 0, Target, Open));
    // Drawn at once as well, so the lobby never opens on a locked button in its open look.
    ShowLockLook();
    StartRoutine(CheckForMissionActive());
    // Each return to the lobby (a level ends in it) replays what the missions gained meanwhile.
    StartRoutine(RestartLater());
}

engine::Routine DailyMissionLobby::RestartLater() {
    co_await engine::RealSeconds(CREATE_DELAY);
    RestartToast();
}

void DailyMissionLobby::OnDisable() {
    if (auto* bus = MessageManager::Instance(); bus && subscribed_) {
        bus->RemoveSubcriber(KivMessageType::OnProgressingMission, this);
        bus->RemoveSubcriber(KivMessageType::OnCompleteMission, this);
    }
    subscribed_ = false;
    // Timed routines end with the hiding; a toast cut short leaves the changes for the next one.
    toastRunning_ = false;
    displayCoroutine_ = {};
}

void DailyMissionLobby::Handle(const Message& message) {
    // Both are hidden first, so a message without a mission id leaves neither the dot nor the
    // toast showing.
    Show(missionNoti, false);
    Show(missionPanel, false);
    const int* id = message.Get<int>(0);
    if (!id)
        return;
    if (message.type == KivMessageType::OnCompleteMission) {
        // The claiming row sends this message before it sets isDone, so the list still has the
        // mission as claimable. Leaving out its id keeps the dot from staying on for it.
        ShowDot(missions::AnyClaimable(missions(), *id, Target, Open));
    } else if (message.type == KivMessageType::OnProgressingMission) {
        // The second value is the amount gained; without it the dot stays hidden.
        const int* amount = message.Get<int>(1);
        ShowDot(amount && missions::Reaches(missions(), *id, *amount, Target, Open));
        RestartToast();
    }
}

void DailyMissionLobby::RestartToast() {
    // The old toast is stopped first, as two of them would drive the same panel, text and bar at
    // once.
    if (toastRunning_)
        StopRoutine(displayCoroutine_);
    toastRunning_ = true;
    displayCoroutine_ = StartRoutine(DisplayCompleteMissions());
}

engine::Routine DailyMissionLobby::DisplayCompleteMissions() {
    Show(missionPanel, false);
    if (!IsUnlock()) {
        toastRunning_ = false;
        co_return;
    }
    co_await engine::RealSeconds(TOAST_DELAY);
    Show(missionPanel, true);
    auto* service = MissionController::Instance();
    // By id, as the list may change while the toast runs.
    std::vector<int> ids;
    for (const auto& mission : missions())
        ids.push_back(mission.id);
    for (int id : ids) {
        auto* progress = service ? service->GetMissionProgress(id) : nullptr;
        const int change = service ? service->progressChanges[id] : 0;
        // Missions that gained nothing since the last full toast are passed over without a wait.
        if (!progress || change <= 0)
            continue;
        const MissionSO definition = service->GetMission(id);
        auto* words = engine::Localization::Current();
        if (auto* label = missionText.Get())
            label->SetText(words ? words->Get(definition.nameKey, "") : "");
        Show(tick, progress->progress == definition.target);
        // A target of 0 is left out because the widths below divide by it.
        if (auto* bar = progressMask.Get(); bar && definition.target > 0) {
            const float width = originMaskWidth;
            const float height = originMaskHeight;
            const float target = static_cast<float>(definition.target);
            // The bar grows from the progress before the gain to the progress now. With a width of
            // 200, a target of 10, progress 6 and a gain of 4, it runs from 40 to 120. A gain
            // larger than the progress would start below zero, so the start is held at 0.
            const float from = width * static_cast<float>(progress->progress - change) / target;
            const float to = width * static_cast<float>(progress->progress) / target;
            engine::Ref<engine::ui::RectTransform> held(bar);
            bar->sizeDelta = {std::max(0.0f, from), height};
            engine::Tween::To<float>(bar, std::max(0.0f, from), to, TOAST_BAR_TIME,
                                     [held, height](const float& w) {
                                         if (auto* r = held.Get())
                                             r->sizeDelta = {w, height};
                                     })
                .Realtime();
        }
        // Twice the bar's running time, so the bar stands full-grown for a second before the next
        // mission reuses it.
        co_await engine::RealSeconds(TOAST_SHOW);
    }
    Show(missionPanel, false);
    toastRunning_ = false;
    displayCoroutine_ = {};
    // Cleared only after the whole list has been shown. Clearing inside the loop would lose the
    // missions a restart had not reached yet.
    if (service)
        service->ResetProgressChange();
}

engine::Routine DailyMissionLobby::CheckForMissionActive() {
    co_await engine::RealSeconds(CHECK_DELAY);
    StartRoutine(CountDown());
    // Drawn a second time, so that a lock state which changed during the delay is picked up.
    ShowLockLook();
}

void DailyMissionLobby::ShowLockLook() {
    const bool open = IsUnlock();
    if (auto* label = unlockText.Get())
        label->SetText(Word("level", "Level") + " 24\n" + Word("unlock", "Unlock"));
    Show(unlockText, !open);
    Show(missionRealText, open);
    // While the missions are locked their picture shows greyed under a padlock, over the level that
    // opens them.
    if (auto* icon = GetObject().Child("Icon"))
        if (auto* image = icon->GetComponent<engine::ui::Image>())
            image->SetGreyed(!open);
    if (auto* padlock = GetObject().Child("Padlock"))
        padlock->SetActive(!open);
    auto* levels = LevelDataController::Instance();
    // Missing level data counts as early. IsUnlock tests the same threshold, so `early` is the
    // opposite of `open`, and the two must change together.
    const bool early = !levels || levels->GetCurrentTotalPassedLevel() < missions::SCREENS_FROM_PASSED;
    // A ButtonEffect, when the button has one, is given the look to show; the image is greyed
    // directly only without it.
    if (auto* effect = GetObject().GetComponent<ButtonEffect>())
        effect->ShowLook(early ? ButtonEffect::LOCKED : ButtonEffect::NORMAL);
    else if (auto* image = missionDailyBtnImage.Get())
        image->SetGreyed(early);
}

engine::Routine DailyMissionLobby::CountDown() {
    if (!IsUnlock()) {
        Show(countDownText, false);
        Show(timeMask, false);
        // The routine ends here while the missions are locked, and the countdown is tried again at
        // the next OnEnable.
        co_return;
    }
    Show(countDownText, true);
    Show(timeMask, true);
    while (true) {
        // Worked out from the clock on each pass rather than counted down, so late wake-ups don't
        // add up to an error.
        const double left = missions::SecondsToMidnight(Utils::Now());
        if (left <= 0)
            co_return;
        if (auto* label = countDownText.Get())
            label->SetText(missions::CountDownText(left));
        co_await engine::RealSeconds(1);
    }
}

} // namespace brellow
