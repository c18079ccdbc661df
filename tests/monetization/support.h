#pragma once
// The foundation's small world with the player classes and the ad controller added as the title
// scene holds them, wired to the data controller's load as the app wires them, and a scripted ad
// provider on the ad controller's child.
#include "../foundation/support.h"
#include "foundation/audio/audio_controller.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/classify/player_classify_controller.h"
#include "platform/analytics.h"
#include "platform/audio.h"
#include "services/backend/firebase_service_controller.h"

#include <functional>

namespace brellow::test {

// A provider whose readiness the test sets and whose shows it answers by hand.
class ScriptedAdProvider : public engine::Component, public IAdsInterface {
    COMPONENT(ScriptedAdProvider, engine::Component)
public:
    bool videoReady = false, interstitialReady = false;
    int videosShown = 0, interstitialsShown = 0;
    Callback reward, closed, failed; // the callbacks of the last video shown

    bool IsVideoRewardAdsReady() override { return videoReady; }
    void ShowVideoAds(Callback onReward, Callback onClosed, Callback onFailed) override {
        ++videosShown;
        reward = std::move(onReward);
        closed = std::move(onClosed);
        failed = std::move(onFailed);
    }
    bool IsInterstitialAdsReady() override { return interstitialReady; }
    void ShowInterstitial() override { ++interstitialsShown; }
};

struct AdsWorld {
    World world;
    platform::RecordingAudio audio;
    platform::RecordingAnalytics analytics;
    ScriptedAdProvider* provider = nullptr;

    // `providers` puts other providers on the controller's object, in place of the scripted one.
    explicit AdsWorld(const std::filesystem::path& playerFolder = {}, bool withProvider = true,
                      const std::function<void(engine::Object&)>& providers = {})
        : world(851212345.25, playerFolder) {
        AudioController::Connect({&audio, nullptr});
        FirebaseServiceController::Connect({nullptr, &analytics, "test-device"});
        auto& s = Services();
        s.loadPlayerClasses = [] { PlayerClassifyController::Instance()->LoadData(); };
        s.loadAdCounters = [] { AdsController::Instance()->LoadAdsData(); };
        auto& scene = world.engine.persistentScene();
        scene.CreateRoot("AudioController")->AddComponent<AudioController>();
        scene.CreateRoot("Classes")->AddComponent<PlayerClassifyController>();
        auto* ads = scene.CreateRoot("AdsController");
        if (withProvider)
            provider = ads->AddChild("Provider")->AddComponent<ScriptedAdProvider>();
        if (providers)
            providers(*ads);
        ads->AddComponent<AdsController>();
    }
    ~AdsWorld() {
        AudioController::Connect({});
        FirebaseServiceController::Connect({});
    }

    DataController& Boot() { return world.Boot(); }
    AdsController& ads() { return *AdsController::Instance(); }
    AudioController& sound() { return *AudioController::Instance(); }
    std::filesystem::path AdsFile() const { return world.folder / AdsController::ADS_FILE; }
    // The events of that name so far.
    int Events(const std::string& name, const std::string& source) const {
        int n = 0;
        for (auto& e : analytics.events())
            n += e.name == name && e.Text("source") == source;
        return n;
    }
};

} // namespace brellow::test
