#pragma once
// The one way the game shows ads. Screens ask whether a rewarded placement may be offered
// (CanShowAds, IsRewardVideoAdsReady), play one (ShowVideoReward), report a watched one so that it
// counts against its placement's quota (OnWatchAdsCompleted), and hand over the four interstitial
// triggers (ShowInterstitial). The ads themselves come from the providers on the controller's child
// objects (IAdsInterface); with none, no video is ever ready and no interstitial shows. The rules come
// from the player's class, taken when the save has loaded; the placement counters live in
// "ads_data.dat".
#include "foundation/util/registered_controller.h"
#include "monetization/ads/ads_data.h"
#include "monetization/ads/ads_interface.h"

#include <string>
#include <vector>

namespace brellow {

// The interstitial triggers.
enum class InterstitialTrigger { Pause = 0, Win = 1, Lose = 2, Quit = 3 };

class AdsController : public RegisteredController<AdsController> {
    COMPONENT(AdsController, RegisteredController<AdsController>)
public:
    static constexpr const char* ADS_FILE = "ads_data.dat";
    static constexpr float NO_AD_YET = -1000; // game clock of the "last" full-screen ad at start
    static constexpr int LAST_FREE_CLASS = 2; // classes above this see no interstitial

    // The rewarded placements in force: the scene's list until the save loads, then the class's.
    std::vector<AdsSetting> adsSettings;
    FIELDS(adsSettings)

    AdsDataCollection adsDataCollection;
    std::string dataPath; // empty until registered
    AdsFullCondition adsFullCondition;
    // The interstitial triggers counted since the last full-screen ad; never saved.
    int adsFullConditionWinCount = 0;
    int adsFullConditionFailCount = 0;
    int adsFullConditionPauseCount = 0;
    int adsFullConditionGiveUpCount = 0;
    float adsFullTimestamp = NO_AD_YET; // game clock at the last interstitial or rewarded video

    // Reads the counters (rebuilt from the settings at hand when the file is unreadable), then takes
    // the class's placements and interstitial rules for the run. The data controller calls it after
    // the player classes have loaded.
    void LoadAdsData();
    // Replaces "ads_data.dat" whole; false (logged) when it could not be written.
    bool SaveAdsData();
    // Fresh counters for the placements in force, saved.
    void ResetData();

    bool CanShowAds(const std::string& adsName);
    // Counts a watched video for the placement, lets the sound play again, saves and reports it.
    void OnWatchAdsCompleted(const std::string& adsName);
    void ResetAdsCount(const std::string& adsName);
    // Until the placement's cool-down ends, in whole minutes or seconds; at least 1.
    int GetAdsCooldown(const std::string& adsName);
    int GetAdsCooldownSecond(const std::string& adsName);
    // The last setting of that name, else a throw-away one with the defaults.
    AdsSetting GetAdsSettingByName(const std::string& name) const;

    bool IsRewardVideoAdsReady();
    // Plays a rewarded video from the first ready provider; with none ready, nothing happens and no
    // callback is called. Music and effects are silent until the video closes, fails or is counted.
    // `onShowFailed` lets a screen that waits for the video go on when the provider can't show it.
    void ShowVideoReward(IAdsInterface::Callback onUserEarnedReward, IAdsInterface::Callback onAdClosed,
                         IAdsInterface::Callback onShowFailed = {});
    // One interstitial trigger: 0 pause, 1 win, 2 lose, 3 quit.
    void ShowInterstitial(int type);
    void ShowInterstitial(InterstitialTrigger trigger) { ShowInterstitial(static_cast<int>(trigger)); }
    bool HasBoughtAnyPack() const;

    // The providers, in the order of the child objects that hold them.
    std::vector<IAdsInterface*> Providers() const;

    // The analytics event "ads_show" (a video offered) or "ads_reward" (a video counted) for a placement.
    static void LogAdsEvent(const std::string& event, const std::string& adsName);

protected:
    void Register() override;

private:
    AdsData& Record(const std::string& adsName);
    void ReleaseSound();

    AdsData throwAway_; // the counter of a placement that no record names
    std::vector<engine::Ref<engine::Component>> providers_;
};

} // namespace brellow
