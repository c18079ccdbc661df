/*
 * Runs a ladder of rewards, one for each watched video, that starts over when its day ends, and a
 * separate gift that can be claimed once. A step is taken while the stamp kept under its pack's id
 * is above zero, and the ladder works out its counter, bar and marker from those stamps at each
 * draw. An earned video passes through RewardLater to the reward panel; closing that panel stamps
 * the step, refreshes all steps and draws again. The steps must have loaded their packs before the
 * ladder draws.
 */
#include "screens/shop/free_gem/free_gem_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/state_machine.h"
#include "foundation/bus/message_manager.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/shop/free_gem/ladder_rules.h"
#include "screens/shop/offer_button.h"

#include <cmath>

namespace brellow {
namespace {

constexpr double COUNTDOWN_STEP = 1; // real seconds

void Show(const engine::Ref<engine::Object>& o, bool shown) {
    if (auto* p = o.Get())
        p->SetActive(shown);
}

double TakenAt(const Pack& pack) {
    return StepStamp(Preferences(), pack.id);
}

void SpawnReward(const engine::Ref<engine::Object>& templ, const Pack& pack, std::function<void()> onClose,
                 const std::string& adsName) {
    auto* t = templ.Get();
    if (auto* panel = t ? t->GetComponent<RewardPanel>() : nullptr)
        panel->Spawn(pack, false, std::move(onClose), true, false, adsName, 2);
    else
        RewardPanel::SpawnDefault(pack, false, std::move(onClose), true, false, adsName, 2);
}

} // namespace

// --- a step

void AdRewardElement::Awake() {
    // The place among the siblings decides the step's number and its pack, so reordering the
    // children reorders the rewards: sibling 3 has index 2, shows "3" and takes the third pack.
    auto* parent = GetObject().parent();
    // The ladder's start flag stands before the first step.
    index = parent ? GetObject().SiblingIndex() - 1 : 0;
    if (auto* l = checkPointText.Get())
        l->SetText(std::to_string(index + 1));
    const size_t look = IsCheckpointStep(index) ? 1 : 0;
    if (auto* b = background.Get(); b && look < backgroundSprites.size())
        b->SetSprite(backgroundSprites[look]);
}

void AdRewardElement::OnEnable() {
    packs = {};
    ReadAdRewards(packs);
    // A step without a pack keeps an empty one. The ladder recognises it by the empty id and
    // passes over it when it clears stamps, counts taken steps or looks for the next reward.
    if (index < 0 || size_t(index) >= packs.packs.size()) {
        engine::LogErrorF("free gems: step {} has no pack in \"{}\"", index + 1, AD_REWARDS);
        AdPack = {};
        return;
    }
    AdPack = packs.packs[size_t(index)];
    const StepLook look = AdRewardStepLook(AdPack);
    if (auto* l = content.Get())
        l->SetText(look.label);
    if (auto* i = icon.Get(); i && look.icon >= 0 && size_t(look.icon) < itemIcons.size())
        i->SetSprite(itemIcons[size_t(look.icon)]);
    StartRoutine(StatusLater());
}

engine::Routine AdRewardElement::StatusLater() {
    co_await engine::RealSeconds(STATUS_DELAY);
    UpdateStatus();
}

bool AdRewardElement::Taken() const {
    return !AdPack.id.empty() && TakenAt(AdPack) > 0;
}

void AdRewardElement::UpdateStatus() {
    const bool taken = Taken();
    Show(tickIcon, taken);
    Show(mask, taken);
    const size_t look = taken ? 1 : 0;
    if (auto* c = checkPointImage.Get(); c && look < checkPointSprites.size())
        c->SetSprite(checkPointSprites[look]);
    // Steps are granted in order, so the number taken equals the index of the next one: after
    // three, the effect shows on index 3, the step labelled "4". Once all are taken no index
    // matches and the effect is off everywhere.
    int takenToday = 0;
    for (const auto& p : packs.packs)
        takenToday += !p.id.empty() && TakenAt(p) > 0;
    Show(effect, takenToday == index);
}

// --- the ladder

void FreeGemAdPanel::OnEnable() {
    // Closing only sends the parent to another state, so the same panel can open again. Without
    // this reset its close and video buttons would stay dead after the first close.
    closing_ = false;
    PanelAppear(GetObject());
    InitPanel();
}

void FreeGemAdPanel::EnableButton(engine::Object* button) {
    EnableOfferButton(button);
}

void FreeGemAdPanel::DisableButton(engine::Object* button) {
    DisableOfferButton(button);
}

void FreeGemAdPanel::InitPanel() {
    StartAsync(DrawLater(this));
}

// Draw relies on the packs the steps load in their own OnEnable, so it waits for them. A panel
// hidden during the wait isn't drawn.
engine::Async<> FreeGemAdPanel::DrawLater(engine::Ref<FreeGemAdPanel> self) {
    co_await engine::RealSeconds(DRAW_DELAY);
    if (auto* panel = self.Get(); panel && panel->GetObject().activeInHierarchy())
        panel->Draw();
}

void FreeGemAdPanel::Draw() {
    auto& prefs = Preferences();
    const auto today = Utils::ConvertFromUnixTime(Utils::Now());
    auto* first = elements.empty() ? nullptr : elements.front().Get();
    // The first step is granted first, so its stamp alone tells when the ladder was begun. If that
    // day is over, the stamps of all steps are cleared together.
    if (first && !first->AdPack.id.empty() && LadderDayOver(TakenAt(first->AdPack), today)) {
        for (auto& e : elements)
            if (auto* step = e.Get(); step && !step->AdPack.id.empty())
                SetStepStamp(prefs, step->AdPack.id, STEP_NOT_TAKEN);
        // This needs a pass of its own, since each step counts the stamps of all packs; refreshed
        // inside the clearing loop, the early steps would still count the later ones as taken.
        for (auto& e : elements)
            if (auto* step = e.Get())
                step->UpdateStatus();
    }
    count = 0;
    for (auto& e : elements)
        if (auto* step = e.Get())
            count += step->Taken();

    auto* ads = AdsController::Instance();
    if (count < LADDER_STEPS && ads && ads->IsRewardVideoAdsReady()) {
        EnableButton(watchAdsBtn.Get());
        AdsController::LogAdsEvent("ads_show", adsName);
    } else {
        DisableButton(watchAdsBtn.Get());
    }

    // Draw runs again after each reward, so the earlier scroll and countdown are stopped first;
    // otherwise two routines would write to the same view or label.
    StopRoutine(scroll_);
    scroll_ = StartRoutine(ScrollToNewest());
    Show(spine, LadderMarkerShown(count));
    if (auto* l = countText.Get())
        l->SetText(std::to_string(count) + "/" + std::to_string(LADDER_STEPS));
    const float fill = LadderFill(count);
    if (auto* bar = progressBar.Get())
        bar->SetFillAmount(fill);
    // With one step left or none, the marker keeps the position it last had.
    if (count <= LADDER_STEPS - 2)
        if (auto* marker = spine.Get())
            if (auto* rect = marker->GetComponent<engine::ui::RectTransform>())
                rect->anchoredPosition = LadderMarkerPosition(fill);
    StopRoutine(countdown_);
    countdown_ = StartRoutine(CountDown());
}

engine::Routine FreeGemAdPanel::ScrollToNewest() {
    const float target = LadderScrollTarget(count);
    while (auto* view = items.Get()) {
        const float at = view->NormalizedPosition().x;
        if (std::fabs(target - at) <= SCROLL_CLOSE_ENOUGH)
            break;
        // The view moves by the frame's seconds, so half of its 0 to 1 range takes half a second.
        // The min and max stop it at the target, where it could otherwise swing back and forth.
        const float step = static_cast<float>(engine::Engine::Get().time().deltaTime);
        view->SetHorizontalNormalizedPosition(at < target ? std::min(target, at + step)
                                                          : std::max(target, at - step));
        co_await engine::NextFrame();
    }
    if (auto* view = items.Get())
        view->SetHorizontalNormalizedPosition(target);
}

engine::Routine FreeGemAdPanel::CountDown() {
    while (true) {
        if (auto* l = countDownText.Get())
            l->SetText(LadderCountdown(Utils::ConvertFromUnixTime(Utils::Now())));
        co_await engine::RealSeconds(COUNTDOWN_STEP);
    }
}

void FreeGemAdPanel::OnClickFreeGem() {
    auto* ads = AdsController::Instance();
    if (!ads || closing_)
        return;
    engine::Ref<FreeGemAdPanel> self = this;
    ads->ShowVideoReward(
        [self] {
            if (auto* panel = self.Get())
                panel->OnEarnReward();
        },
        [self] {
            if (auto* panel = self.Get())
                panel->OnUserCloseAds();
        });
}

void FreeGemAdPanel::OnEarnReward() {
    StartAsync(RewardLater(this));
}

engine::Async<> FreeGemAdPanel::RewardLater(engine::Ref<FreeGemAdPanel> self) {
    co_await engine::GameSeconds(REWARD_DELAY);
    auto* panel = self.Get();
    if (!panel)
        co_return;
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(
            Message(KivMessageType::OnProgressingMission, {std::any(FREE_GEM_MISSION), std::any(1)}));
    if (auto* ads = AdsController::Instance())
        ads->OnWatchAdsCompleted(panel->adsName);
    // The search stops at the first step not yet taken: with steps 1 and 2 stamped it picks step
    // 3. If all are taken, it ends on the last step that has a pack.
    const AdRewardElement* step = nullptr;
    for (auto& e : panel->elements)
        if (auto* s = e.Get(); s && !s->AdPack.id.empty()) {
            step = s;
            if (!s->Taken())
                break;
        }
    if (!step) {
        engine::LogError("free gems: the ladder has no step to grant");
        co_return;
    }
    // The pack is copied because the reward panel's callback runs later, when the step may have
    // reloaded its own or be gone.
    const Pack pack = step->AdPack;
    SpawnReward(
        panel->rewardPrefab, pack,
        [self, id = pack.id] {
            // The step counts as taken only when the reward panel closes. The stamp is written
            // before the ladder is looked up, so it is kept even if the ladder no longer exists.
            SetStepStamp(Preferences(), id, Utils::Now());
            auto* ladder = self.Get();
            if (!ladder)
                return;
            for (auto& e : ladder->elements)
                if (auto* s = e.Get())
                    s->UpdateStatus();
            ladder->InitPanel();
        },
        RewardPanel::DEFAULT_ADS);
}

void FreeGemAdPanel::OnClickClose() {
    if (closing_)
        return;
    closing_ = true;
    PanelDisappear(GetObject());
    StartAsync(CloseLater(this));
}

engine::Async<> FreeGemAdPanel::CloseLater(engine::Ref<FreeGemAdPanel> self) {
    co_await engine::RealSeconds(CLOSE_DELAY);
    auto* panel = self.Get();
    // A panel that is gone or has no parent leaves `parent` null, and no state is entered.
    auto* parent = panel ? panel->GetObject().parent() : nullptr;
    if (auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr)
        machine->EnterState(0);
}

// --- the one-time gift

void FreeGemPack::Awake() {
    // 0, also the default for a missing entry, means the gift is unclaimed; a claimed gift hides
    // itself as it wakes.
    GetObject().SetActive(Preferences().GetInt(FREE_GEM, 0) == 0);
}

void FreeGemPack::OnClickClaim() {
    if (Preferences().GetInt(FREE_GEM, 0) != 0)
        return;
    Pack pack;
    pack.id = PACK_ID;
    pack.gem = GEMS;
    // The gift is hidden and marked as claimed before the reward panel opens, so a second press
    // finds the mark and grants nothing.
    GetObject().SetActive(false);
    Preferences().SetInt(FREE_GEM, 1);
    auto* t = rewardPanelPrefab.Get();
    if (auto* panel = t ? t->GetComponent<RewardPanel>() : nullptr)
        panel->Spawn(pack, false, {}, true, false, "default", 2);
    else
        RewardPanel::SpawnDefault(pack, false, {}, true, false, "default", 2);
}

} // namespace brellow
