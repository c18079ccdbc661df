// Any bytes as the ad files of the player's folder: the ad counters, the cached campaign list (each as
// it is written, and as any bytes) and a cached picture creative. Reading never crashes, hangs or
// allocates without bound, and what is read can be asked what the ad screens ask.
#include "foundation/save/save_file.h"
#include "fuzz_game.h"
#include "monetization/ads/ads_controller.h"
#include "monetization/ads/inhouse/orvo_ads_controller.h"
#include "platform/video.h"

#include <fstream>

using namespace brellow;

namespace {

const char* const kPlacements[] = {"freeGem", "freeBoost", "heart", "secondChance", "upgradeTime", ""};
const char* const kKinds[] = {creative::ICON, creative::INTERSTITIAL_PORTRAIT,
                              creative::INTERSTITIAL_LANDSCAPE, creative::VIDEO_PORTRAIT,
                              creative::VIDEO_LANDSCAPE};

struct World {
    fuzz::Game game{[](engine::Object& root) {
        root.AddComponent<AdsController>();
        root.AddChild("Inhouse")->AddComponent<OrvoAdsController>();
    }};

    // The picture decoder keeps a buffer for its errors from the first one on: made here, it isn't
    // taken for a leak of the first input that fails.
    World() { Picture(std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\0\x01\0\0\0\x01", 24)); }

    void Put(const char* name, const std::string& bytes) {
        std::ofstream(game.folder / name, std::ios::binary | std::ios::trunc) << bytes;
    }

    void Counters(const std::string& bytes) {
        Put(AdsController::ADS_FILE, bytes);
        auto* ads = AdsController::Instance();
        ads->LoadAdsData();
        for (const char* placement : kPlacements) {
            ads->CanShowAds(placement);
            if (ads->GetAdsCooldown(placement) < 0 || ads->GetAdsCooldownSecond(placement) < 0)
                std::abort(); // a countdown never runs below zero
        }
        ads->OnWatchAdsCompleted("freeGem");
    }

    void Campaigns(const std::string& bytes) {
        Put(OrvoAdsController::DATA_FILE, bytes);
        auto* inhouse = OrvoAdsController::Instance();
        inhouse->LoadData();
        for (const char* kind : kKinds)
            for (const auto& element : inhouse->GetAdsElementWithType(kind))
                if (element.GetAdsPath().empty() || element.GetAdsPath().parent_path() != game.folder)
                    std::abort(); // a creative is only ever a file of the player's folder
        inhouse->IsInterstitialAdsReady();
        inhouse->IsVideoRewardAdsReady();
        inhouse->SaveData();
    }

    void Picture(const std::string& bytes) {
        Put("creative.png", bytes);
        if (auto image = platform::DecodeImageFile(game.folder / "creative.png");
            image && image->rgba.size() != size_t(image->width) * image->height * 4)
            std::abort();
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
    static World* world = new World();
    const std::string input(reinterpret_cast<const char*>(bytes), size);
    world->Counters(input);
    world->Counters(WriteStringStream(input));
    world->Campaigns(input);
    world->Campaigns(WriteStringStream(input));
    world->Picture(input);
    world->game.ClearFolder();
    return 0;
}
