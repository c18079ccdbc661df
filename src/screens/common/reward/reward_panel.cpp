/*
 * Shows a pack and sees that it is paid out. Spawn registers the reward as a ticket and leaves a
 * routine on the keeper; after the delay SpawnLater copies the template, hands the copy the ticket
 * and calls Init, which fills the elements and starts Open, the timed run from box view to reward
 * view. A finished video raises the multiplier and redraws. Collect, destruction and quit meet in
 * ClaimReward, where hasClaimReward and ticket_ decide whether something is left to grant. A
 * spawned panel for display has ticket 0 and hasClaimReward set, so it pays nothing.
 */
#include "screens/common/reward/reward_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "foundation/bus/message_manager.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/reward/pending_rewards.h"
#include "screens/common/reward/prop_burst.h"

#include <algorithm>

namespace brellow {
namespace {

constexpr float kShineBreath = 1.2f; // seconds of the shine swelling, then as long shrinking
constexpr float kShineLow = 0.9f, kShineHigh = 1.06f;
constexpr float kBoxShakeDegrees = 8; // the gift box rocks this far each way
constexpr float kBoxShakeSeconds = 0.12f;
constexpr float kElementPopSeconds = 0.3f;

void SetShown(const engine::Ref<engine::Object>& o, bool on) {
    if (auto* p = o.Get())
        p->SetActive(on);
}

} // namespace

// --- elements

void RewardElement::Init(const std::string& amount) {
    if (auto* label = rewardAmount.Get())
        label->SetText(amount);
    GetObject().SetActive(true);
    // The sign is found by position, so an object with three children or fewer has none. It is
    // switched on again here because ShowRewards can run twice on a panel and hides some signs
    // each time.
    const auto& children = GetObject().children();
    if (children.size() > PLUS_SIGN_CHILD)
        children[PLUS_SIGN_CHILD]->SetActive(true);
}

void RewardElement::HidePlusSign() {
    const auto& children = GetObject().children();
    if (children.size() > PLUS_SIGN_CHILD)
        children[PLUS_SIGN_CHILD]->SetActive(false);
}

// --- spawning

void RewardPanel::Spawn(Pack pack, bool shouldPlayReward, std::function<void()> onClose, bool shouldClaim,
                        bool canShowAds, std::string adsName, int skin) {
    auto& engine = engine::Engine::Get();
    // The ticket is made before the wait, from the checked pack, so the reward is already pending
    // if the scene changes or the app quits during the delay. With shouldClaim false the ticket
    // stays 0, which SpawnLater reads as no reward to grant.
    const int ticket = shouldClaim ? PendingRewards::Add(CheckRewardPack(pack).pack) : 0;
    auto& keeper = PendingRewardsKeeper::Get();
    // The keeper runs the wait because it is kept across scenes. The active scene is noted now, to
    // be compared after the delay.
    keeper.StartAsync(SpawnLater(engine::Ref<engine::Object>(&GetObject()), ticket, std::move(pack),
                                 shouldPlayReward, std::move(onClose), shouldClaim, canShowAds,
                                 std::move(adsName), skin, engine.activeScene()));
}

// Looks through the template roots for one with the right name that also carries a RewardPanel. On
// false no panel will come and onClose is not called, so the caller has to carry on by itself.
bool RewardPanel::SpawnDefault(Pack pack, bool shouldPlayReward, std::function<void()> onClose,
                               bool shouldClaim, bool canShowAds, std::string adsName, int skin) {
    RewardPanel* panel = nullptr;
    for (const auto& root : engine::Engine::Get().templates().roots()) {
        if (root->name != TEMPLATE_ROOT)
            continue;
        panel = root->GetComponent<RewardPanel>();
        if (panel)
            break;
    }
    if (!panel) {
        engine::LogErrorF("there is no reward panel template \"{}\"; the pack \"{}\" is granted without it",
                          TEMPLATE, pack.id);
        if (shouldClaim)
            GrantPack(CheckRewardPack(pack).pack, 1);
        return false;
    }
    panel->Spawn(std::move(pack), shouldPlayReward, std::move(onClose), shouldClaim, canShowAds,
                 std::move(adsName), skin);
    return true;
}

engine::Async<> RewardPanel::SpawnLater(engine::Ref<engine::Object> templ, int ticket, Pack pack,
                                        bool shouldPlayReward, std::function<void()> onClose,
                                        bool shouldClaim, bool canShowAds, std::string adsName, int skin,
                                        engine::Scene* scene) {
    co_await engine::RealSeconds(SPAWN_DELAY);
    auto& engine = engine::Engine::Get();
    if (ticket && !PendingRewards::IsPending(ticket))
        co_return; // granted already, at quit
    if (!templ || engine.activeScene() != scene || !scene || !scene->loaded()) {
        // The scene it was meant for is gone: the player still gets what was given.
        if (ticket)
            PendingRewards::Grant(ticket);
        co_return;
    }
    // The ticket is written inside the callback, so the copy owns it by the time Init runs. From
    // then on the copy grants it, and this routine must not.
    engine::Object* copy = engine.Instantiate(*templ.Get(), nullptr, [ticket](engine::Object& o) {
        o.SetActive(true);
        if (auto* panel = o.GetComponent<RewardPanel>())
            panel->ticket_ = ticket;
    });
    auto* panel = copy ? copy->GetComponent<RewardPanel>() : nullptr;
    // No panel means no collect button, so the reward is granted here instead of waiting for the
    // quit.
    if (!panel) {
        if (ticket)
            PendingRewards::Grant(ticket);
        co_return;
    }
    panel->Init(std::move(pack), std::move(onClose), shouldClaim, canShowAds, std::move(adsName), skin,
                shouldPlayReward);
}

// --- set-up

void RewardPanel::Init(Pack givenPack, std::function<void()> close, bool shouldClaim, bool canShowAds,
                       std::string ads, int skin, bool shouldPlayReward) {
    onClose = std::move(close);
    adsName = std::move(ads);
    auto* adsController = AdsController::Instance();
    // adsName must already be the new one here, since CanShowAds is asked about it. Unless a
    // controller exists, a video is ready and this name is allowed, the video button goes and
    // collect stands alone.
    if (canShowAds && adsController && adsController->IsRewardVideoAdsReady() &&
        adsController->CanShowAds(adsName)) {
        AdsController::LogAdsEvent("ads_show", adsName);
    } else {
        CentreClaimButton();
    }
    for (auto& row : rewardContainers)
        SetShown(row, false);
    multiplier = 1;
    // Spawn passes on the pack as it was given, so it is checked again here and the panel shows
    // the amounts that were registered. The problems found are logged in this pass alone.
    CheckedPack checked = CheckRewardPack(givenPack);
    for (const auto& problem : checked.problems)
        engine::LogErrorF("the reward pack \"{}\": {}", givenPack.id, problem);
    pack = std::move(checked.pack);
    ShowRewards();
    // A panel for display counts as claimed from the start, which makes ClaimReward return at once
    // and keeps the props off the currency bar.
    hasClaimReward = !shouldClaim;
    GetObject().SetActive(true);
    StartAsync(Open(shouldPlayReward, skin));
}

// Used when no video can be offered and again once a video has been asked for, so a panel offers
// the doubling at most once.
void RewardPanel::CentreClaimButton() {
    SetShown(watchAdRewardBtn, false);
    if (auto* b = claimBtn.Get())
        if (auto* rt = b->GetComponent<engine::ui::RectTransform>())
            rt->anchoredPosition.x = 0;
}

// Runs the opening on real time. With the box the rewards appear 0.06 + 2.5 + 0.5 = 3.06 s after
// the start; without it, after 0.06 s.
engine::Async<> RewardPanel::Open(bool shouldPlayReward, int skin) {
    auto* machine = views.Get();
    engine::Object* boxView = machine && machine->StateCount() > 0 ? machine->State(0) : nullptr;
    if (machine)
        machine->EnterState(0);
    KitPanelMotion::Appear(GetObject());
    if (shouldPlayReward) {
        co_await engine::RealSeconds(BOX_SKIN_DELAY);
        if (auto* box = lootBox.Get()) {
            if (skin >= 0 && skin < static_cast<int>(lootBoxSkins.size()))
                if (auto* image = box->GetComponent<engine::ui::Image>())
                    image->sprite = lootBoxSkins[skin];
            engine::Ref<engine::Object> held(box);
            // Swings between -8 and 8 degrees, 0.12 s each way, with no end of its own. The
            // KillAll below has to stop it before the rotation is reset, or its next step would
            // tilt the box again.
            engine::Tween::To<float>(box, -kBoxShakeDegrees, kBoxShakeDegrees, kBoxShakeSeconds,
                                     [held](const float& d) { held.Get()->transform.localRotation = d; })
                .Ease(engine::Ease::EaseInOut)
                .Loop(-1, true)
                .Realtime();
        }
        co_await engine::RealSeconds(BOX_SHAKE);
        KitPanelMotion::Play(boxOpenClip);
        if (auto* box = lootBox.Get()) {
            engine::Tween::KillAll(box);
            box->transform.localRotation = 0;
            engine::TweenScale(*box, 1.4f, static_cast<float>(BOX_OPENED))
                .Ease(engine::Ease::OutBack)
                .Realtime();
        }
        co_await engine::RealSeconds(BOX_OPENED);
    } else {
        // The box view stays the current state until ShowRewardView, so it is made transparent for
        // the short wait.
        if (boxView)
            if (auto* group = boxView->GetComponent<engine::ui::CanvasGroup>())
                group->alpha = 0;
        co_await engine::RealSeconds(BOX_SKIN_DELAY);
        KitPanelMotion::Play(boxOpenClip);
    }
    ShowRewardView();
}

void RewardPanel::ShowRewardView() {
    if (auto* machine = views.Get())
        machine->EnterState(1);
    KitPanelMotion::Play(openClip);
    if (auto* s = shine.Get()) {
        engine::Ref<engine::Object> held(s);
        engine::Tween::To<float>(s, kShineLow, kShineHigh, kShineBreath,
                                 [held](const float& k) {
                                     held.Get()->transform.localScale = {k, k, 1};
                                 })
            .Ease(engine::Ease::EaseInOut)
            .Loop(-1, true)
            .Realtime();
    }
    // The elements pop in one after another.
    int order = 0;
    // Hidden rows and children are skipped without using up a turn, and the count runs on from the
    // first row into the second. The third element shown waits 2 * 0.08 = 0.16 s and its pop ends
    // at 0.46 s.
    for (const auto& row : rewardContainers) {
        auto* r = row.Get();
        if (!r || !r->activeSelf())
            continue;
        for (const auto& child : r->children()) {
            if (!child->activeSelf())
                continue;
            engine::Object* e = child.get();
            engine::Ref<engine::Object> held(e);
            e->transform.localScale = {0, 0, 1};
            engine::Tween::To<float>(e, 0, 1, kElementPopSeconds,
                                     [held](const float& s) {
                                         held.Get()->transform.localScale = {s, s, 1};
                                     })
                .Ease(engine::Ease::OutBack)
                .Delay(ELEMENT_POP * static_cast<float>(order++))
                .Realtime();
        }
    }
}

// --- the elements

void RewardPanel::ShowRewards() {
    // Runs from Init and again after a video, so the elements are hidden first and those in use
    // are shown anew.
    for (auto& e : rewardElements)
        if (auto* element = e.Get())
            element->GetObject().SetActive(false);
    const auto shown = RewardsToShow(pack, multiplier);
    SetShown(emptyNote, shown.empty());
    if (shown.empty()) {
        engine::LogWarningF("the reward pack \"{}\" holds nothing to show", pack.id);
        return;
    }
    std::vector<RewardElement*> elements;
    for (const auto& reward : shown) {
        RewardElement* element = reward.index < static_cast<int>(rewardElements.size())
                                     ? rewardElements[reward.index].Get()
                                     : nullptr;
        // A reward without an element is not drawn, but that does not stop its grant, which works
        // from the pack.
        if (!element)
            continue;
        element->Init(RewardAmountText(reward));
        elements.push_back(element);
    }
    const int n = static_cast<int>(elements.size());
    const int first = FirstRowCount(n);
    engine::Object* row0 = rewardContainers.size() > 0 ? rewardContainers[0].Get() : nullptr;
    engine::Object* row1 = rewardContainers.size() > 1 ? rewardContainers[1].Get() : row0;
    for (int i = 0; i < n; ++i) {
        engine::Object* row = i < first ? row0 : row1;
        if (row) {
            // In the list's order within the row.
            elements[i]->GetObject().SetParent(row);
            // Moving it to the end makes the row follow the shown list, whatever order the
            // template had.
            elements[i]->GetObject().SetSiblingIndex(static_cast<int>(row->children().size()) - 1);
        }
    }
    // Init switched the signs on; the first element of a row follows nothing, so it loses its own.
    // Five elements split as 2 and 3, which makes elements[2] the first of the second row.
    if (n > first && row1) {
        row1->SetActive(true);
        elements[first]->HidePlusSign();
    }
    if (row0 && first > 0) {
        row0->SetActive(true);
        elements[0]->HidePlusSign();
    }
}

// --- collecting

void RewardPanel::ClaimReward() {
    if (hasClaimReward)
        return;
    // Set before the grant, so a later call, from the destroy or the quit, finds it set and
    // returns.
    hasClaimReward = true;
    if (ticket_) {
        // Grant takes just the ticket, so the multiplier has to be stored first. Clearing ticket_
        // afterwards tells OnDestroy that nothing is left.
        PendingRewards::SetMultiplier(ticket_, multiplier);
        PendingRewards::Grant(ticket_);
        ticket_ = 0;
    } else {
        // Reached when Init was called directly, without Spawn: there is no ticket, and the
        // panel's own checked pack is granted.
        GrantPack(pack, multiplier);
    }
}

void RewardPanel::OnClickReceiveReward() {
    if (closing_)
        return;
    closing_ = true;
    for (const auto& b : {claimBtn, watchAdRewardBtn})
        if (auto* o = b.Get())
            if (auto* button = o->GetComponent<engine::ui::Button>())
                button->interactable = false;
    KitPanelMotion::Play(collectClip);
    // The bar counts from the balance before the grant, so the props start first.
    SpawnClaimEffect();
    // SpawnClaimEffect reads hasClaimReward, which this call sets, so the two can't change places.
    // The messages announce the grant and therefore follow it.
    ClaimReward();
    if (auto* bus = MessageManager::Instance()) {
        bus->SendMessage(Message(KivMessageType::OnDataChange));
        bus->SendMessage(Message(KivMessageType::OnReceiveReward));
    }
    if (onClose) {
        // An exception from the caller must not escape here: closing_ is set and the buttons are
        // dead, so a panel that skipped the lines below would stay on screen with no way to close
        // it.
        try {
            onClose();
        } catch (const std::exception& e) {
            engine::LogErrorF("the reward panel's caller failed as it closed: {}", e.what());
        }
    }
    KitPanelMotion::Disappear(GetObject());
    KitPanelMotion::DestroyAfter(GetObject(), CLOSE_DELAY);
}

void RewardPanel::OnClickWatchAd() {
    if (closing_)
        return;
    // The button goes before the video is asked for and does not come back, even when the video
    // fails; the reward can then be collected at its plain amount.
    CentreClaimButton();
    auto* ads = AdsController::Instance();
    if (!ads)
        return;
    engine::Ref<RewardPanel> self(this);
    ads->ShowVideoReward(
        [self] {
            if (auto* p = self.Get())
                p->StartAsync(p->AfterVideoReward());
        },
        [] {});
}

engine::Async<> RewardPanel::AfterVideoReward() {
    co_await engine::NextFrame();
    // The completed video is reported even when the panel was collected in the meantime; the
    // doubling then comes too late and is dropped.
    if (auto* ads = AdsController::Instance())
        ads->OnWatchAdsCompleted(adsName);
    if (hasClaimReward || closing_)
        co_return;
    multiplier = 2;
    // Stored with the ticket straight away, so a grant made without the collect button is doubled
    // too. ShowRewards then redraws the amounts: x50 becomes x100.
    if (ticket_)
        PendingRewards::SetMultiplier(ticket_, multiplier);
    ShowRewards();
}

// The template has ticket 0, and so has a collected or display panel; destroying those grants
// nothing.
void RewardPanel::OnDestroy() {
    // Gone before it was collected (a change of scene): the reward still reaches the player.
    if (ticket_ && !hasClaimReward)
        ClaimReward();
}

// May run before or after the keeper's own quit handling; a ticket is granted once, so the order
// does not matter.
void RewardPanel::OnApplicationQuit() {
    if (ticket_ && !hasClaimReward)
        ClaimReward();
}

// --- props

glm::vec3 RewardPanel::ElementPoint(int index) const {
    // An index without an element gives the world origin, so the props still have a start.
    if (index >= 0 && index < static_cast<int>(rewardElements.size()))
        if (auto* e = rewardElements[index].Get())
            return glm::vec3(engine::ui::UiToWorld(e->GetObject()), 0);
    return {0, 0, 0};
}

void RewardPanel::SpawnClaimEffect() {
    // Gems, coins and hearts fly to their pills on the currency bar when it is there and the grant is
    // still to come; everything else flies off its element.
    auto* bar = CurrencyState::Instance();
    const bool toBar = bar && !hasClaimReward;
    for (const auto& reward : RewardsToShow(pack, multiplier)) {
        const glm::vec3 at = ElementPoint(reward.index);
        switch (reward.index) {
        case RewardIndex::Gem:
            if (toBar)
                bar->IncreaseGemEffect(at, static_cast<int>(reward.amount));
            else
                SpawnEffect(reward.index, GEM_PROPS);
            break;
        case RewardIndex::Coin:
            if (toBar)
                bar->IncreaseCoinEffect(at, static_cast<int>(reward.amount));
            else
                SpawnEffect(reward.index, COIN_PROPS);
            break;
        case RewardIndex::UnlimitedHeart:
            if (toBar)
                bar->UnlimitedHeartEffect(at);
            else
                SpawnEffect(reward.index, HEART_PROPS);
            break;
        case RewardIndex::Skin: break;
        default:
            // 3 boosts doubled send 6 props, while 50 are held to 12. The cap is applied before
            // the cast, so a huge amount can't overflow int.
            SpawnEffect(reward.index, static_cast<int>(std::min<long long>(reward.amount, MAX_BOOST_PROPS)));
        }
    }
}

void RewardPanel::SpawnEffect(int index, int amount) {
    if (index < 0 || index >= static_cast<int>(props.size()))
        return;
    if (auto* templ = props[index].Get())
        PropBurst::Fly(*templ, ElementPoint(index), amount, rewardClip, engine::Ease::EaseInOut);
}

} // namespace brellow
