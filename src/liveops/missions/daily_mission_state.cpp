/*
 * Runs the daily missions popup: it lists the day's missions, pays for claimed ones, sells instant
 * completion and gives a bonus when the last one is claimed. OnEnable starts Open, which draws
 * everything through InitPanel and then keeps the countdown going. InitPanel sorts the missions
 * and hands one to each row, and a claim in a row calls InitPanel again, so a row's mission can
 * change under it. Progress is held by MissionController and gems by DataController; other screens
 * hear of changes through messages. Leaving goes through LeaveTo and Close.
 */
#include "liveops/missions/daily_mission_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/show.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/reward/prop_burst.h"
#include "screens/common/reward/reward_panel.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>

namespace brellow {

using engine::Show;

namespace {

void SetText(const engine::Ref<engine::ui::Label>& label, const std::string& text) {
    if (auto* l = label.Get())
        l->SetText(text);
}
// Without localization, or for an unknown key, the key itself is shown.
std::string Localized(const std::string& key) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, key) : key;
}
void Send(const Message& message) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(message);
}
// Null until the game data is loaded, so callers need only one check before touching gems.
DataController* Data() {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data : nullptr;
}
void LogDailyMission(const std::string& source) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({missions::EVENT, {{"source", source}}});
}

} // namespace

// --- the rules

namespace missions {

RowKind KindOf(const MissionProgress& progress, int target) {
    // The claimed mark is tested first, because a claimed mission normally still has its progress
    // at the target and would look claimable again.
    if (progress.isDone)
        return RowKind::Claimed;
    return progress.progress >= target ? RowKind::Claimable : RowKind::InProgress;
}

std::vector<int> RowOrder(const std::vector<MissionProgress>& day, const std::function<int(int id)>& target) {
    std::vector<int> order;
    // One pass per kind keeps the day's own order within each kind. With mission 1 claimed,
    // mission 2 at 2 of 5 and mission 3 at 4 of 4, the order is 3, 2, 1.
    for (RowKind kind : {RowKind::Claimable, RowKind::InProgress, RowKind::Claimed})
        for (const auto& mission : day)
            if (KindOf(mission, target(mission.id)) == kind)
                order.push_back(mission.id);
    return order;
}

} // namespace missions

// --- a row

void DailyMissionElement::Awake() {
    if (auto* bar = progressMask.Get()) {
        // The full size has to be kept here, as InitElement overwrites the bar's size with a share
        // of it.
        originMaskWidth = bar->sizeDelta.x;
        originMaskHeight = bar->sizeDelta.y;
    }
}

MissionProgress* DailyMissionElement::Progress() {
    auto* service = MissionController::Instance();
    // Asked of the service again on each use, since a pointer kept from an earlier call may refer
    // to a list that has been replaced.
    missionProgress = service ? service->GetMissionProgress(id) : nullptr;
    return missionProgress;
}

void DailyMissionElement::InitElement(int missionId) {
    id = missionId;
    auto* service = MissionController::Instance();
    mission = service ? service->GetMission(id) : MissionSO{};
    const MissionProgress* progress = Progress();
    const int done = progress ? progress->progress : 0;
    SetText(progressText, std::to_string(done) + "/" + std::to_string(mission.target));
    SetText(title, Localized(mission.nameKey));
    SetText(description, Localized(mission.descriptionKey));
    if (auto* image = icon.Get(); image && !mission.missionIcon.empty())
        image->SetSprite(mission.missionIcon);
    if (auto* bar = progressMask.Get()) {
        // Progress 3 of 4 on a bar 200 wide gives 150. The clamp keeps progress beyond the target
        // from overrunning the bar, and a target of 0 shows it full instead of dividing by zero.
        const float share =
            mission.target > 0 ? std::clamp(float(done) / float(mission.target), 0.0f, 1.0f) : 1;
        bar->sizeDelta = {originMaskWidth * share, originMaskHeight};
    }
    // A mission without a progress record is drawn as claimed, which leaves the row with neither a
    // claim nor a go button.
    const auto kind = progress ? missions::KindOf(*progress, mission.target) : missions::RowKind::Claimed;
    Show(completedPanel, kind == missions::RowKind::Claimed);
    Show(claimBtn, kind == missions::RowKind::Claimable);
    Show(goBtn, kind == missions::RowKind::InProgress);
}

void DailyMissionElement::OnClickClaim() {
    auto* progress = Progress();
    auto* data = Data();
    // A second tap on a row that has been claimed, or redrawn for another mission, pays nothing.
    if (!progress || !data || missions::KindOf(*progress, mission.target) != missions::RowKind::Claimable)
        return;
    // Sent while isDone is still false; the lobby's handler allows for this by leaving this id out
    // when it looks for other claimable missions.
    Send(Message(KivMessageType::OnCompleteMission, {std::any(id)}));
    // Set before the gems are added, so another tap finds the row claimed and is turned away by
    // the check above.
    progress->isDone = true;
    // Only the flying gems; the balance changes in the next call, so a row without a template or
    // an icon still pays.
    SpawnEffect(missions::CLAIM_GEMS);
    data->AddGem(missions::CLAIM_GEMS);
    Send(Message(KivMessageType::OnDataChange));
    FirebaseServiceController::LogGemEarn(missions::EVENT, missions::CLAIM_GEMS);
    if (!FirebaseServiceController::IsTester())
        LogDailyMission("mission_complete_" + std::to_string(id));
    if (auto* popup = dailyMissionState.Get())
        popup->InitPanel(true);
}

void DailyMissionElement::OnClickFinish() {
    auto* progress = Progress();
    auto* data = Data();
    if (!progress || !data || missions::KindOf(*progress, mission.target) != missions::RowKind::InProgress)
        return;
    // Too few gems opens the shop and leaves the mission as it was. Having exactly the price is
    // enough.
    if (data->Gem() < missions::FINISH_PRICE) {
        if (auto* bar = CurrencyState::Instance())
            bar->OnClickShop();
        return;
    }
    // This only brings the mission to its target. Its gems are paid when the player presses the
    // claim button that the redraw below brings up.
    progress->progress = mission.target;
    data->AddGem(-missions::FINISH_PRICE);
    // Redraws this row alone, so it stays where the player tapped; the list is sorted again at the
    // next InitPanel.
    InitElement(id);
    Send(Message(KivMessageType::OnDataChange));
    // The progress is already at the target by now, and the amount sent is the whole target, so
    // the lobby's check for reaching it holds.
    Send(Message(KivMessageType::OnProgressingMission, {std::any(id), std::any(mission.target)}));
}

void DailyMissionElement::OnClickGo() {
    if (auto* popup = dailyMissionState.Get())
        popup->LeaveTo(mission.navigationState);
}

void DailyMissionElement::SpawnEffect(int amount) {
    auto* templ = gemProp.Get();
    auto* from = gemIcon.Get();
    if (templ && from)
        PropBurst::Fly(*templ, glm::vec3(engine::ui::UiToWorld(*from), 0), amount, rewardClip,
                       engine::Ease::Linear);
}

// --- the popup

bool DailyMissionState::IsUnlock() {
    auto* levels = LevelDataController::Instance();
    // Missing level data counts as locked.
    return levels && levels->GetCurrentTotalPassedLevel() >= missions::SCREENS_FROM_PASSED;
}

void DailyMissionState::Awake() {
    if (auto* bar = progressMask.Get()) {
        originMaskWidth = bar->sizeDelta.x;
        originMaskHeight = bar->sizeDelta.y;
    }
}

void DailyMissionState::OnEnable() {
    // Left set by the last close; without this reset a popup opened again would ignore its close
    // button.
    closing_ = false;
    if (auto* motion = animator.Get())
        motion->Appear();
    barTurn_.Take("GemState");
    StartRoutine(Open());
}

void DailyMissionState::OnDisable() {
    // Covers the popup being hidden without going through Close, which gives the bar back as well.
    barTurn_.GiveBack();
}

engine::Routine DailyMissionState::Open() {
    co_await engine::RealSeconds(OPEN_DELAY);
    // Drawn without the claim animation, so opening the popup on a finished day doesn't start the
    // bonus again.
    InitPanel(false);
    co_await CountDown();
}

void DailyMissionState::SetBar(float unclaimed, float total) {
    if (auto* bar = progressMask.Get())
        bar->sizeDelta = {total > 0 ? originMaskWidth * (total - unclaimed) / total : originMaskWidth,
                          originMaskHeight};
}

void DailyMissionState::InitPanel(bool justClaim) {
    auto* service = MissionController::Instance();
    if (!service)
        return;
    const auto& day = service->MissionProgresses();
    const auto order =
        missions::RowOrder(day, [service](int mission) { return service->GetMission(mission).target; });
    int unclaimed = 0;
    for (const auto& mission : day)
        unclaimed += mission.isDone ? 0 : 1;
    // A day drawn short (fewer missions open than five) shows the rows it has and counts to its size.
    const int total = static_cast<int>(day.size());
    const int rows = static_cast<int>(missionPanels.size());
    for (int row = 0; row < rows; ++row) {
        auto* element = missionPanels[row].Get();
        if (!element)
            continue;
        // Rows beyond the day's missions are switched off, and they come back on when a later day
        // needs them.
        const bool used = row < static_cast<int>(order.size());
        element->GetObject().SetActive(used);
        if (used)
            element->InitElement(order[row]);
    }
    SetText(progressTextMain, std::to_string(total - unclaimed) + "/" + std::to_string(total));
    Show(tickCompleted, unclaimed == 0);
    Show(completedMask, unclaimed == 0);
    Show(gemCompletedText, unclaimed > 0);
    if (justClaim) {
        engine::Ref<DailyMissionState> self(this);
        // The mission just claimed is already counted as done, so the bar starts one step back.
        // With two of five left it grows from 2/5 to 3/5.
        const float from = static_cast<float>(unclaimed + 1), to = static_cast<float>(unclaimed);
        const auto count = static_cast<float>(total);
        // Set at once because the tween waits BAR_DELAY before its first step, and the bar would
        // show its old width until then.
        SetBar(from, count);
        engine::Tween::To<float>(this, from, to, BAR_TIME,
                                 [self, count](const float& value) {
                                     if (auto* popup = self.Get())
                                         popup->SetBar(value, count);
                                 })
            .Delay(BAR_DELAY)
            .Realtime();
        // Reached only straight after a claim that leaves nothing unclaimed, which ties the bonus
        // to the day's last claim.
        if (unclaimed == 0)
            StartAsync(DelayReward());
        ScrollToTop(true);
    } else {
        ScrollToTop(false);
        SetBar(static_cast<float>(unclaimed), static_cast<float>(total));
    }
}

void DailyMissionState::ScrollToTop(bool animated) {
    auto* list = scrollRect.Get();
    if (!list)
        return;
    if (!animated) {
        // 1 is the top of the list, where the claimable rows are.
        list->SetVerticalNormalizedPosition(1);
        return;
    }
    engine::Ref<engine::ui::ScrollRect> held(list);
    engine::Tween::To<float>(list, list->NormalizedPosition().y, 1, SCROLL_TIME,
                             [held](const float& y) {
                                 if (auto* l = held.Get())
                                     l->SetVerticalNormalizedPosition(y);
                             })
        .Ease(engine::Ease::OutBack)
        .Realtime();
}

engine::Async<> DailyMissionState::DelayReward() {
    if (!FirebaseServiceController::IsTestDevice())
        LogDailyMission("finish_all_mission");
    co_await engine::RealSeconds(BONUS_DELAY);
    // The bonus is handed over as a pack through the reward panel: the popup's own template when
    // it has one, otherwise the default. Closing the panel sends OnDataChange, so listeners can
    // refresh what they show.
    Pack bonus;
    bonus.id = missions::BONUS_PACK;
    bonus.gem = missions::BONUS_GEMS;
    auto onClose = [] { Send(Message(KivMessageType::OnDataChange)); };
    auto* templ = rewardPanel.Get();
    if (auto* panel = templ ? templ->GetComponent<RewardPanel>() : nullptr)
        panel->Spawn(bonus, true, onClose, true, false, "default", 2);
    else if (!RewardPanel::SpawnDefault(bonus, true, onClose, true, false, "default", 2))
        engine::LogError("the missions' bonus has no reward panel to show it");
}

engine::Routine DailyMissionState::CountDown() {
    while (true) {
        const double left = missions::SecondsToMidnight(Utils::Now());
        if (left <= 0)
            co_return;
        SetText(timeText, missions::CountDownText(left));
        co_await engine::RealSeconds(1);
    }
}

void DailyMissionState::OnClickClose() {
    // An empty name means no screen to go to, so Close returns the lobby to state 0.
    LeaveTo("");
}

void DailyMissionState::LeaveTo(std::string state) {
    // Close waits for the animation, and this keeps more taps in that time from starting a second
    // close or changing the destination.
    if (closing_)
        return;
    closing_ = true;
    StartAsync(Close(std::move(state)));
}

engine::Async<> DailyMissionState::Close(std::string state) {
    if (auto* motion = animator.Get())
        motion->Disappear();
    co_await engine::RealSeconds(CLOSE_DELAY);
    // Given back before the machine changes state, so the next screen doesn't open while this
    // popup still holds it.
    barTurn_.GiveBack();
    auto* parent = GetObject().parent();
    auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
    if (!machine)
        co_return;
    // The name comes from a mission's definition, so it is looked up first; an unknown one is
    // logged and treated as a plain close.
    if (state.empty() || !parent->Find(state)) {
        if (!state.empty())
            engine::LogWarningF("missions: the lobby has no screen \"{}\"; the popup just closes", state);
        machine->EnterState(0);
    } else {
        machine->EnterState(state);
    }
}

} // namespace brellow
