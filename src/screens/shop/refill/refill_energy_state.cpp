/*
 * Grants single hearts for gems or a video, adds unlimited-heart time, and redraws the offers when
 * the saved data changes. Each grant ends in an OnDataChange message, which comes back through
 * Handle to InitiatePanel while the panel is subscribed; Update refreshes the countdown in
 * between. OnEnable and OnDisable pair the subscription, the turn on the currency bar and the
 * hiding of its plus button, so a change to one needs its match in the other. The delayed steps
 * hold the panel by Ref and check it again after waiting.
 */
#include "screens/shop/refill/refill_energy_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/util/utils.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/store/kiv_iap_button.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/shop/offer_button.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <cmath>

namespace brellow {
namespace {

void Log(const char* event) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({event, {}});
}

std::string Text(const char* key, const char* english) {
    auto* texts = engine::Localization::Current();
    return texts ? texts->Get(key, english) : english;
}

// A missing object gives the origin, so an effect still has a point to start from.
glm::vec3 WorldPoint(const engine::Ref<engine::Object>& o) {
    if (auto* p = o.Get())
        return glm::vec3(engine::ui::UiToWorld(*p), 0);
    return {};
}

// Null until the game data is there, which gives callers a single test to make before they touch
// the record.
DataController* Data() {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data : nullptr;
}

} // namespace

int HeartsAfterRefill(int hearts) {
    return std::clamp(hearts + 1, 0, DataController::MAX_ENERGY);
}

int RefillCountdown(double heartTimeStamp, double now) {
    // A part of a second does not count as waited: with a stamp of 1000 and a time of 1090.7, 90
    // seconds come off the replenish time.
    const int waited = static_cast<int>(std::floor(now - heartTimeStamp));
    return std::max(0, DataController::HEART_REPLENISH_TIME - waited);
}

// --- life

void RefillEnergyState::Awake() {
    // Until a video is known to be ready, the video button waits switched off.
    DisableOfferButton(adButton.Get());
    if (!sub2StateMachine)
        if (auto* o = engine::Engine::Get().FindObject("Sub2Canvas"))
            sub2StateMachine = o->GetComponent<engine::ui::StateMachine>();
    // The unlimited hearts are a store purchase: they come with the completed transaction, in its save.
    if (auto* pack = unlimitedButton.Get())
        if (auto* store = pack->GetComponent<KivIAPButton>()) {
            // The listener holds a Ref, not a bare pointer, so a purchase that completes after the
            // panel is gone does nothing. It stays registered while the panel is merely disabled,
            // until OnDestroy removes it.
            engine::Ref<RefillEnergyState> self = this;
            purchaseListener_ = store->onPurchaseComplete.AddListener([self](const std::string&) {
                if (auto* panel = self.Get())
                    panel->ClickBuyPack();
            });
        }
}

void RefillEnergyState::OnDestroy() {
    if (auto* pack = unlimitedButton.Get())
        if (auto* store = pack->GetComponent<KivIAPButton>())
            store->onPurchaseComplete.RemoveListener(purchaseListener_);
}

void RefillEnergyState::OnEnable() {
    // ClickClose leaves this set, and the gem, video and close buttons ignore taps while it is; a
    // reopened panel must clear it.
    closing_ = false;
    if (auto* bus = MessageManager::Instance(); bus && !subscribed_) {
        bus->AddSubcriber(KivMessageType::OnDataChange, this);
        subscribed_ = true;
    }
    PanelAppear(GetObject());
    // Drawn directly, since the subscription alone would leave the old look until the next data
    // change.
    InitiatePanel();
    KitPanelMotion::Play(openClip);
    Log("energy_panel_open");
    barTurn_.Take(ENERGY_BAR);
    ShowBuyEnergyButton(false);
}

void RefillEnergyState::OnDisable() {
    if (auto* bus = MessageManager::Instance(); bus && subscribed_)
        bus->RemoveSubcriber(KivMessageType::OnDataChange, this);
    subscribed_ = false;
    // Left some other way than its close button: the bar still gets its panels back.
    barTurn_.GiveBack();
    ShowBuyEnergyButton(true);
}

void RefillEnergyState::ShowBuyEnergyButton(bool shown) {
    auto* bar = CurrencyState::Instance();
    if (auto* button = bar ? bar->buyEnergyBtn.Get() : nullptr)
        button->SetActive(shown);
}

void RefillEnergyState::Handle(const Message& message) {
    if (message.type == KivMessageType::OnDataChange)
        InitiatePanel();
}

void RefillEnergyState::SendDataChange() {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(KivMessageType::OnDataChange));
}

// --- drawing

void RefillEnergyState::InitiatePanel() {
    auto* data = Data();
    if (!data)
        return;
    // Running unlimited time counts as full even when the stored hearts are below the maximum, so
    // no gems or video are spent on a heart that is not needed.
    if (data->UnlimitedHeartDuration() > 0 || data->Heart() >= DataController::MAX_ENERGY) {
        if (auto* l = countDownText.Get())
            l->SetText(Text("energy_full", "Energy is full."));
        DisableOfferButton(gemButton.Get());
        DisableOfferButton(adButton.Get());
        return;
    }
    EnableOfferButton(gemButton.Get());
    auto* ads = AdsController::Instance();
    if (ads && ads->CanShowAds(adsName) && ads->IsRewardVideoAdsReady()) {
        EnableOfferButton(adButton.Get());
        AdsController::LogAdsEvent("ads_show", adsName);
    }
}

void RefillEnergyState::Update() {
    auto* data = Data();
    if (!data)
        return;
    countDownTimer = RefillCountdown(data->gameData().heartTimeStamp, Utils::Now());
    // At full hearts the label is left alone, so the text set by InitiatePanel stays.
    if (data->Heart() >= DataController::MAX_ENERGY)
        return;
    if (auto* l = countDownText.Get())
        l->SetText(Text("energy_recovers_in", "Energy recovers in") + " " +
                   Utils::FormatTimeSecond(countDownTimer));
}

// --- offers

void RefillEnergyState::GiveHeart(const engine::Ref<engine::Object>& from) {
    auto* data = Data();
    if (!data)
        return;
    if (auto* bar = CurrencyState::Instance())
        bar->IncreaseHeartEffect(WorldPoint(from), 1);
    // Straight into the record: the heart clock runs on, so the next free heart comes when it would have.
    data->gameData().heart = HeartsAfterRefill(data->Heart());
    data->SaveData();
}

void RefillEnergyState::ClickBuyGem() {
    auto* data = Data();
    if (!data || closing_)
        return;
    // With 4 gems the tap leads to the shop; with exactly 5 the heart is bought and 0 remain.
    if (data->Gem() < HEART_PRICE) {
        if (auto* shop = sub2StateMachine.Get())
            shop->EnterState("ShopPanel");
        else
            engine::LogWarning("energy: no gem shop to open in this scene");
    } else if (data->Heart() < DataController::MAX_ENERGY && data->UnlimitedHeartDuration() <= 0) {
        GiveHeart(gemButton);
        if (auto* bar = CurrencyState::Instance()) {
            bar->DecreaseGemWithEffect(HEART_PRICE);
        } else {
            // With no currency bar to take the gems along with its effect, they come off the
            // record directly.
            data->SetGem(data->Gem() - HEART_PRICE);
        }
        FirebaseServiceController::LogGemSpend("energy", HEART_PRICE);
        Log("energy_panel_purchase");
        if (data->Heart() >= DataController::MAX_ENERGY) {
            DisableOfferButton(gemButton.Get());
            DisableOfferButton(adButton.Get());
        }
    }
    // Sent on each path that gets this far, including the one that only opens the shop.
    SendDataChange();
}

void RefillEnergyState::ClickWatchAd() {
    auto* ads = AdsController::Instance();
    if (!ads || closing_)
        return;
    engine::Ref<RefillEnergyState> self = this;
    ads->ShowVideoReward(
        [self] {
            if (auto* panel = self.Get())
                panel->StartAsync(RewardNextFrame(self));
        },
        {});
}

// Static and given a Ref because the panel may be destroyed during the wait. Panel and data are
// both looked up after it, and if either is missing no heart is given.
engine::Async<> RefillEnergyState::RewardNextFrame(engine::Ref<RefillEnergyState> self) {
    co_await engine::NextFrame();
    auto* panel = self.Get();
    auto* data = Data();
    if (!panel || !data)
        co_return;
    panel->GiveHeart(panel->adButton);
    // Switched off before the message below: the redraw it causes can switch the button on again
    // when another video is ready and hearts are still not full.
    DisableOfferButton(panel->adButton.Get());
    if (data->Heart() >= DataController::MAX_ENERGY)
        DisableOfferButton(panel->gemButton.Get());
    if (auto* ads = AdsController::Instance())
        ads->OnWatchAdsCompleted(panel->adsName);
    panel->SendDataChange();
}

// Runs from the store's completion listener set in Awake, so it asks for no payment and, unlike
// the other offers, does not test closing_.
void RefillEnergyState::ClickBuyPack() {
    auto* data = Data();
    if (!data)
        return;
    data->AddUnlimitedHeartDuration(UNLIMITED_PACK_TIME);
    if (auto* bar = CurrencyState::Instance())
        bar->UnlimitedHeartEffect(WorldPoint(unlimitedButton));
    // The redraw is delayed to let the heart effect play before the offers switch off.
    if (auto* bus = MessageManager::Instance())
        bus->SendMessageWithDelay(Message(KivMessageType::OnDataChange), PACK_REDRAW_DELAY);
}

void RefillEnergyState::ClickClose() {
    if (closing_)
        return;
    // Set first so that a second tap during the delay cannot start another close.
    closing_ = true;
    PanelDisappear(GetObject());
    // OnDisable calls GiveBack as well, so a normal close can reach it twice.
    barTurn_.GiveBack();
    StartAsync(CloseLater(this));
}

engine::Async<> RefillEnergyState::CloseLater(engine::Ref<RefillEnergyState> self) {
    // Real seconds let the close finish even when game time is paused.
    co_await engine::RealSeconds(CLOSE_DELAY);
    auto* panel = self.Get();
    // The panel is one state of its parent's machine, so leaving it means sending the parent to
    // state 0; without a parent or machine nothing happens.
    auto* parent = panel ? panel->GetObject().parent() : nullptr;
    if (auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr)
        machine->EnterState(0);
}

} // namespace brellow
