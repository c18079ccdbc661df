#pragma once
// Two small lobby panels about what level progress opens.
//
// LockFeaturePanel, the state "LockFeatureState" of the lobby's sub-screens, answers a press on a
// feature the player has not reached yet: it names the feature, says which level opens it, and goes
// straight to the level start panel.
//
// UnlockFeaturePanel celebrates what the level just won has opened: hotel items that can now be
// upgraded, or a new booster. Its continue button flies each picture to the lobby button where the
// player will find it, then the panel goes. The lobby holds it as an inactive template and calls
// Spawn on it.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/boost_type.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/lobby_state.h"

#include <functional>
#include <string>
#include <vector>

namespace brellow {

struct LevelData;

class LockFeaturePanel : public engine::Component {
    COMPONENT(LockFeaturePanel, engine::Component)
public:
    static constexpr double CLOSE_DELAY = 0.25;

    std::vector<std::string> featureSprites; // by FeatureType value
    engine::Ref<engine::ui::Image> unlockImage;
    engine::Ref<engine::ui::Label> title, description;
    FeatureType indexHint = FeatureType::Mission;
    engine::Ref<engine::Object> buttonGotoUnlock;
    std::vector<std::string> featureName = {"daily_mission", "market", "map"};
    engine::Ref<PopupAnimation> motion;
    FIELDS(featureSprites, unlockImage, title, description, indexHint, buttonGotoUnlock, featureName, motion)

    void Init(FeatureType featureType);
    // Hotel 1's level whose pass opens the feature: 23 missions, 26 market, 13 map, 1 otherwise.
    static LevelData* GetFeatureUnlockLevel(FeatureType featureType);
    void OnClickGo();
    void OnClickClose();
    OPERATIONS(OnClickGo, OnClickClose)

    void OnEnable() override { closing_ = false; }

private:
    engine::Async<> CloseTo(std::string state);
    bool closing_ = false;
};

class UnlockFeatureItem : public engine::Component {
    COMPONENT(UnlockFeatureItem, engine::Component)
public:
    engine::Ref<engine::ui::Image> itemImage;
    engine::Ref<engine::ui::Label> itemName;
    engine::Ref<engine::Object> effect;
    FIELDS(itemImage, itemName, effect)
};

class UnlockFeaturePanel : public engine::Component {
    COMPONENT(UnlockFeaturePanel, engine::Component)
public:
    static constexpr double EFFECT_DELAY = 0.35; // real seconds before the items' glow shows
    static constexpr float FLIGHT = 1.0f;        // seconds of a picture's flight
    static constexpr float FLIGHT_STAGGER = 0.25f;
    static constexpr float CLICK_LIFE = 1.0f;
    static constexpr int CLOSE_PER_ITEM_MS = 250, CLOSE_BASE_MS = 750, DESTROY_MS = 100;

    std::string defaultSprite;
    std::vector<std::string> hotelItems;       // the upgrade list templates, searched for pictures
    engine::Ref<engine::Object> prop;          // the flying picture
    engine::Ref<engine::Object> click;         // the burst where it lands
    engine::Ref<engine::Object> itemPositions; // child k: the layout for k + 1 items
    engine::Ref<engine::ui::Label> title, unlockDescription;
    engine::Ref<PopupAnimation> animator;
    FIELDS(defaultSprite, hotelItems, prop, click, itemPositions, title, unlockDescription, animator)

    std::function<void()> onClose;
    engine::Ref<engine::Object> target; // where the pictures fly
    std::vector<std::string> itemSprites;
    bool hasClick = false;
    std::vector<engine::Ref<UnlockFeatureItem>> items;

    // On the template: a copy beside it, set up for these items or this booster.
    UnlockFeaturePanel* Spawn(const std::vector<int>& itemIds, engine::Object& flyTo);
    UnlockFeaturePanel* Spawn(BoostType boostType, engine::Object& flyTo);
    void Init(const std::vector<int>& itemIds, engine::Object& flyTo);
    void Init(BoostType boostType, engine::Object& flyTo);
    // An upgrade row shows the item.
    bool Upgradable(int itemId) const;
    std::string GetItemSprite(int id) const;
    void OnClickContinue();
    OPERATIONS(OnClickContinue)

    void Start() override;

private:
    UnlockFeaturePanel* Copy();
    void ShowLayout(size_t count);
    engine::Routine ShowEffects();
    engine::Async<> Leave(int count);
    void Fly(size_t index);
};

} // namespace brellow
