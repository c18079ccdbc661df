#pragma once
// The HUD of the level in play: the main state machine's "PlayState". It shows the time left, the
// guests still to come, the objective's progress as a number, a bar and a clock, the level's
// conditions, the pause button, the assistant's hand slots and the two in-level boost buttons (the
// Magic Hat finishes every station's work and cleans every dirty room; the Yummy Candy gives every
// waiting guest fresh patience). Its first activation for a level starts the level loop; a return
// from the pause screen finds the loop running and only redraws.
//
// Two small buttons belong to it: BoostInGameScript, the count and tap of one in-level boost button,
// and BoostScript, the toggle that picks a boost for the level on the start panel and the pause
// screen.
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "foundation/bus/message.h"
#include "foundation/tables/boost_type.h"

#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace brellow {

struct LevelData;
class BoostInGameScript;

// The time left as the HUD shows it: whole minutes, a colon and two-digit seconds ("1:05", "10:00"),
// truncated, never below "0:00".
std::string FormatRemainTime(float seconds);

// The boost count on a button: "+" when none is owned, "99+" above 100, else the number.
std::string BoostCountText(int count);

// What the level's screens cannot reach themselves; a later feature or app/ fills it. Empty: nothing.
struct LevelScreenServices {
    // Opens the boost purchase popup for `type`; `onClose` (may be empty) runs when it closes.
    std::function<void(BoostType type, std::function<void()> onClose)> buyBoost;
    // The start panel opened the upgrade screen: closing it should come back to the panel.
    std::function<void()> upgradeOpenedFromStartPanel;
};
LevelScreenServices& LevelScreens();
void ResetLevelScreenServices();

class PlayState : public engine::Component, public IMessageHandle {
    COMPONENT(PlayState, engine::Component)
public:
    static constexpr int ENERGY_BUFF_FROM = 14; // passed levels from which the buff bar shows
    static constexpr float PROP_LIFE = 0.55f;   // game seconds a boost's pop-up icon lives
    static constexpr float PROP_RISE = 0.75f;   // game seconds of its rise
    static constexpr float CANDY_MIN_WAIT = 0.1f;

    engine::Ref<engine::ui::RectTransform> mask; // the objective bar's fill; its width is the progress
    float originMaskWidth = 0, originMaskHeight = 0;
    engine::Ref<engine::Object> progressFull;     // shown once the objective is reached
    engine::Ref<engine::Object> energyBuffCanvas; // template of the energy buff bar
    engine::Ref<engine::ui::Image> objectiveIcon;
    std::vector<std::string> objectiveSprites; // by objective id
    engine::Ref<engine::ui::Label> objective, objectiveProgress;
    engine::Ref<engine::Object> clockHand;
    engine::Ref<engine::ui::Image> clockForeground;
    std::vector<engine::Ref<engine::Object>> conditions; // by condition id
    engine::Ref<engine::ui::Label> timeCountDown, customerCountDown;
    std::string objtiveCompletedClip, useItemClip;
    engine::Ref<engine::Object> candyProp, hatProp; // world templates of the pop-up icons
    engine::Ref<engine::Object> pauseBtn, handSlots;
    engine::Ref<BoostInGameScript> hatIcon, candyIcon;
    FIELDS(mask, originMaskWidth, originMaskHeight, progressFull, energyBuffCanvas, objectiveIcon,
           objectiveSprites, objective, objectiveProgress, clockHand, clockForeground, conditions,
           timeCountDown, customerCountDown, objtiveCompletedClip, useItemClip, candyProp, hatProp, pauseBtn,
           handSlots, hatIcon, candyIcon)

    bool isPlaying = false; // from the level loop's start until the HUD is left other than by pausing
    bool isPause = false;

    engine::Object* PauseBtn() const { return pauseBtn.Get(); }
    engine::Object* targetIcon() const;

    void OnClickPause();
    // Fire the boost's effect when more than `requireAmount` are owned (-1: always, as a gift).
    void OnClickMagicBtn(int requireAmount);
    void OnClickCandyBtn(int requireAmount);
    OPERATIONS(OnClickPause, OnClickMagicBtn, OnClickCandyBtn)

    // A boost's pop-up icon over what it touched: rises, grows and fades, gone after 0.55 s.
    void SpawnItemProp(const engine::Ref<engine::Object>& prop, glm::vec3 position);
    // Redraws the texts, the bar and the clock now.
    void Refresh();

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;

private:
    void HudStart();
    void PlaySound(const std::string& clip) const;
    double timeStamp_ = 0;
    bool started_ = false;
    // The first frame after a start refreshes even at time scale 0 (a tutorial's greeting holds the
    // level still): the clock and the goal show from the start, not the template's zeros.
    bool refreshDue_ = false;
};

// One in-level boost button: its count, and its tap (use one, or open the purchase popup).
class BoostInGameScript : public engine::Component, public IMessageHandle {
    COMPONENT(BoostInGameScript, engine::Component)
public:
    BoostType type = BoostType::Magic;
    std::string audioClip;
    engine::Ref<engine::ui::Label> count;
    engine::Ref<engine::Object> buyBoostPanelPrefab;
    float size = 30; // the count's font size
    FIELDS(type, audioClip, count, buyBoostPanelPrefab, size)

    // The button shows exactly when its boost is unlocked.
    void InitButton();
    void ShowBoostQuantity();
    void OnClick();
    OPERATIONS(InitButton, OnClick)

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;
};

// The level part of a boost's unlock ("1_4": "4"), as a locked boost names the level that opens it.
std::string BoostUnlockLevelText(const std::string& unlock);

// A toggle that picks a boost for the coming level (start panel) or while paused (pause screen).
class BoostScript : public engine::Component, public IMessageHandle {
    COMPONENT(BoostScript, engine::Component)
public:
    BoostType type = BoostType::MoveSpeed;
    engine::Ref<engine::Object> effect; // shown while picked
    std::string boostDisableSprite, boostSelectSprite, boostDefaultSprite;
    engine::Ref<engine::ui::Image> image;
    engine::Ref<engine::ui::Button> button;
    engine::Ref<engine::Object> content;    // the toggle's picture: shown only when unlocked
    engine::Ref<engine::Object> boostState; // the pause screen it sits on; none on the start panel
    engine::Ref<engine::ui::Label> txtAmount, unlockText;
    engine::Ref<engine::Object> tickItem, amountItem;
    engine::Ref<engine::Object> buyBoostPanelPrefab;
    std::string clickClip;
    FIELDS(type, effect, boostDisableSprite, boostSelectSprite, boostDefaultSprite, image, button, content,
           boostState, txtAmount, unlockText, tickItem, amountItem, buyBoostPanelPrefab, clickClip)

    bool isLocked = false; // already picked when the toggle showed

    void SetDisplayState();
    void OnClick();
    OPERATIONS(OnClick)

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    bool Unlocked() const;
    bool wasSelected_ = false;
};

} // namespace brellow
