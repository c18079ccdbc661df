#pragma once
// The lucky wheel: a popup of the gem shop with ten equal sectors, each holding a reward pack. The
// first spin of each day is free; every further spin that day costs coins, doubling each time (200,
// 400, 800, ...). The sector is drawn by weight before the wheel turns; the wheel then turns for four
// real seconds and comes to rest with the drawn sector under the pointer, and the sector's pack is
// granted through the reward panel.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/signal.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "foundation/tables/pack.h"
#include "foundation/tables/spin_data.h"

#include <array>
#include <string>
#include <vector>

namespace brellow {

namespace wheel {

inline constexpr int SECTORS = static_cast<int>(kWheelSectors);
inline constexpr int COIN_DEFAULT = 200;   // the first paid spin of a day
inline constexpr float SECTOR_ANGLE = 36;  // degrees
inline constexpr float FULL_TURNS = 12600; // 35 turns before the drawn sector comes round
inline constexpr float SPIN_SECONDS = 4;   // real seconds from the tap to rest
inline constexpr int DRAW_RANGE = 1000;    // a draw is a whole number 0 to 999
inline constexpr const char* SOURCE = "lucky_wheel";
inline constexpr std::array<int, kWheelSectors> DEFAULT_RATIO{20, 5, 15, 6, 15, 20, 2, 10, 2, 5};

// The price of the next paid spin after `spinsToday` spins of the day: coinDefault × 2^(n − 1), 0
// before the first spin. It stops at the largest int instead of wrapping into a negative price.
int SpinPrice(int spinsToday, int coinDefault = COIN_DEFAULT);
// The sector for a draw r of 0 to 999: the first whose running sum of weight × 10 exceeds r; sector 0
// when none does (weights that add up to less than 100).
int SectorForDraw(const std::vector<int>& weights, int r);
// Where a spin for `sector` ends: 35 full turns plus half a sector past the sector's angle, turning
// clockwise (negative degrees).
float FinalAngle(int sector);
// The angle it then rests at: the final angle modulo 360, keeping its sign: −(36 i + 18).
float RestingAngle(float finalAngle);
// The wheel's angle `time` seconds into a spin: a smooth start and stop, s(a) = 6a⁵ − 15a⁴ + 10a³.
float SpinAngle(float startAngle, float finalAngle, float time);

// What the reward log says of a granted pack: its "wheel_type" and value.
struct RewardLog {
    std::string type;
    int value = 1;
    bool operator==(const RewardLog&) const = default;
};
RewardLog RewardLogOf(const Pack& pack);

// A sector label's amount and reward icon index (0 gems, 1 to 5 boosts, 6 unlimited hearts, 7 coins).
struct SectorLabel {
    std::string amount;
    int icon = 0;
};
SectorLabel SectorLabelOf(const Pack& pack);

} // namespace wheel

// One sector's label: child i of its parent shows sector i's pack, with its amount and icon.
class LuckyWheelElement : public engine::Component {
    COMPONENT(LuckyWheelElement, engine::Component)
public:
    static constexpr float ICON_WIDTH = 110;

    engine::Ref<engine::ui::Label> amount;
    engine::Ref<engine::ui::Image> icon;
    std::vector<std::string> itemIcons; // by reward icon index
    int index = 0;
    FIELDS(amount, icon, itemIcons, index)

    void Show(const Packs& packs);
    void Start() override;
};

class LuckyWheel : public engine::Component {
    COMPONENT(LuckyWheel, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.4;   // real seconds from "SpinDissappear" to hiding
    static constexpr float TWINKLE_IDLE = 0.5f;  // real seconds between the rim's lights changing
    static constexpr float TWINKLE_SPIN = 0.12f; // the same while the wheel turns

    int coinDefault = wheel::COIN_DEFAULT;
    std::vector<int> ratioRandomAngle{wheel::DEFAULT_RATIO.begin(), wheel::DEFAULT_RATIO.end()};
    engine::Ref<engine::Object> Circle;
    engine::Ref<engine::ui::Button> CoinSpinButton, FreeButton;
    engine::Ref<engine::ui::Label> txtCoinSpin;
    engine::Ref<engine::Object> countDownObject;
    engine::Ref<engine::ui::Label> txtTimeCountDown;
    engine::Ref<engine::Object> buttonClose;
    engine::Ref<engine::Object> rimLights;         // the rim's other bulbs, shown and hidden in turn
    engine::Ref<engine::Object> noCoinPanelPrefab; // none: the game's no-coin template
    engine::Ref<engine::Object> rewardPanel;       // none: the game's reward panel template
    engine::Event shopPanel;                       // the gem shop's refresh of its wheel entries
    std::string spinClip = "sound/effects/wheel_spin";
    FIELDS(coinDefault, ratioRandomAngle, Circle, CoinSpinButton, FreeButton, txtCoinSpin, countDownObject,
           txtTimeCountDown, buttonClose, rimLights, noCoinPanelPrefab, rewardPanel, shopPanel, spinClip)

    static constexpr std::array<float, kWheelSectors> _sectorsAngles{0,   36,  72,  108, 144,
                                                                     180, 216, 252, 288, 324};
    int indexAngle = 0;
    int curCoin = 0;
    bool _isStarted = false;
    float _currentLerpRotationTime = 0;
    float _startAngle = 0, _finalAngle = 0;

    void btnFreeSpin_Onclick();
    void btnCoinSpin_Onclick();
    void OnClose();
    OPERATIONS(btnFreeSpin_Onclick, btnCoinSpin_Onclick, OnClose)

    // The sector for a uniform draw of 0 to 999 with this wheel's weights.
    int getIndexAngle();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    // A spin cut short, by the app's quit or by the popup going with its scene, still grants its pack.
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    void GrantCutShort();
    void CheckShowButton();
    void TurnWheel(bool isFreeSpin);
    void Grant();
    void SetAngle(float degrees);
    engine::Async<> Close();
    void Twinkle(float realDelta);
    bool closing_ = false;
    float twinkle_ = 0;
};

} // namespace brellow
