/*
 * Runs a ten-sector wheel whose prize is settled before it moves. The button handlers check the
 * price and call TurnWheel, which counts the spin, takes the coins and draws the sector; Update
 * then turns the circle until Grant hands the sector's pack to the reward panel. _isStarted marks
 * the stretch between draw and Grant: it blocks a second spin and closing, and if the popup is
 * destroyed or the game quits meanwhile, GrantCutShort pays through PendingRewards. The wheel
 * namespace holds the arithmetic for prices, odds, angles and labels.
 */
#include "liveops/wheel/lucky_wheel.h"

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/show.h"
#include "engine/ui/rect_transform.h"
#include "foundation/audio/audio_controller.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/boost_type.h"
#include "foundation/util/utils.h"
#include "platform/analytics.h"
#include "screens/common/popups/no_coin_panel.h"
#include "screens/common/popups/panel_motion.h"
#include "screens/common/reward/pending_rewards.h"
#include "screens/common/reward/reward_panel.h"
#include "services/backend/firebase_service_controller.h"

#include <climits>
#include <cmath>
#include <fmt/format.h>

namespace brellow {

using engine::Show;

namespace wheel {

// With no spin made yet the next is free, then it costs coinDefault and doubles each time: with
// 100 that is 0, 100, 200, 400. Reaching INT_MAX ends the loop, which keeps the product within 64
// bits however many spins were made.
int SpinPrice(int spinsToday, int coinDefault) {
    if (spinsToday <= 0 || coinDefault <= 0)
        return 0;
    long long price = coinDefault;
    for (int doubling = 1; doubling < spinsToday; ++doubling) {
        price *= 2;
        if (price >= INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(price);
}

// Walks the running sum of the weights, each unit worth ten draws. With weights 5, 20 and 75 the
// bounds are 50, 250 and 1000, so r = 49 gives sector 0, r = 50 sector 1 and r = 250 sector 2. A
// weight of 0 is passed over, and when the sum ends at or below r the answer is sector 0.
int SectorForDraw(const std::vector<int>& weights, int r) {
    long long sum = 0;
    for (size_t i = 0; i < weights.size(); ++i) {
        sum += static_cast<long long>(weights[i]) * 10;
        if (sum > r)
            return static_cast<int>(i);
    }
    return 0;
}

// Sector 3 has its middle at 3 * 36 + 18 = 126 degrees counter-clockwise, so a turn of -126 brings
// it under the pointer; FULL_TURNS lengthens the turn in the same direction.
float FinalAngle(int sector) {
    return -(static_cast<float>(sector) * SECTOR_ANGLE + SECTOR_ANGLE / 2 + FULL_TURNS);
}

// fmod keeps the sign: -486 becomes -126, the same position within one turn, so the start angle
// doesn't grow from spin to spin.
float RestingAngle(float finalAngle) {
    return std::fmod(finalAngle, 360.0f);
}

float SpinAngle(float startAngle, float finalAngle, float time) {
    const float a = std::clamp(time / SPIN_SECONDS, 0.0f, 1.0f);
    // A fifth-degree ease with zero speed at both ends, so the wheel starts and stops softly: a =
    // 0.25 gives about 0.10 of the way, a = 0.5 gives half.
    const float s = a * a * a * (a * (a * 6 - 15) + 10);
    return startAngle + (finalAngle - startAngle) * s;
}

RewardLog RewardLogOf(const Pack& pack) {
    if (pack.gem > 0)
        return {"Gem", pack.gem};
    if (pack.coin > 0)
        return {"Coin", pack.coin};
    if (pack.unlimitedHeartTime > 0)
        return {"UnlimitedTime", pack.unlimitedHeartTime / 60};
    if (!pack.items.empty()) {
        static constexpr const char* BOOSTS[] = {"booster_speed", "booster_time", "booster_x2gold",
                                                 "booster_hat", "booster_candy"};
        // The millions of an item id give its kind: 3000002 / 1000000 = 3, which picks BOOSTS[2].
        // Kinds outside 1 to 5 get an empty type instead of reading past the array.
        const int kind = pack.items[0] / 1000000;
        const std::string type = kind >= 1 && kind <= 5 ? BOOSTS[kind - 1] : "";
        return {type, pack.amounts.empty() ? 1 : pack.amounts[0]};
    }
    return {"", 1};
}

// Takes the first kind the pack holds, in the same order as RewardLogOf, so label and log name the
// same one. The second value is a place in itemIcons: 0 for gems, 7 for coins, 6 for hearts, and
// the id's millions for items, so the sprite list must keep that order.
SectorLabel SectorLabelOf(const Pack& pack) {
    if (pack.gem > 0)
        return {"x" + std::to_string(pack.gem), 0};
    if (pack.coin > 0)
        return {"x" + std::to_string(pack.coin), 7};
    if (pack.unlimitedHeartTime > 0)
        return {std::to_string(pack.unlimitedHeartTime / 60) + "m", 6};
    if (!pack.items.empty())
        return {"x" + std::to_string(pack.amounts.empty() ? 0 : pack.amounts[0]), pack.items[0] / 1000000};
    return {"", 0};
}

} // namespace wheel

namespace {

int SpinsToday() {
    auto* spins = SpinDataController::Instance();
    return spins ? spins->countSpinInDay() : 0;
}

void LogWheel(std::vector<platform::AnalyticsParameter> parameters) {
    if (FirebaseServiceController::IsTestDevice())
        return;
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({wheel::SOURCE, std::move(parameters)});
}

} // namespace

// --- a sector's label

void LuckyWheelElement::Start() {
    auto* spins = SpinDataController::Instance();
    if (!spins) {
        engine::LogError("lucky wheel: no spin data for the sector labels");
        return;
    }
    Show(spins->spinPacks);
}

void LuckyWheelElement::Show(const Packs& packs) {
    index = GetObject().SiblingIndex();
    if (index < 0 || static_cast<size_t>(index) >= packs.packs.size()) {
        engine::LogErrorF("lucky wheel: sector {} has no pack", index);
        return;
    }
    // Sector i spans 36 i to 36 (i + 1) degrees counter-clockwise from the pointer, so its label sits
    // at the middle of that span, reading outwards.
    if (auto* rect = GetComponent<engine::ui::RectTransform>()) {
        const float centre = static_cast<float>(index) * wheel::SECTOR_ANGLE + wheel::SECTOR_ANGLE / 2;
        const float radians = glm::radians(centre);
        // The distance from the centre comes from the layout and just the direction is replaced:
        // sector 2 has its middle at 90 degrees, so a radius of 100 ends at (-100, 0).
        const float radius = glm::length(rect->anchoredPosition);
        rect->anchoredPosition = {-radius * std::sin(radians), radius * std::cos(radians)};
        GetObject().transform.localRotation = centre;
    }
    const wheel::SectorLabel label = wheel::SectorLabelOf(packs.packs[static_cast<size_t>(index)]);
    if (auto* text = amount.Get())
        text->SetText(label.amount);
    if (auto* image = icon.Get()) {
        if (label.icon >= 0 && static_cast<size_t>(label.icon) < itemIcons.size())
            image->SetSprite(itemIcons[static_cast<size_t>(label.icon)]);
        image->preserveAspect = true;
        if (auto* rect = image->GetComponent<engine::ui::RectTransform>())
            rect->sizeDelta.x = ICON_WIDTH;
    }
}

// --- the popup

void LuckyWheel::Awake() {
    LuckyWheelRatio table;
    if (ReadLuckyWheelRatio(table))
        ratioRandomAngle = table.ratio;
}

void LuckyWheel::OnEnable() {
    // Close hides this object without destroying it, so the flag has to be cleared when the popup
    // is shown again.
    closing_ = false;
    curCoin = wheel::SpinPrice(SpinsToday(), coinDefault);
    CheckShowButton();
    SetAngle(_startAngle);
}

void LuckyWheel::CheckShowButton() {
    const int spins = SpinsToday();
    Show(FreeButton, spins == 0);
    Show(CoinSpinButton, spins > 0);
    if (auto* b = FreeButton.Get())
        b->SetInteractable(true);
    if (auto* b = CoinSpinButton.Get())
        b->SetInteractable(true);
    if (auto* text = txtCoinSpin.Get())
        text->SetText(std::to_string(curCoin));
    Show(countDownObject, spins > 0);
}

void LuckyWheel::Update() {
    if (auto* box = countDownObject.Get(); box && box->activeInHierarchy())
        if (auto* text = txtTimeCountDown.Get())
            if (auto* spins = SpinDataController::Instance())
                text->SetText(Utils::FormatTimeSecond(static_cast<int>(spins->TimeCountDown())));
    const auto realDelta = static_cast<float>(engine::Engine::Get().time().unscaledDeltaTime);
    Twinkle(realDelta);
    if (!_isStarted)
        return;
    _currentLerpRotationTime += realDelta;
    if (_currentLerpRotationTime > wheel::SPIN_SECONDS) {
        // Cleared before Grant, so a quit or destroy from here on doesn't pay the same sector
        // again through GrantCutShort.
        _isStarted = false;
        _currentLerpRotationTime = wheel::SPIN_SECONDS;
        _startAngle = wheel::RestingAngle(_finalAngle);
        SetAngle(_startAngle);
        Grant();
        CheckShowButton();
        return;
    }
    SetAngle(wheel::SpinAngle(_startAngle, _finalAngle, _currentLerpRotationTime));
}

void LuckyWheel::Twinkle(float realDelta) {
    auto* lights = rimLights.Get();
    if (!lights)
        return;
    twinkle_ += realDelta;
    if (twinkle_ < (_isStarted ? TWINKLE_SPIN : TWINKLE_IDLE))
        return;
    twinkle_ = 0;
    lights->SetActive(!lights->activeSelf());
}

void LuckyWheel::SetAngle(float degrees) {
    if (auto* circle = Circle.Get())
        circle->transform.localRotation = degrees;
}

int LuckyWheel::getIndexAngle() {
    return wheel::SectorForDraw(ratioRandomAngle, engine::Engine::Get().random().Range(0, wheel::DRAW_RANGE));
}

void LuckyWheel::btnFreeSpin_Onclick() {
    if (_isStarted || closing_ || SpinsToday() != 0)
        return;
    TurnWheel(true);
}

void LuckyWheel::btnCoinSpin_Onclick() {
    if (_isStarted || closing_ || SpinsToday() == 0)
        return;
    auto* data = DataController::Instance();
    if (!data || !data->HasGameData())
        return;
    // Kept before TurnWheel, which replaces curCoin with the price of the next spin.
    const int price = curCoin;
    if (data->Coin() >= price) {
        TurnWheel(false);
        FirebaseServiceController::LogGoldSpend(wheel::SOURCE, price);
        return;
    }
    auto& engine = engine::Engine::Get();
    const engine::Object* templ = noCoinPanelPrefab.Get();
    if (!templ)
        templ = engine.templates().FindRoot("NoCoinPanel");
    if (!templ) {
        engine::LogError("lucky wheel: there is no no-coin panel template");
        return;
    }
    engine::Object* copy =
        engine.Instantiate(*templ, GetObject().parent(), [](engine::Object& o) { o.SetActive(true); });
    auto* panel = copy ? copy->GetComponent<NoCoinPanel>() : nullptr;
    if (!panel) {
        engine::LogError("lucky wheel: the no-coin template has no NoCoinPanel");
        return;
    }
    engine::Ref<LuckyWheel> self = this;
    panel->SetPopup(
        [self] {
            if (auto* w = self.Get(); w && !w->_isStarted)
                w->TurnWheel(false);
        },
        price - data->Coin(), wheel::SOURCE,
        [self] {
            if (auto* w = self.Get())
                w->OnClose();
        },
        "ok", 0);
}

// Checks neither the balance nor whether a spin is already running; the caller must have settled
// both.
void LuckyWheel::TurnWheel(bool isFreeSpin) {
    auto* spins = SpinDataController::Instance();
    if (!spins) {
        engine::LogError("lucky wheel: no spin data; the wheel doesn't turn");
        return;
    }
    // Counted before the next price is worked out below: after the first spin the count is 1 and
    // curCoin becomes coinDefault.
    spins->SetCountSpinInDay(spins->countSpinInDay() + 1);
    // Stays hidden until the reward panel closes or Grant fails, so each way out of Grant must
    // bring it back.
    Show(buttonClose, false);
    for (auto* b : {FreeButton.Get(), CoinSpinButton.Get()})
        if (b) {
            b->SetInteractable(false);
            b->GetObject().SetActive(false);
        }
    SetAngle(0);
    _currentLerpRotationTime = 0;
    indexAngle = getIndexAngle();
    _finalAngle = wheel::FinalAngle(indexAngle);
    _isStarted = true;
    const int price = curCoin;
    if (!isFreeSpin)
        if (auto* data = DataController::Instance(); data && data->HasGameData()) {
            data->AddCoin(-price);
            data->SaveData();
        }
    curCoin = wheel::SpinPrice(spins->countSpinInDay(), coinDefault);
    shopPanel.Invoke();
    if (auto* audio = AudioController::Instance(); audio && audio->SFX())
        audio->PlaySound(spinClip);
    if (isFreeSpin)
        LogWheel({{"wheel_action", std::string("freespin")}});
    else
        LogWheel({{"wheel_action", std::string("paidspin")},
                  {std::string(platform::analytics::kValue), int64_t{price}}});
}

void LuckyWheel::Grant() {
    auto* spins = SpinDataController::Instance();
    if (!spins || static_cast<size_t>(indexAngle) >= spins->spinPacks.packs.size()) {
        engine::LogErrorF("lucky wheel: sector {} has no pack; nothing is granted", indexAngle);
        Show(buttonClose, true);
        return;
    }
    // Copied so that the close callback can log the pack even after the wheel is gone.
    const Pack pack = spins->spinPacks.packs[static_cast<size_t>(indexAngle)];
    engine::Ref<LuckyWheel> self = this;
    auto onClose = [self, pack] {
        const wheel::RewardLog log = wheel::RewardLogOf(pack);
        LogWheel({{"wheel_action", std::string("spin_done")},
                  {"wheel_type", log.type},
                  {std::string(platform::analytics::kValue), int64_t{log.value}}});
        if (auto* w = self.Get()) {
            w->CheckShowButton();
            Show(w->buttonClose, true);
        }
    };
    auto* panel = rewardPanel.Get() ? rewardPanel.Get()->GetComponent<RewardPanel>() : nullptr;
    // When neither the popup's own panel nor the default one can be spawned, no close callback
    // will come, so the close button is shown right here.
    if (panel)
        panel->Spawn(pack, false, onClose, true, false, "default", 2);
    else if (!RewardPanel::SpawnDefault(pack, false, onClose, true, false, "default", 2))
        Show(buttonClose, true);
}

void LuckyWheel::OnApplicationQuit() {
    GrantCutShort();
}

void LuckyWheel::OnDestroy() {
    GrantCutShort();
}

// Quitting and destroying both come here; clearing _isStarted makes a second call do nothing, so
// the pack is paid once. It goes straight through PendingRewards, without the reward panel.
void LuckyWheel::GrantCutShort() {
    if (!_isStarted)
        return;
    _isStarted = false;
    auto* spins = SpinDataController::Instance();
    if (!spins || static_cast<size_t>(indexAngle) >= spins->spinPacks.packs.size())
        return;
    PendingRewards::Grant(PendingRewards::Add(spins->spinPacks.packs[static_cast<size_t>(indexAngle)]));
}

void LuckyWheel::OnClose() {
    if (closing_ || _isStarted)
        return;
    closing_ = true;
    StartAsync(Close());
}

engine::Async<> LuckyWheel::Close() {
    // "SpinDissappear": the wheel shrinks away and fades, then the popup hides.
    PanelDisappear(GetObject());
    // Waits in real seconds for the motion started above; hiding at once would cut it off.
    co_await engine::RealSeconds(CLOSE_DELAY);
    GetObject().SetActive(false);
}

} // namespace brellow
