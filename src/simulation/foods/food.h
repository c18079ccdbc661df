#pragma once
// The items of the hotel floor as objects. A Food is carried or handed over (what a hand holds, what
// cooks on a plate, the payment items over a paying guest); a HotelProduct is an item's picture shown
// as a prop (a room's order, the request over the head of a line, the item in a bubble). Both are
// described by one definition: the item id, the ingredients that make up its value, and its kind.
#include "engine/core/object.h"

#include <vector>

namespace brellow {

enum class FoodType : int { None = 0, Food = 1, Drink = 2 };

struct FoodBaseScriptableObject {
    int foodId = 0;                 // the item id everywhere on the floor
    std::vector<int> ingredientIds; // each counts once per entry; a merged item's id is their sum
    FoodType type = FoodType::None;
    RECORD(FoodBaseScriptableObject, foodId, ingredientIds, type)
};

// --- values, read at the moment of the call (an upgrade finished in between changes the answer)

// The coins one ingredient brings at its current upgrade level: its `golds` at that level.
int IngredientGold(int ingredientId);
// The coins an item of these ingredients brings: the sum of their golds, each doubled under Coin x2.
int ItemValue(const std::vector<int>& ingredientIds);
// The sum of `ids` when it is one of `knownIds`, else -1.
int MergedItemId(const std::vector<int>& ids, const std::vector<int>& knownIds);

// Places a prop so that the picture on its first child is centred on `anchor`, whatever the picture's
// pivot (a request over a room, the item in a bubble).
void CentrePictureOn(engine::Object& prop, glm::vec3 anchor);

// What a Food and a HotelProduct share: the definition and the value rules.
class FoodItem : public engine::Component {
    COMPONENT(FoodItem, engine::Component)
public:
    FoodBaseScriptableObject foodBase;
    FIELDS(foodBase)

    int FoodId() const { return foodBase.foodId; }
    const std::vector<int>& IngredientIds() const { return foodBase.ingredientIds; }
    int GetFoodValue() const { return ItemValue(foodBase.ingredientIds); }
    static int GetIngredientValue(int id) { return IngredientGold(id); }
    static int BoostMultiplier();
};

class Food : public FoodItem {
    COMPONENT(Food, FoodItem)
public:
    // On a template: a new copy under `parent`, at its origin, scale 1, the template's rotation kept.
    Food* Spawn(engine::Object* parent) const;
    // Back to the food factory at once: under its object, in its pool, inactive.
    void DisposeFood();
    // The item these ingredients plus `id` make, spawned in this one's place (which is disposed), or
    // nullptr when there is none.
    Food* MergeFood(int id);
};

// Its object carries an Animator with "Appear" and "Disappear", placed before this component so that
// it is awake when "Appear" plays, and a sprite on its first child that callers measure to place it.
class HotelProduct : public FoodItem {
    COMPONENT(HotelProduct, FoodItem)
public:
    static constexpr double DISAPPEAR_TIME = 0.2; // game seconds

    HotelProduct* Spawn(engine::Object* parent) const;
    // Plays "Disappear", then goes back to the product factory; nothing while hidden or going already.
    void DisposeFood();

    // Plays "Appear" each time it is shown, new or reused.
    void OnEnable() override;

private:
    engine::Routine Dispose();
    bool disposing_ = false;
};

} // namespace brellow

ENUM_NAMES(brellow::FoodType, None, Food, Drink)
