#pragma once
// The one popup through which every reward source hands the player a pack: one element per kind of
// reward, an optional gift box opened first, an optional video that doubles the whole grant, and the
// collect button that grants it once, flies the rewards to the currency bar and calls the caller back.
// Callers hold the panel's template and call Spawn on it; the copy appears 100 ms later at the root of
// the scene and destroys itself when collected. The reward is pending from the Spawn call: a panel that
// is destroyed before it is collected (a change of scene), or that could not appear, grants it then,
// and so does the app's quit.
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"
#include "foundation/tables/pack.h"
#include "screens/common/reward/reward_rules.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

// One element of the panel: an icon, its amount, and the plus sign drawn before the next one (the
// object's fourth child).
class RewardElement : public engine::Component {
    COMPONENT(RewardElement, engine::Component)
public:
    static constexpr int PLUS_SIGN_CHILD = 3;
    engine::Ref<engine::ui::Label> rewardAmount;
    FIELDS(rewardAmount)

    // Writes the amount and shows the element (with its plus sign).
    void Init(const std::string& amount);
    void HidePlusSign();
};

class RewardPanel : public engine::Component {
    COMPONENT(RewardPanel, engine::Component)
public:
    static constexpr const char* TEMPLATE = "reward_panel";
    static constexpr const char* TEMPLATE_ROOT = "RewardPanel"; // the template's root object
    static constexpr const char* DEFAULT_ADS = "x2Lobby";
    static constexpr double SPAWN_DELAY = 0.1; // real seconds from Spawn to the copy
    static constexpr double BOX_SKIN_DELAY = 0.06;
    static constexpr double BOX_SHAKE = 2.5;   // the gift box shakes this long before it opens
    static constexpr double BOX_OPENED = 0.5;  // then bursts for this long
    static constexpr float CLOSE_DELAY = 0.2f; // real seconds from collect to the panel's end
    static constexpr int GEM_PROPS = 4, COIN_PROPS = 13, HEART_PROPS = 7;
    static constexpr int MAX_BOOST_PROPS = 12;  // a pack of 50 boosts flies a handful, not 50 sprites
    static constexpr float ELEMENT_POP = 0.08f; // seconds between the elements' pops

    std::string adsName = DEFAULT_ADS;
    engine::Ref<engine::Object> lootBox;                       // the gift box, shaking then bursting open
    std::vector<std::string> lootBoxSkins;                     // the box's picture by skin number
    std::vector<engine::Ref<engine::Object>> rewardContainers; // the two rows
    std::vector<engine::Ref<RewardElement>> rewardElements;    // by reward index
    engine::Ref<engine::Object> watchAdRewardBtn;
    engine::Ref<engine::Object> claimBtn;
    std::vector<engine::Ref<engine::Object>> props; // by reward index: what flies off each element
    engine::Ref<engine::ui::StateMachine> views;    // 0 the box view, 1 the reward view
    engine::Ref<engine::Object> shine;              // swells and shrinks behind the rewards
    engine::Ref<engine::Object> emptyNote;          // shown when the pack holds nothing to show
    std::string openClip;                           // as the reward view shows
    std::string boxOpenClip;                        // as the box opens
    std::string rewardClip;                         // as each prop finishes
    std::string collectClip;
    FIELDS(adsName, lootBox, lootBoxSkins, rewardContainers, rewardElements, watchAdRewardBtn, claimBtn,
           props, views, shine, emptyNote, openClip, boxOpenClip, rewardClip, collectClip)

    std::function<void()> onClose;
    int multiplier = 1;
    Pack pack;
    bool hasClaimReward = false;

    // Called on the template (or on any panel): the reward is pending at once, and the copy shows 100 ms
    // later. `skin` picks the box's look.
    void Spawn(Pack pack, bool shouldPlayReward, std::function<void()> onClose, bool shouldClaim,
               bool canShowAds, std::string adsName, int skin);
    // Spawn on the game's panel template; false (logged) when there is none.
    static bool SpawnDefault(Pack pack, bool shouldPlayReward, std::function<void()> onClose,
                             bool shouldClaim, bool canShowAds, std::string adsName = DEFAULT_ADS,
                             int skin = 2);
    void Init(Pack pack, std::function<void()> onClose, bool shouldClaim, bool canShowAds,
              std::string adsName, int skin, bool shouldPlayReward);

    void OnClickReceiveReward();
    void OnClickWatchAd();
    OPERATIONS(OnClickReceiveReward, OnClickWatchAd)

    // Grants the pack times the multiplier, once.
    void ClaimReward();
    void ShowRewards();
    void SpawnClaimEffect();
    void SpawnEffect(int index, int amount);

    bool closing() const { return closing_; }
    int ticket() const { return ticket_; }

    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    static engine::Async<> SpawnLater(engine::Ref<engine::Object> templ, int ticket, Pack pack,
                                      bool shouldPlayReward, std::function<void()> onClose, bool shouldClaim,
                                      bool canShowAds, std::string adsName, int skin, engine::Scene* scene);
    engine::Async<> Open(bool shouldPlayReward, int skin);
    engine::Async<> AfterVideoReward();
    engine::Async<> CloseLater();
    void CentreClaimButton();
    void ShowRewardView();
    glm::vec3 ElementPoint(int index) const;

    int ticket_ = 0; // the pending reward this copy grants; 0 for none (display only)
    bool closing_ = false;
};

} // namespace brellow
