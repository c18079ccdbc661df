/*
 * Mirrors the test network's current advert onto the panel every frame and passes the player's
 * close back to the network. The advert's state stays with the network; the only thing remembered
 * here is shownSecond_, the last number written to the countdown.
 */
#include "monetization/ads/test_advert.h"

#include "engine/text/localization.h"
#include "monetization/ads/ads_services.h"

#include <cmath>
#include <fmt/format.h>

namespace brellow {
namespace {

// Gives the fallback text when no localization is loaded.
std::string Words(const char* key, const char* fallback) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, fallback) : fallback;
}

// Tolerates an unset reference, and skips objects already in the wanted state, since Update calls
// this every frame.
void SetActive(engine::Ref<engine::Object>& ref, bool on) {
    if (auto* o = ref.Get(); o && o->activeSelf() != on)
        o->SetActive(on);
}

} // namespace

// A second copy destroys its whole object and returns before the base Awake, so the first instance
// stays registered.
void TestAdvert::Awake() {
    if (auto* first = Instance(); first && first != this) {
        engine::Engine::Get().Destroy(&GetObject());
        return;
    }
    RegisteredController<TestAdvert>::Awake();
}

void TestAdvert::Register() {
    SetActive(panel, false);
}

void TestAdvert::Update() {
    auto* network = AdsLinks().testNetwork;
    const platform::DesktopAdMediation::Advert* advert = nullptr;
    if (network)
        if (const auto& shown = network->advert())
            advert = &*shown;
    SetActive(panel, advert != nullptr);
    if (!advert) {
        // No running countdown shows -1, so the next advert's first number is written even if it
        // equals the last one shown.
        shownSecond_ = -1;
        return;
    }
    if (auto* l = format.Get())
        l->SetText(advert->rewarded ? Words("test_advert_rewarded", "Rewarded video")
                                    : Words("test_advert_interstitial", "Interstitial"));
    // Rounded up, so 4.2 s left reads 5 and the last fraction of a second still reads 1.
    const int second = advert->finished ? 0 : static_cast<int>(std::ceil(advert->secondsLeft));
    // The label is rewritten only when the number changes. The pattern comes from the localization
    // table at run time, so its format cannot be checked at compile time.
    if (auto* l = countdown.Get(); l && second != shownSecond_) {
        if (advert->finished)
            l->SetText(advert->rewarded ? Words("test_advert_rewarded_done", "Reward earned!")
                                        : Words("test_advert_done", "Thanks for watching!"));
        else
            l->SetText(
                fmt::format(fmt::runtime(advert->rewarded ? Words("test_advert_reward_in", "Reward in {0}")
                                                          : Words("test_advert_ends_in", "Ends in {0}")),
                            second));
    }
    shownSecond_ = second;
    // The bar fills as time passes: with 4 s left of 10 it stands at 0.6. The length test avoids a
    // division by zero.
    if (auto* bar = timeBar.Get(); bar && advert->length > 0)
        bar->SetFillAmount(static_cast<float>(1 - advert->secondsLeft / advert->length));
    SetActive(closeButton, advert->finished);
    SetActive(skipButton, !advert->finished);
}

// Hides the panel at once instead of waiting for the next Update.
void TestAdvert::Close() {
    if (auto* network = AdsLinks().testNetwork)
        network->CloseAdvert();
    SetActive(panel, false);
    shownSecond_ = -1;
}

void TestAdvert::OnClickClose() {
    Close();
}

void TestAdvert::OnClickSkip() {
    Close();
}

} // namespace brellow
