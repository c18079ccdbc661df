#pragma once
// The buttons of the lobby tutorials' overlays. Each overlay shows a lit copy of a real button; its
// tap presses the real lobby, map, shop, wheel or reward control, so the tutorial and the screen stay
// in step. A button can also fly a small prop from the overlay to the feature's icon in the lobby,
// once, with a click effect where it lands.
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "screens/lobby/lobby_state.h"

namespace brellow {

class TutorialClickButton : public engine::Component {
    COMPONENT(TutorialClickButton, engine::Component)
public:
    static constexpr double SWIPE_WAIT = 0.8, SWIPE_POLL = 0.1; // real seconds
    static constexpr float FLY_SECONDS = 1;                     // real seconds of the prop's flight
    static constexpr double CLICK_LIFE = 2;                     // real seconds of the click effect

    engine::Ref<engine::Object> _prop;
    engine::Ref<engine::Object> clickParticle;
    FeatureType featureType = FeatureType::Mission;
    engine::Ref<engine::Object> spawnPosTransform;
    bool hasClicked = false;
    FIELDS(_prop, clickParticle, featureType, spawnPosTransform, hasClicked)

    void OnReturnMain();
    void OnClickMission();
    void OnClickMarket();
    void OnClickMap();
    void SwipeMap(int leftToRight);
    void OnClickClaimGoldWorldMap();
    void OnClickShop();
    void OnClickLuckyWheel();
    void OnClickSpinWheel();
    void OnClaimReward();
    void SpawnPropAndMove();
    OPERATIONS(OnReturnMain, OnClickMission, OnClickMarket, OnClickMap, SwipeMap, OnClickClaimGoldWorldMap,
               OnClickShop, OnClickLuckyWheel, OnClickSpinWheel, OnClaimReward, SpawnPropAndMove)

    // Where the prop flies for `type`: the lobby's icon of the feature (the gem icon of the top bar for
    // the wheel), or nullptr.
    static engine::Object* TargetOf(FeatureType type);

private:
    engine::Async<> Swiping(bool leftToRight);
    engine::Async<> ClickEffect(engine::Ref<engine::Object> effect);
};

// Closes every lobby sub-screen when shown. A lobby tour starts as Play opens the level start panel,
// which hides the lobby's bars: its first step clears the panel away, so the lit copy sits over the
// real button it points at.
class TutorialShowLobby : public engine::Component {
    COMPONENT(TutorialShowLobby, engine::Component)
public:
    void OnEnable() override;
};

// Destroys its object when shown (the end of a one-shot tutorial copy, its steps done).
class DestroyTutorialCopy : public engine::Component {
    COMPONENT(DestroyTutorialCopy, engine::Component)
public:
    engine::Ref<engine::Object> copy; // what goes: the copy's root
    FIELDS(copy)
    void OnEnable() override;
};

} // namespace brellow
