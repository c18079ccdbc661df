#pragma once
// The five timed offers and when each is on sale. Each kind opens its product's popup
// (PackController) by the player's class; the grant comes from the popup's purchase button, the
// offers only record and react.
// - StarterPackController, a lobby button: three starter products one after another for players who
//   have bought nothing, from level 6 of the first hotel on; the last one without a limit.
// - ProgressPackController, one lobby button per saved hotel gift (ProgressSale), priced by class.
// - DailyPackController, a lobby button on weekdays for buyers of class 3 and up, hidden for the rest of
//   the day once one of its products is bought.
// - WeekendPackController, a lobby button on Saturday and Sunday for the same players, 48 hours from
//   Saturday 00:00.
// - FlashPackController, shown only by the lobby's sale step, after three lost levels in a row for
//   players short of speed boosts.
// Each object re-reads the player when it becomes active; the lobby shows them again at each entry.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/bus/message.h"
#include "foundation/save/progress_records.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

class PackController;

// The player's class now (0 when the classification isn't there).
int CurrentPlayerClass();
// Whether any pack was ever bought.
bool HasBoughtAnyPack();

class StarterPackController : public engine::Component, public IMessageHandle {
    COMPONENT(StarterPackController, engine::Component)
public:
    static constexpr double TICK = 1; // game seconds

    std::vector<std::string> packIds = {"com.lumetra.hotel.tovary.starterpack10",
                                        "com.lumetra.hotel.tovary.starterpack20",
                                        "com.lumetra.hotel.tovary.starterpack310"};
    std::vector<std::string> packsPrefab; // popup template roots, one per product
    std::vector<engine::Ref<engine::Object>> tittles;
    engine::Ref<engine::ui::Label> countDown;
    FIELDS(packIds, packsPrefab, tittles, countDown)

    std::string currentPackId;
    float packLifeTime = 0;
    float timeStamp = 0;
    int packIndex = 0;

    static bool IsUnlocked();
    void CheckCondition();
    void OnClick();
    OPERATIONS(OnClick, CheckCondition)

    void Handle(const Message& message) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void ChooseProduct();
    engine::Routine CountDown();
};

class ProgressPackController : public engine::Component {
    COMPONENT(ProgressPackController, engine::Component)
public:
    static constexpr double FIRST_TICK = 0.1; // real seconds before the countdown starts
    static constexpr double TICK = 1;         // real seconds
    static constexpr double AUTO_SHOW_EVERY = 900;
    static constexpr float NEVER_SHOWN = -1000;

    engine::Ref<engine::ui::Label> countDown, packName;
    std::vector<std::string> packIds;     // by price tier 0 to 3
    std::vector<std::string> packsPrefab; // popup template roots by tier
    std::vector<std::string> titles = {"Paris's Gift",  "LA's Gift",   "Gouda's Gift",
                                       "Sydney's Gift", "Giza's Gift", "Tokyo's Gift"};
    FIELDS(countDown, packName, packIds, packsPrefab, titles)

    float packLifeTime = 0;
    float timeStamp = 0;
    ProgressSale salePack;
    // The lobby's own list; called when the offer ends by a purchase.
    std::function<void(ProgressPackController&)> onEnded;

    void Init(const ProgressSale& sale);
    void OnClick();
    void SilentSpawnPack();
    bool HasCoolDownRefresh() const;
    OPERATIONS(OnClick)

    // The preferences key of the last automatic showing.
    std::string AutoShowKey() const;
    std::string Title() const;

private:
    void OpenPopup();
    engine::Routine CountDown();
    const std::string* TierProduct() const;
};

class DailyPackController : public engine::Component, public IMessageHandle {
    COMPONENT(DailyPackController, engine::Component)
public:
    static constexpr double TICK = 1; // real seconds

    std::vector<std::string> packIds;
    std::vector<std::string> packPrefabs; // popup template roots for classes 3, 4, 5 and 6
    engine::Ref<engine::ui::Label> countDownText;
    FIELDS(packIds, packPrefabs, countDownText)

    float timeStamp = 0;
    int playerLevel = 0;
    bool hasBought = false;

    bool IsUnlocked() const;
    void CheckForBought();
    void OnClickPackIcon();
    void OnClickPack(std::function<void()> onClose);
    OPERATIONS(OnClickPackIcon, CheckForBought)

    void Handle(const Message& message) override;
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Routine CountDown();
    int boughtDay_ = -1; // the day of the year that hasBought speaks of
};

class WeekendPackController : public engine::Component {
    COMPONENT(WeekendPackController, engine::Component)
public:
    static constexpr double TICK = 1; // real seconds
    static constexpr double AUTO_SHOW_EVERY = 3000;
    // The last automatic showing of the weekend offer.
    static constexpr const char* SHOWN_KEY = "weekend_sale_timestamp";

    std::vector<std::string> packIds;
    engine::Ref<engine::ui::Label> countDownText;
    std::vector<std::string> packPrefabs; // classes 3 to 6
    float packLifeTime = 172800;
    FIELDS(packIds, countDownText, packPrefabs, packLifeTime)

    float timeStamp = 0;
    int playerLevel = 0;

    bool IsUnlocked() const;
    static double GetLatestSaturday();
    void OnClickPackIcon();
    void OnClickPack(std::function<void()> onClose);
    void SilentSpawnPack(std::function<void()> onClose);
    OPERATIONS(OnClickPackIcon)

    void OnEnable() override;

private:
    engine::Routine CountDown();
};

class FlashPackController : public engine::Component {
    COMPONENT(FlashPackController, engine::Component)
public:
    static constexpr double AUTO_SHOW_EVERY = 1200;

    std::vector<std::string> packIds;     // one per player class 0 to 6
    std::vector<std::string> packPrefabs; // popup template roots by class
    FIELDS(packIds, packPrefabs)

    float timeStamp = 0;
    int playerLevel = 0;

    static bool IsUnlocked();
    void OnClickPack(std::function<void()> onClose);
    void SilentSpawn(std::function<void()> onClose);

    void OnEnable() override;
};

} // namespace brellow
