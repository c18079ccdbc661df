/*
 * Offers to continue a failed level for gems, for a video, or once for free. Enabling the screen
 * pauses the level, hides the HUD and fills the offer according to whether the guest limit was
 * reached. Buying and watching both lead to ActiveSecondChance, which changes the running level,
 * while giving up goes through a confirmation to ClosePanel. The ways out meet in Closing, which
 * either resumes play or tells the game controller that the player declined. TakeClose and
 * closing_ guard against two exits being carried out.
 */
#include "screens/level/second_chance_state.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "foundation/save/data_controller.h"
#include "foundation/util/services.h"
#include "monetization/ads/ads_controller.h"
#include "screens/common/currency/currency_state.h"
#include "screens/level/play_state.h"
#include "services/backend/firebase_service_controller.h"
#include "simulation/level/game_controller.h"

#include <algorithm>

namespace brellow {

namespace {
// The free offer is recorded as a seen tutorial in the save. Without save data it counts as spent,
// which keeps OnEnable out of the branch that requires the data.
bool FreeOneSpent() {
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return true;
    const auto& seen = data->gameData().tutorialsData;
    return std::find(seen.begin(), seen.end(), SecondChanceState::FREE_TUTORIAL) != seen.end();
}

void Show(const engine::Ref<engine::Object>& object, bool on) {
    if (auto* o = object.Get())
        o->SetActive(on);
}

// The level's HUD steps aside while the offer shows: the currency bar's gem counter comes in at the
// top, where the HUD's goal bar is, and the two would lie over each other.
void ShowHud(bool shown) {
    // Works through a canvas group instead of deactivating the HUD, since that would run
    // PlayState::OnDisable and could clear isPlaying in the middle of a level.
    auto* hud = engine::Engine::Get().FindObjectOfType<PlayState>();
    if (!hud)
        return;
    auto* group = hud->GetObject().GetComponent<engine::ui::CanvasGroup>();
    if (!group) {
        // No group means the HUD was never hidden this way, so there is nothing to undo; one is
        // added just for hiding.
        if (shown)
            return;
        group = hud->GetObject().AddComponent<engine::ui::CanvasGroup>();
    }
    group->alpha = shown ? 1.0f : 0.0f;
    group->interactable = group->blocksRaycasts = shown;
}

std::string RetryName() {
    auto* game = GameController::Instance();
    return std::to_string(game ? game->retryCount : 0);
}
} // namespace

// The video is not offered while the free chance is still to come.
bool SecondChanceState::ShouldShowSecondChanceWithVideo() {
    return CanOfferVideo(adsName) && FreeOneSpent();
}

// A reached limit decides the price even if a condition is violated too. OnClickBuy asks here as
// well, so the free flag makes the same button cost 0.
int SecondChanceState::GetRetryCost() const {
    if (shouldFreeSecondChance)
        return 0;
    auto* game = GameController::Instance();
    return game && game->LimitReach() ? GEM_LIMIT : GEM_VIOLATE;
}

void SecondChanceState::OnEnable() {
    LevelScreen::OnEnable();
    SendLevelMessage(KivMessageType::OnGamePause);
    // Cleared first because GetRetryCost reads it: a flag left from an earlier showing would print
    // a price of 0.
    shouldFreeSecondChance = false;
    auto* game = GameController::Instance();
    const bool limit = game && game->LimitReach();
    if (auto* cost = gemCostText.Get())
        cost->SetText(ScreenText("continue", "Continue") + " " + std::to_string(GetRetryCost()));
    Appear();
    ShowHud(false);
    if (auto* bar = CurrencyState::Instance())
        bar->ChangeState("GemState", true);
    if (auto* text = description.Get()) {
        // More guests and time read as one line (shrunk, if need be, never broken); the forgiven
        // goal's longer line wraps under its "Continue".
        text->wrap = !limit;
        // The fallback amounts here are plain text, whereas ActiveSecondChance grants its own
        // constants; changing one means changing the other.
        text->SetText(limit ? ScreenText("sc_limit_des", "+3 Guests, +60 Seconds")
                            : ScreenText("sc_violate_des", "Continue\n+1 Yummy Candy, +1 Magic Hat"));
    }
    if (auto* text = adsDescription.Get())
        text->SetText(limit ? ScreenText("sc_limit_des_ads", "+1 Guest, +20 Seconds")
                            : ScreenText("sc_violate_des_ads", "Continue"));
    // Picture 0 belongs to the limit offer and picture 1 to the violated condition; further
    // entries stay hidden.
    for (size_t i = 0; i < items.size(); ++i)
        Show(items[i], i == (limit ? 0u : 1u));
    Show(pricedLook, true);
    Show(freeLook, false);
    // OnClickWatchAds switches this off, so it has to be restored for the next showing.
    if (auto* video = videoRewardBtn.Get())
        video->interactable = true;
    if (FreeOneSpent()) {
        if (CanOfferVideo(adsName))
            AdsController::LogAdsEvent("ads_show", adsName);
    } else {
        // The free one is spent by being offered, whatever the player then chooses.
        Show(pricedLook, false);
        Show(freeLook, true);
        auto& data = DataController::Required();
        // Saved at once, so closing the app during the offer does not bring the free chance back.
        data.gameData().tutorialsData.push_back(FREE_TUTORIAL);
        data.SaveData();
        StartRoutine(ShowFreeTip());
        shouldFreeSecondChance = true;
    }
    PlayScreenSound(openClip);
    LogScreenCount("continues_show", RetryName(), 1);
    StartRoutine(Relayout());
}

void SecondChanceState::OnDisable() {
    // Restored here and not in Closing, so the HUD returns however the screen is left.
    ShowHud(true);
    if (auto* bar = CurrencyState::Instance())
        bar->ReturnToPreviousState();
    // The tip may still be open, and a later showing creates its own. Resetting the reference lets
    // ShowFreeTip do so.
    if (auto* t = tutorial_.Get())
        engine::Engine::Get().Destroy(t);
    tutorial_.Reset();
}

engine::Routine SecondChanceState::ShowFreeTip() {
    // The panel's buttons are shown only once this screen's activation has reached them, after
    // OnEnable: the tip's lit copy is made then, so that it starts on the free button it copies.
    co_await engine::NextFrame();
    if (auto* prefab = secondChanceTutorialPrefab.Get(); prefab && !tutorial_.Get())
        tutorial_ = engine::Engine::Get().Instantiate(*prefab, &GetObject());
}

engine::Routine SecondChanceState::Relayout() {
    // The cost's label fits itself again once the button's new look has been laid out.
    co_await engine::RealSeconds(RELAYOUT_STEP);
    if (auto* cost = gemCostText.Get())
        cost->shrinkToFit = !cost->shrinkToFit;
    co_await engine::RealSeconds(RELAYOUT_STEP);
    if (auto* cost = gemCostText.Get())
        cost->shrinkToFit = !cost->shrinkToFit;
}

void SecondChanceState::OnClickBuy() {
    if (closing_)
        return;
    auto& data = DataController::Required();
    // Read once, so that the balance check, the payment and the log use the same number even
    // though the level's state changes below.
    const int cost = GetRetryCost();
    if (data.Gem() < cost) {
        // Too few gems opens the shop without claiming the close, so the offer is still usable
        // afterwards.
        if (auto* shop = sub2StateMachine.Get(); shop && shop->EnterState("ShopPanel"))
            return;
        engine::LogWarning("the gem shop can't open here: no ShopPanel state");
        return;
    }
    // Claimed before paying: a second tap that fails here spends nothing.
    if (!TakeClose())
        return;
    if (cost > 0) {
        // Just one of the two paths pays: a visible bar takes the gems with its effect, otherwise
        // the balance is set directly.
        if (auto* bar = CurrencyState::Instance(); bar && bar->IsActiveAndEnabled())
            bar->DecreaseGemWithEffect(cost);
        else
            data.SetGem(static_cast<long long>(data.Gem()) - cost);
        FirebaseServiceController::LogGemSpend("retry", cost);
    }
    ActiveSecondChance(false);
    LogScreenCount("continues_gem", RetryName(), 1);
}

void SecondChanceState::OnClickWatchAds() {
    if (closing_)
        return;
    if (auto* video = videoRewardBtn.Get()) {
        if (!video->interactable)
            return;
        // Switched off before the video is requested, so a double tap cannot ask for two.
        video->interactable = false;
    }
    // The screen may be gone by the time the video ends, so the callback checks the reference. If
    // another exit has been claimed meanwhile, no reward follows.
    engine::Ref<SecondChanceState> self(this);
    ShowRewardVideo([self] {
        if (auto* s = self.Get(); s && s->TakeClose())
            s->StartAsync(s->AfterVideo());
    });
}

engine::Async<> SecondChanceState::AfterVideo() {
    co_await engine::RealSeconds(VIDEO_SETTLE);
    CountWatchedVideo(adsName);
    ActiveSecondChance(true);
}

void SecondChanceState::ActiveSecondChance(bool isAdsReward) {
    closing_ = true;
    if (auto* game = GameController::Instance()) {
        const bool tester = FirebaseServiceController::IsTester();
        // The two checks are independent: a level that both reached its limit and broke a
        // condition gets both remedies in one continue.
        if (game->LimitReach()) {
            if (isAdsReward) {
                game->AddCustomerAndTime(VIDEO_LIMIT_GUESTS, VIDEO_LIMIT_SECONDS);
            } else {
                game->AddCustomerAndTime(LIMIT_GUESTS, LIMIT_SECONDS);
                if (!tester && Services().logLevelEvent)
                    Services().logLevelEvent("used_retry_hetkhach", game->LevelName());
            }
        }
        if (game->IsConditionViolate()) {
            if (!isAdsReward) {
                // Fired for free: nothing owned is needed or spent.
                if (auto* hud = engine::Engine::Get().FindObjectOfType<PlayState>(true)) {
                    hud->OnClickMagicBtn(-1);
                    hud->OnClickCandyBtn(-1);
                }
                if (!tester && Services().logLevelEvent)
                    Services().logLevelEvent("used_retry_vipham_condition", game->LevelName());
            }
            // Called for the video as well, which therefore forgives the violation without the hat
            // and candy.
            game->SecondChance();
        }
    }
    StartRoutine(Closing(true));
}

void SecondChanceState::OnClickClose() {
    if (closing_)
        return;
    auto* game = GameController::Instance();
    engine::Ref<SecondChanceState> self(this);
    // Nothing is claimed until the callback runs, so the offer stays usable if it never does.
    // Chapter 0 stands in when no level is loaded.
    ConfirmGivingUp(game && game->currentLevel ? game->currentLevel->chapter : 0, [self] {
        if (auto* s = self.Get())
            s->ClosePanel();
    });
}

void SecondChanceState::ClosePanel() {
    if (!TakeClose())
        return;
    StartRoutine(Closing(false));
}

// Waits in real time for the panel to leave before the game hears of the outcome, so play does not
// resume behind a panel still on screen. Entering state 0 comes last, after the message or the
// refusal has been delivered.
engine::Routine SecondChanceState::Closing(bool continued) {
    Disappear();
    co_await engine::RealSeconds(CLOSE_WAIT);
    if (continued) {
        SendLevelMessage(KivMessageType::OnGamePlay);
    } else if (auto* game = GameController::Instance()) {
        game->OnPlayerCloseSecondChancePanel();
    }
    if (auto* machine = OwnMachine(*this))
        machine->EnterState(0);
}

} // namespace brellow
