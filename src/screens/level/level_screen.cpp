/*
 * Springs a framing panel open and shut, and wraps the ad, analytics, sound, text and message
 * services so that a screen can call them without checking whether they exist. Opening clears the
 * closing flag and the screen then calls Appear; a closing button goes through TakeClose, then
 * Disappear, and waits before switching state. Most wrappers quietly do nothing when their
 * controller is absent, while ReloadHotel logs an error. The one shared piece of state is the
 * LevelFlowServices instance that ConfirmGivingUp consults.
 */
#include "screens/level/level_screen.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/bus/message_manager.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data.h"
#include "monetization/ads/ads_controller.h"
#include "services/backend/firebase_service_controller.h"
#include "simulation/level/floor_services.h"

#include <algorithm>
#include <fmt/format.h>

namespace brellow {

namespace {
LevelFlowServices flow;

void Log(platform::AnalyticsEvent event) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent(std::move(event));
}
} // namespace

LevelFlowServices& LevelFlow() {
    return flow;
}

// Empties both hooks, so ConfirmGivingUp goes back to running its callback at once until someone
// fills them again.
void ResetLevelFlowServices() {
    flow = {};
}

// Both hooks must be set and the first must answer true for this hotel before the question is
// asked. With only one of them filled in, `giveUp` runs synchronously, before this function
// returns; otherwise it is handed over and may run later or not at all, so callers must not count
// on either timing.
void ConfirmGivingUp(int hotel, std::function<void()> giveUp) {
    if (flow.hasReputationEvent && flow.confirmReputationEvent && flow.hasReputationEvent(hotel))
        flow.confirmReputationEvent(std::move(giveUp));
    else
        giveUp();
}

bool CanOfferVideo(const std::string& placement) {
    auto* ads = AdsController::Instance();
    return ads && ads->CanShowAds(placement) && ads->IsRewardVideoAdsReady();
}

void ShowInterstitial(int trigger) {
    if (auto* ads = AdsController::Instance())
        ads->ShowInterstitial(trigger);
}

// Without an ad controller the callback is dropped, not run, so a caller must not wait for it to
// continue. The second callback handed to the ads is empty: a caller gets no notice through it.
void ShowRewardVideo(std::function<void()> onReward) {
    if (auto* ads = AdsController::Instance())
        ads->ShowVideoReward(std::move(onReward), [] {});
}

void CountWatchedVideo(const std::string& placement) {
    if (auto* ads = AdsController::Instance())
        ads->OnWatchAdsCompleted(placement);
}

void LogScreenEvent(const std::string& event) {
    Log({event, {}});
}

void LogScreenCount(const std::string& event, const std::string& parameter, int value) {
    Log({event, {{parameter, int64_t(value)}}});
}

// The level is identified as chapter and id joined by an underscore: level 14 of chapter 2 is sent
// as "2_14". A null level or an unset tracking hook sends nothing.
void TrackScreenLevel(const LevelData* level, const std::string& value, int num) {
    if (level && Floor().trackLevel)
        Floor().trackLevel(fmt::format("{}_{}", level->chapter, level->id), value, num);
}

void PlayScreenSound(const std::string& clip) {
    if (clip.empty())
        return;
    if (auto* audio = AudioController::Instance())
        audio->PlaySound(clip);
}

std::string ScreenText(const std::string& key, const std::string& english) {
    auto* localization = engine::Localization::Current();
    return localization ? localization->Get(key, english) : english;
}

// Looks at the direct parent only, so a screen has to sit immediately under the object that
// carries the machine. The result is null for an object without a parent.
engine::ui::StateMachine* OwnMachine(engine::Component& screen) {
    auto* parent = screen.GetObject().parent();
    return parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
}

void SendLevelMessage(KivMessageType type) {
    if (auto* bus = MessageManager::Instance())
        bus->SendMessage(Message(type));
}

bool LevelHasCondition(const LevelData& level, int condition) {
    return std::find(level.conditions.begin(), level.conditions.end(), condition) != level.conditions.end();
}

// The level's chapter is the hotel id. A null level, an unknown hotel or a missing controller ends
// in the log with the current scene left in place; a null level is logged as 0.
void ReloadHotel(const LevelData* level) {
    auto* hotels = HotelDataController::Instance();
    const HotelData* hotel = hotels && level ? hotels->GetHotelDataById(level->chapter) : nullptr;
    auto* scenes = SceneController::Instance();
    if (!hotel || !scenes) {
        engine::LogErrorF("the hotel of level {} can't be loaded again", level ? level->id : 0);
        return;
    }
    scenes->LoadScene(hotel->sceneName, false, true, true);
}

// --- the panel

void LevelScreen::OnEnable() {
    // A screen that overrides OnEnable has to call this one. Otherwise the flag from its last
    // closing stays set and TakeClose refuses every button the next time it opens.
    closing_ = false;
}

bool LevelScreen::TakeClose() {
    if (closing_)
        return false;
    closing_ = true;
    return true;
}

void LevelScreen::Appear() {
    if (auto* p = panel.Get()) {
        // Earlier tweens on the panel go first, so that a leftover shrink doesn't fight the new
        // spring over the same scale.
        engine::Tween::KillAll(p);
        engine::Ref<engine::Object> target(p);
        p->transform.localScale = {0.55f, 0.55f, 1};
        // The buttons take taps once the panel has settled where they are drawn.
        auto* group = p->GetComponent<engine::ui::CanvasGroup>();
        engine::Ref<engine::ui::CanvasGroup> settled(group);
        if (group)
            group->interactable = false;
        // Runs on real time because the level may be held at time scale 0, where a scaled tween
        // would not advance. The callbacks look the panel up through a Ref at each step instead of
        // keeping a raw pointer, which could outlive the object.
        engine::Tween::To<float>(p, 0.55f, 1.0f, APPEAR_TIME,
                                 [target](float s) {
                                     if (auto* o = target.Get())
                                         o->transform.localScale = {s, s, 1};
                                 })
            .Ease(engine::Ease::OutBack)
            .Realtime()
            .OnComplete([settled] {
                if (auto* g = settled.Get())
                    g->interactable = true;
            });
        if (group) {
            group->alpha = 0;
            engine::TweenAlpha(*group, 1.0f, APPEAR_TIME * 0.6f).Realtime();
        }
    }
    if (auto* d = dim.Get())
        if (auto* image = d->GetComponent<engine::ui::Graphic>()) {
            image->SetAlpha(0);
            engine::TweenAlpha(*image, DIM_ALPHA, APPEAR_TIME).Realtime();
        }
}

void LevelScreen::Disappear() {
    if (auto* p = panel.Get()) {
        engine::Tween::KillAll(p);
        engine::Ref<engine::Object> target(p);
        // Starts from the scale the panel has now, so closing it partway through the opening
        // spring continues from there without a jump to full size.
        const float from = p->transform.localScale.x;
        engine::Tween::To<float>(p, from, 0.6f, DISAPPEAR_TIME,
                                 [target](float s) {
                                     if (auto* o = target.Get())
                                         o->transform.localScale = {s, s, 1};
                                 })
            .Ease(engine::Ease::InBack)
            .Realtime();
        if (auto* group = p->GetComponent<engine::ui::CanvasGroup>()) {
            group->interactable = false;
            engine::TweenAlpha(*group, 0.0f, DISAPPEAR_TIME).Realtime();
        }
    }
    if (auto* d = dim.Get())
        if (auto* image = d->GetComponent<engine::ui::Graphic>()) {
            engine::TweenAlpha(*image, 0.0f, DISAPPEAR_TIME).Realtime();
        }
}

} // namespace brellow
