#pragma once
// The level start panel: the lobby sub-screen "PlayPanelState". It shows the next level before a
// heart is spent on it: the difficulty ribbon, the level number, the objective and its target, the
// level's conditions, the hotel's gift-box progress, the boosts to take along and the outfit the
// staff will wear. Play takes one heart (none while unlimited-heart time runs) and starts the level;
// with no heart left it opens the energy refill screen instead and spends nothing.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "foundation/tables/gift_box_data.h"

#include <string>
#include <vector>

namespace brellow {

class SkinController;
class ButtonEffect;
struct LevelData;

// The Play button's state that the outfit selector sets: the outfit shown can't be had yet, can be
// had but isn't owned, or is owned and worn.
enum class StateSkin : int { Lock = 0, Unlock = 1, User = 2 };

// The gift-box bar for level `level` of a hotel whose boxes are `boxes`.
struct GiftBar {
    std::string value; // "4/5"
    float fill = 0;
    std::string stage;  // "State 1 of 2"
    bool found = false; // a box still ahead: its picture is shown
};
GiftBar GiftBarFor(int level, const std::vector<GiftBoxModel>& boxes);

// A gift reward's amount as its slot shows it: "x60m" for unlimited-heart seconds, else "x5".
std::string GiftRewardText(const GiftBoxBonus& bonus);

class PlayPanelState : public engine::Component {
    COMPONENT(PlayPanelState, engine::Component)
public:
    static constexpr float APPEAR = 0.3f, DISAPPEAR = 0.2f; // real seconds
    static constexpr double CLOSE_WAIT = 0.25;              // real seconds from close to the empty state

    engine::Ref<engine::ui::Label> objectiveText, levelText, difficultyText;
    std::vector<engine::Ref<engine::Object>> conditions; // by condition id
    engine::Ref<engine::ui::Image> objectiveIcon, titleBanner;
    std::vector<std::string> objectiveSprites, titleBanners;
    std::string openClip, closeClip;
    engine::Ref<SkinController> skinController;
    engine::Ref<engine::Object> btnPlay;
    engine::Ref<engine::Object> popupInfoGoald, popupInfoBooster, popupInfoGift, popupInfoGiftClose;
    engine::Ref<engine::Object> tipGetSkin;
    engine::Ref<engine::ui::Image> imgValueGiftBar;
    engine::Ref<engine::ui::Label> txtValueGiftBar, txtStateGift;
    engine::Ref<engine::ui::Image> imgItemHotel, imgItemBoxGift;
    std::vector<std::string> spriteItemHotel, spriteItemBox;
    std::vector<engine::Ref<engine::ui::Image>> imageItemsBonus;
    std::vector<engine::Ref<engine::ui::Label>> textAmountItemsBonus;
    engine::Ref<engine::Object> window;   // what springs in and out
    engine::Ref<engine::Object> backdrop; // the dimmed screen behind it
    FIELDS(objectiveText, levelText, difficultyText, conditions, objectiveIcon, titleBanner, objectiveSprites,
           titleBanners, openClip, closeClip, skinController, btnPlay, popupInfoGoald, popupInfoBooster,
           popupInfoGift, popupInfoGiftClose, tipGetSkin, imgValueGiftBar, txtValueGiftBar, txtStateGift,
           imgItemHotel, imgItemBoxGift, spriteItemHotel, spriteItemBox, imageItemsBonus,
           textAmountItemsBonus, window, backdrop)

    LevelData* curLevel = nullptr;

    void OnClickPlay();
    void OnClickClose();
    void OnClickUpgrade();
    void OnClickObjective();
    void OnClickCondition(int conditionId);
    void btnInfoGoals_Onclick();
    void btnInfoBooster_Onclick();
    void btnInfoGift_Onclick();
    void closeGift();
    void CloseTip_Onclick();
    OPERATIONS(OnClickPlay, OnClickClose, OnClickUpgrade, OnClickObjective, OnClickCondition,
               btnInfoGoals_Onclick, btnInfoBooster_Onclick, btnInfoGift_Onclick, closeGift, CloseTip_Onclick)

    void SetPlayInSkin(StateSkin stateSkin);
    void ShowTipGetSkin();
    void SetStateGiftBar(const LevelData& level);

    void OnEnable() override;
    void OnDisable() override;

private:
    void Appear();
    void Disappear();
    engine::ui::StateMachine* Machine() const;
    engine::Routine PlayRoutine();
    engine::Async<> CloseRoutine();
    float backdropAlpha_ = -1;
    bool leaving_ = false; // Play or close was tapped: the panel is on its way out
};

} // namespace brellow

ENUM_NAMES(brellow::StateSkin, Lock, Unlock, User)

// The panel holds its outfit selector; the selector's header needs the panel's in turn.
#include "screens/level/skin_controller.h"
