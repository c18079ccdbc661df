#pragma once
// The full gift box, the state "FullGiftBoxState" of the lobby's sub-screens: the popup chain opens it
// when the player comes back with a box's levels done. It names the hotel and the box ("State 2 of 5"),
// fills the box's bar, and two seconds later hands the box's contents to the reward panel; the panel's
// collect closes it, counts the box as opened and removes the queue's holder so that the chain goes on.
//
// Once the box has been marked as shown its reward is never lost: should the popup be left before the
// reward panel came (another screen took the machine, a level started, the scene went, the app quit),
// the box is granted at once, without a panel over what came next.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/gift_box_data.h"
#include "foundation/tables/pack.h"
#include "liveops/gifts/gift_rules.h"
#include "screens/common/popup/popup_animation.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brellow {

class PanelFullGiftBox : public engine::Component {
    COMPONENT(PanelFullGiftBox, engine::Component)
public:
    static constexpr float REWARD_DELAY = 2;     // game seconds from SetPanel to the reward panel
    static constexpr float BAR_FILL_TIME = 0.9f; // real seconds the bar takes to fill
    static constexpr int REWARD_SKIN = 2;
    static constexpr const char* STATE = "FullGiftBoxState";
    static constexpr float RAYS_TURN = 14; // real seconds a turn of the rays takes

    engine::Ref<engine::ui::Label> txtTitle, txtState, txtValueGiftBar;
    engine::Ref<engine::ui::Image> imgValueGiftBar;
    engine::Ref<engine::ui::Image> imgItemHotel;
    std::vector<std::string> spriteItemHotel;      // by hotel id - 1
    engine::Ref<engine::Object> rewardPanelPrefab; // none: the game's reward panel
    engine::Ref<PopupAnimation> anim;
    engine::Ref<engine::Object> giftBox; // wiggles while the bar fills
    engine::Ref<engine::Object> rays;    // turn slowly behind the box
    FIELDS(txtTitle, txtState, txtValueGiftBar, imgValueGiftBar, imgItemHotel, spriteItemHotel,
           rewardPanelPrefab, anim, giftBox, rays)

    // The queue's holder that opened the popup, or none.
    engine::Ref<engine::Object> popupHolder;
    int latestestPassHotel = 0;
    int indexBox = 0;

    // Shows the box `indexBoxInMap` of `giftBoxHotel` and starts the wait for its reward.
    void SetPanel(const GiftBoxModel& giftBox, int indexBoxInMap, const GiftBoxHotel& giftBoxHotel);

    // The gift box step of the lobby's popup chain: the box due on this visit to the hotel `worldIndex`
    // (none when no box fills at the levels done, or it was shown before).
    static std::optional<GiftBoxPick> BoxDue(int worldIndex);
    // Makes a queued holder that opens the named lobby screen when its turn comes and hands it over
    // (the lobby's SpawnHolder); none when it can't.
    using HolderSpawner = std::function<engine::Object*(
        const std::string& screen, std::function<void(engine::Object& screen, engine::Object& holder)> give)>;
    // The step itself: queues a holder for the box due, if any, that opens it through Open.
    static void SpawnFullGiftBox(int worldIndex, const HolderSpawner& spawnHolder);
    // When the holder's turn comes: marks box `index` of `hotel` as shown and shows it on `screen`
    // (the entered "FullGiftBoxState"), which removes `holder` when it closes. False (logged, and the
    // holder removed) when the screen or the box is not there.
    static bool Open(engine::Object& screen, engine::Object& holder, int hotel, int index);

    // Whether the box's reward has still to be handed to the reward panel.
    bool rewardDue() const { return rewardDue_; }

    void OnDisable() override;
    void OnApplicationQuit() override;

private:
    engine::Routine ShowReward();
    void SpawnReward();
    void GrantNow();
    void FillBar();

    Pack pack_;
    bool rewardDue_ = false;
};

} // namespace brellow
