/*
 * Sells one kind of boost in a popup, for gems or for a rewarded video, and closes the popup once
 * the reward has been shown. Spawn copies the template, places it and hands it to Init, which
 * fills in the texts and icon. Both ways of paying meet in GrantThroughRewardPanel, whose close
 * callback leads back to OnClickClose. Work that finishes later holds a Ref to the popup and asks
 * it again before use, because the popup may have been destroyed in the meantime.
 */
#include "screens/shop/boosts/buy_boost_panel.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_data.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/shop/offer_button.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {
namespace {

constexpr int BOOST_UNIT = 1000000; // boost ids are multiples of this, 1 to 5

void LogCount(const char* event, BoostType type, int value) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({event, {{std::to_string(static_cast<int>(type)), int64_t(value)}}});
}

void SetTimeScale(float scale) {
    engine::Engine::Get().time().timeScale = scale;
}

bool PauseScreenOpen() {
    auto* pause = engine::Engine::Get().FindObject("PauseState");
    return pause && pause->activeInHierarchy();
}

} // namespace

std::string BoostSpendSource(BoostType type) {
    const std::string_view name = engine::EnumName(type);
    return name.empty() ? "Boost" : std::string(name);
}

Pack BoostOfferPack(BoostType type, int amount) {
    Pack pack;
    pack.items = {static_cast<int>(type)};
    pack.amounts = {amount};
    return pack;
}

// --- making one

BuyBoostPanel* BuyBoostPanel::Spawn(BoostType type, std::function<void()> onCloseCallback) {
    auto& engine = engine::Engine::Get();
    const engine::Object* templ = engine.templates().FindRoot(TEMPLATE_ROOT);
    if (!templ) {
        // The callback runs even though no popup opens, so a caller that goes on only after the
        // close isn't left waiting.
        engine::LogError("there is no boost purchase popup to open");
        if (onCloseCallback)
            onCloseCallback();
        return nullptr;
    }
    engine::Object* parent = nullptr;
    int place = -1;
    if (auto* overlay = engine.FindObject("Sub2Canvas"); overlay && overlay->parent()) {
        // In the lobby: beside its screens, under the gem shop that a short purse opens.
        parent = overlay->parent();
        place = overlay->SiblingIndex();
    } else if (auto* scene = engine.activeScene()) {
        parent = scene->CreateRoot(LEVEL_CANVAS);
        auto* canvas = parent->AddComponent<engine::ui::Canvas>();
        canvas->sortingOrder = LEVEL_SORTING;
        auto* scaler = parent->AddComponent<engine::ui::CanvasScaler>();
        scaler->matchWidthOrHeight = 1;
    }
    engine::Object* copy = engine.Instantiate(*templ, parent, [](engine::Object& o) { o.SetActive(true); });
    // The copy takes the index the overlay had, which puts it just below the overlay. On a canvas
    // made here `place` stays -1 and there is nothing to order.
    if (place >= 0)
        copy->SetSiblingIndex(place);
    auto* panel = copy->GetComponent<BuyBoostPanel>();
    if (panel)
        panel->Init(type, std::move(onCloseCallback));
    return panel;
}

void BuyBoostPanel::OnEnable() {
    closing_ = false;
    barTurn_.Take(GEM_BAR);
}

// The title falls back from the translated name to the record's name, and without a record to the
// enum's name, so a missing table or text still leaves something readable.
void BuyBoostPanel::Init(BoostType type, std::function<void()> onCloseCallback) {
    boostType = type;
    auto* boosts = BoostDataController::Instance();
    const BoostData* record = boosts ? boosts->GetBoostData(static_cast<int>(type)) : nullptr;
    const std::string name = record ? record->name : BoostSpendSource(type);
    auto* texts = engine::Localization::Current();
    if (auto* l = tittle.Get())
        l->SetText(texts ? texts->Get(name, name) : name);
    if (auto* l = description.Get()) {
        const std::string key = "boost_" + std::to_string(static_cast<int>(type));
        l->SetText(texts ? texts->Get(key, name) : name);
    }
    // A type of 3000000 gives index 2, the third sprite. A value below one unit gives -1, and
    // then, as with a list that is too short, the icon keeps the sprite it had.
    const int index = static_cast<int>(type) / BOOST_UNIT - 1;
    if (auto* icon = boostIcon.Get(); icon && index >= 0 && size_t(index) < boostsSprite.size())
        icon->SetSprite(boostsSprite[size_t(index)]);
    PanelAppear(GetObject());
    KitPanelMotion::Play(openClip);
    onClose = std::move(onCloseCallback);
    LogCount("buy_booster_open", type, 1);
}

// --- offers

void BuyBoostPanel::OnClickBuyBoostLess(int amount) {
    // A price missing from the list becomes 0, which BuyForGems refuses, so a short list disables
    // the offer instead of giving boosts away.
    BuyForGems(prices.size() > 0 ? prices[0] : 0, amount);
}

void BuyBoostPanel::OnClickBuyBoostMore(int amount) {
    BuyForGems(prices.size() > 1 ? prices[1] : 0, amount);
}

// With 60 gems and a price of 55 the purse drops to 5 and the boost is granted; with 50 nothing is
// taken and the gem shop opens where there is one. The popup stays open behind the shop, so the
// player can come back and buy.
void BuyBoostPanel::BuyForGems(int price, int amount) {
    auto* data = DataController::Instance();
    if (closing_ || !data || !data->HasGameData() || price <= 0 || amount <= 0)
        return;
    if (data->Gem() < price) {
        auto* overlay = engine::Engine::Get().FindObject("Sub2Canvas");
        if (auto* shop = overlay ? overlay->GetComponent<engine::ui::StateMachine>() : nullptr)
            shop->EnterState("ShopPanel");
        else
            engine::LogInfo("boosts: short of gems, and no gem shop opens here");
        return;
    }
    data->SetGem(data->Gem() - price);
    FirebaseServiceController::LogGemSpend(BoostSpendSource(boostType), price);
    GrantThroughRewardPanel(BoostOfferPack(boostType, amount));
    LogCount("buy_booster_purchase", boostType, amount);
}

void BuyBoostPanel::GrantThroughRewardPanel(const Pack& pack) {
    // The reward panel is a separate object and its callback can run after this popup has gone, so
    // it captures a Ref and not the bare pointer.
    engine::Ref<BuyBoostPanel> self = this;
    auto closeAfter = [self] {
        if (auto* panel = self.Get())
            panel->OnClickClose();
    };
    auto* templ = rewardPanelPrefab.Get();
    if (auto* rewards = templ ? templ->GetComponent<RewardPanel>() : nullptr)
        rewards->Spawn(pack, false, closeAfter, true, false, "default", 2);
    else
        RewardPanel::SpawnDefault(pack, false, closeAfter, true, false, "default", 2);
}

void BuyBoostPanel::ClickAd() {
    if (closing_)
        return;
    // For the rest of this popup's life, whatever the video does.
    if (auto* b = adsBtn.Get() ? adsBtn.Get()->GetComponentInChildren<engine::ui::Button>(true) : nullptr)
        b->SetInteractable(false);
    auto* ads = AdsController::Instance();
    if (!ads)
        return;
    engine::Ref<BuyBoostPanel> self = this;
    ads->ShowVideoReward(
        [self] {
            if (auto* panel = self.Get())
                panel->StartAsync(AdRewardLater(self));
        },
        {});
}

engine::Async<> BuyBoostPanel::AdRewardLater(engine::Ref<BuyBoostPanel> self) {
    co_await engine::RealSeconds(AD_REWARD_WAIT);
    auto* panel = self.Get();
    if (!panel)
        co_return;
    // The video offer is used up, so its button goes and the gem button moves to x 0 in its
    // parent.
    if (auto* gems = panel->gemBtn.Get())
        if (auto* rect = gems->GetComponent<engine::ui::RectTransform>())
            rect->anchoredPosition.x = 0;
    if (auto* ad = panel->adsBtn.Get())
        ad->SetActive(false);
    if (auto* ads = AdsController::Instance())
        ads->OnWatchAdsCompleted(panel->adsName);
    panel->GrantThroughRewardPanel(BoostOfferPack(panel->boostType, 1));
}

// --- closing

void BuyBoostPanel::OnClickClose() {
    if (closing_)
        return;
    // Set before anything else so that a second press, or the reward panel's callback arriving
    // after a press, can't start a second close. The top bar goes back at once, not after the
    // closing delay.
    closing_ = true;
    barTurn_.GiveBack();
    StartAsync(CloseLater(this));
}

engine::Async<> BuyBoostPanel::CloseLater(engine::Ref<BuyBoostPanel> self) {
    if (auto* panel = self.Get()) {
        // Moving the callback out and clearing the member makes it run at most once. It may itself
        // destroy the popup, which is why the Ref is tested again before the closing motion.
        if (auto callback = std::move(panel->onClose)) {
            panel->onClose = {};
            callback();
        }
        if (self)
            PanelDisappear(self.Get()->GetObject());
    }
    co_await engine::RealSeconds(CLOSE_DELAY);
    auto* panel = self.Get();
    if (!panel)
        co_return;
    // Game time returns to normal speed unless the pause screen is showing; without the test,
    // closing the popup there would set the level running behind it.
    if (!PauseScreenOpen())
        SetTimeScale(1);
    // Over a level the popup sits on a canvas Spawn made just for it. Destroying that canvas takes
    // the popup along, while destroying only the popup would leave an empty canvas behind each
    // time.
    engine::Object* gone = &panel->GetObject();
    if (auto* holder = gone->parent(); holder && holder->name == LEVEL_CANVAS)
        gone = holder;
    engine::Engine::Get().Destroy(gone);
}

} // namespace brellow
