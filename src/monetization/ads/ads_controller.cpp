/*
 * Decides when an ad may play and keeps the counts behind that decision. Rewarded videos are
 * judged per placement name: Record finds the counter, GetAdsSettingByName the limits, and AdsData
 * does the sums against Utils::Now(). Interstitials pass a chain of gates in ShowInterstitial and
 * share adsFullTimestamp with the rewarded videos. Register must run before LoadAdsData, because
 * it sets the file path and gathers the providers. ShowVideoReward holds the sound, and a video
 * that closes, fails or is counted lets it go again.
 */
#include "monetization/ads/ads_controller.h"

#include "engine/core/json.h"
#include "engine/core/log.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/save/data_controller.h"
#include "foundation/save/save_file.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "monetization/classify/player_classify_controller.h"
#include "platform/files.h"
#include "services/backend/firebase_service_controller.h"

namespace brellow {
namespace {

// Game time in seconds, for adsFullTimestamp; the placement counters use Utils::Now() instead, so
// the two must not be compared.
float GameClock() {
    return static_cast<float>(engine::GameTime().time);
}

AudioController* Audio() {
    return AudioController::Instance();
}

} // namespace

// Takes the first provider component on each child and ignores further ones there, so child order
// is the order of preference. adsFullTimestamp starts at -1000: at clock 5 with a cool-down of 60,
// 1005 > 60 and the first interstitial need not wait.
void AdsController::Register() {
    auto path = DataFolder().Resolve(ADS_FILE);
    dataPath = path ? path->string() : std::string();
    providers_.clear();
    for (const auto& child : GetObject().children())
        for (const auto& component : child->components())
            if (dynamic_cast<IAdsInterface*>(component.get())) {
                providers_.emplace_back(component.get());
                break;
            }
    adsFullTimestamp = NO_AD_YET;
}

std::vector<IAdsInterface*> AdsController::Providers() const {
    std::vector<IAdsInterface*> out;
    for (const auto& ref : providers_)
        if (auto* provider = dynamic_cast<IAdsInterface*>(ref.Get()))
            out.push_back(provider);
    return out;
}

// Reads the file before taking the class's settings. A file that can't be used is replaced by
// fresh counters for the settings at hand; the merge at the end then fits the records to the
// class's list, in memory only until the next save.
void AdsController::LoadAdsData() {
    auto read = dataPath.empty() ? platform::Result<std::string>(platform::Status::NotFound("no data folder"))
                                 : platform::ReadFile(dataPath);
    if (read) {
        std::string text, error;
        AdsDataCollection loaded;
        if (!ReadStringStream(*read, text, error) || !engine::ParseJson(text, loaded, error)) {
            engine::LogErrorF("the ad counters \"{}\" can't be read: {}", ADS_FILE, error);
            ResetData();
        } else {
            adsDataCollection = std::move(loaded);
        }
    } else {
        // A file that doesn't exist yet, as on a first run, is no error and goes unlogged.
        if (!read.notFound())
            engine::LogErrorF("the ad counters \"{}\" can't be read: {}", ADS_FILE, read.error());
        ResetData();
    }
    if (auto* classes = PlayerClassifyController::Instance()) {
        adsSettings = classes->GetAdsSettings().adsSettings;
        adsFullCondition = classes->GetAdsFullCondition();
    }
    adsDataCollection.UpdateAdsCollection(adsSettings);
}

bool AdsController::SaveAdsData() {
    if (dataPath.empty()) {
        engine::LogError("the ad counters were saved before the ad controller registered");
        return false;
    }
    return platform::ReportWrite(
        "the ad counters", dataPath,
        platform::WriteFileAtomic(dataPath, WriteStringStream(engine::WriteJson(adsDataCollection))));
}

void AdsController::ResetData() {
    adsDataCollection = AdsDataCollection(adsSettings);
    SaveAdsData();
}

// An unknown name gets a blank record, renewed at each such call, so nothing written to it lasts.
// Use the reference at once: replacing the list or asking for another unknown name changes what it
// refers to.
AdsData& AdsController::Record(const std::string& adsName) {
    if (AdsData* record = adsDataCollection.GetAdsDataByName(adsName))
        return *record;
    throwAway_ = AdsData{"default"};
    return throwAway_;
}

AdsSetting AdsController::GetAdsSettingByName(const std::string& name) const {
    for (auto it = adsSettings.rbegin(); it != adsSettings.rend(); ++it)
        if (it->adsName == name)
            return *it;
    return AdsSetting{};
}

bool AdsController::CanShowAds(const std::string& adsName) {
    return Record(adsName).CanShowAds(GetAdsSettingByName(adsName), Utils::Now());
}

void AdsController::OnWatchAdsCompleted(const std::string& adsName) {
    Record(adsName).OnShowAds(Utils::Now());
    ReleaseSound();
    SaveAdsData();
    LogAdsEvent("ads_reward", adsName);
}

// Keeps the time stamp, so a running cool-down still applies, and does not save.
void AdsController::ResetAdsCount(const std::string& adsName) {
    Record(adsName).adsCount = 0;
}

int AdsController::GetAdsCooldown(const std::string& adsName) {
    return Record(adsName).GetAdsCooldown(GetAdsSettingByName(adsName), Utils::Now());
}

int AdsController::GetAdsCooldownSecond(const std::string& adsName) {
    return Record(adsName).GetAdsCooldownSecond(GetAdsSettingByName(adsName), Utils::Now());
}

bool AdsController::IsRewardVideoAdsReady() {
    for (auto* provider : Providers())
        if (provider->IsVideoRewardAdsReady())
            return true;
    return false;
}

// Asks first whether the sound is held, because a counted video may already have released it
// before it closes.
void AdsController::ReleaseSound() {
    if (auto* audio = Audio(); audio && audio->heldForVideo())
        audio->HoldForVideo(false);
}

void AdsController::ShowVideoReward(IAdsInterface::Callback onUserEarnedReward,
                                    IAdsInterface::Callback onAdClosed,
                                    IAdsInterface::Callback onShowFailed) {
    IAdsInterface* ready = nullptr;
    for (auto* provider : Providers())
        if (provider->IsVideoRewardAdsReady()) {
            ready = provider;
            break;
        }
    if (!ready)
        return;
    // The sound comes back however the video ends, even after this controller is gone.
    auto release = [] {
        if (auto* ads = AdsController::Instance())
            ads->ReleaseSound();
        else if (auto* audio = Audio(); audio && audio->heldForVideo())
            audio->HoldForVideo(false);
    };
    auto closed = [onAdClosed = std::move(onAdClosed), release] {
        if (onAdClosed)
            onAdClosed();
        release();
    };
    auto failed = [onShowFailed = std::move(onShowFailed), release] {
        release();
        engine::LogWarning("a rewarded video could not be shown");
        if (onShowFailed)
            onShowFailed();
    };
    // Held before the provider is called: a callback run inside ShowVideoAds would otherwise
    // release first, and the sound would stay silent.
    if (auto* audio = Audio())
        audio->HoldForVideo(true);
    // A rewarded video restarts the interstitial cool-down too.
    adsFullTimestamp = GameClock();
    ready->ShowVideoAds(std::move(onUserEarnedReward), std::move(closed), std::move(failed));
}

bool AdsController::HasBoughtAnyPack() const {
    auto* data = DataController::Instance();
    return data && data->HasGameData() && !data->gameData().packsHaveBuy.empty();
}

void AdsController::ShowInterstitial(int type) {
    auto* classes = PlayerClassifyController::Instance();
    if (classes && classes->GetPlayerClassifyLevel() > LAST_FREE_CLASS)
        return;
    if (HasBoughtAnyPack())
        return;
    if (auto* data = DataController::Instance(); data && data->RemoveAdsInDay())
        return;
    auto* levels = LevelDataController::Instance();
    const LevelData* latest = levels ? levels->GetLatestLevel() : nullptr;
    if (!latest)
        return;
    // Chapter first, then level: with a condition of chapter 2, level 5, a latest level 2-4 stops
    // here while 3-1 passes.
    if (latest->chapter < adsFullCondition.chapter ||
        (latest->chapter == adsFullCondition.chapter && latest->id < adsFullCondition.level))
        return;
    int* counter = nullptr;
    int threshold = 0;
    switch (type) {
    case 0: counter = &adsFullConditionPauseCount, threshold = adsFullCondition.pauseThreshold; break;
    case 1: counter = &adsFullConditionWinCount, threshold = adsFullCondition.winThreshold; break;
    case 2: counter = &adsFullConditionFailCount, threshold = adsFullCondition.failThreshold; break;
    case 3: counter = &adsFullConditionGiveUpCount, threshold = adsFullCondition.giveUpThreshold; break;
    default: break;
    }
    // With a threshold of 2, the first two triggers only count (0 to 1, 1 to 2) and the third goes
    // on. A trigger stopped by a gate above is not counted, and a type without a counter goes
    // straight to the cool-down.
    if (counter && *counter < threshold) {
        ++*counter;
        return;
    }
    const float now = GameClock();
    if (!(now - adsFullTimestamp > static_cast<float>(adsFullCondition.adsCooldown)))
        return;
    for (auto* provider : Providers())
        if (provider->IsInterstitialAdsReady()) {
            // Cleared only once a provider is ready; after a miss or a running cool-down the
            // counters stay full, so the next trigger tries again.
            adsFullConditionWinCount = adsFullConditionFailCount = 0;
            adsFullConditionPauseCount = adsFullConditionGiveUpCount = 0;
            adsFullTimestamp = now;
            provider->ShowInterstitial();
            return;
        }
}

void AdsController::LogAdsEvent(const std::string& event, const std::string& adsName) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({event, {{"source", adsName}}});
}

} // namespace brellow
