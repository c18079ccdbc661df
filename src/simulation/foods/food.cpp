/*
 * Works out what items are worth and moves their objects between the floor and the factories'
 * pools. Values come from the hotel tables at the saved upgrade level, one ingredient at a time;
 * an ingredient or level the tables lack is logged and brings 0 coins. A Food goes back to its
 * factory within the call, while a HotelProduct first plays its disappearing animation in a
 * routine. Without a factory, either object is destroyed instead.
 */
#include "simulation/foods/food.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "simulation/foods/food_factory.h"
#include "simulation/level/level_boosts.h"

#include <algorithm>
#include <numeric>

namespace brellow {

void CentrePictureOn(engine::Object& prop, glm::vec3 anchor) {
    glm::vec3 place = anchor;
    engine::SpriteRenderer* picture = nullptr;
    if (!prop.children().empty())
        picture = prop.children().front()->GetComponentInChildren<engine::SpriteRenderer>(true);
    auto* render = engine::RenderSystem::Current();
    if (picture && render)
        if (const engine::Sprite* s = picture->Resolve(render->sprites())) {
            const float height =
                picture->WorldSize(*s).y * glm::length(glm::vec2(picture->GetObject().World().matrix[1]));
            // The sprite's pivot counts from the top, so it is turned round here. With height 2
            // and pivot.y 1 (the bottom edge) this is 0 and the prop drops by 1, which puts the
            // picture's middle on the anchor.
            const float pivotFromBottom = 1.0f - s->pivot.y;
            place.y -= height / 2 - pivotFromBottom * height;
        }
    prop.SetPosition(place);
}

int IngredientGold(int ingredientId) {
    auto* hotels = HotelDataController::Instance();
    const IngredientData* ingredient = hotels ? hotels->GetIngredientById(ingredientId) : nullptr;
    if (!ingredient) {
        engine::LogErrorF("no ingredient {} in the hotel tables", ingredientId);
        return 0;
    }
    const int level = DataController::Required().GetItemLevel(ingredientId);
    if (level < 1 || level > static_cast<int>(ingredient->golds.size())) {
        engine::LogErrorF("ingredient {} has no coins for level {}", ingredientId, level);
        return 0;
    }
    return ingredient->golds[level - 1];
}

int ItemValue(const std::vector<int>& ingredientIds) {
    const int multiplier = GoldEarnMultiplier();
    int value = 0;
    // With golds of 5 and 8 and a multiplier of 2 this adds 10 and 16, so the item brings 26.
    for (int id : ingredientIds)
        value += IngredientGold(id) * multiplier;
    return value;
}

int MergedItemId(const std::vector<int>& ids, const std::vector<int>& knownIds) {
    const int sum = std::accumulate(ids.begin(), ids.end(), 0);
    return std::find(knownIds.begin(), knownIds.end(), sum) != knownIds.end() ? sum : -1;
}

int FoodItem::BoostMultiplier() {
    return GoldEarnMultiplier();
}

namespace {
// A new copy of `original` under `parent`: at its origin, scale 1, the template's rotation kept.
template <class T>
T* CopyUnder(const T& original, engine::Object* parent) {
    engine::Object* copy =
        engine::Engine::Get().Instantiate(original.GetObject(), parent, [](engine::Object& o) {
            o.transform.localPosition = {0, 0, 0};
            o.transform.localScale = {1, 1, 1};
        });
    if (!copy)
        return nullptr;
    // Templates are kept inactive, so the copy has to be switched on here.
    copy->SetActive(true);
    return copy->GetComponent<T>();
}
} // namespace

// --- Food

Food* Food::Spawn(engine::Object* parent) const {
    return CopyUnder(*this, parent);
}

void Food::DisposeFood() {
    if (auto* factory = FoodFactory::Instance())
        factory->DisposeFood(*this);
    else
        engine::Engine::Get().Destroy(&GetObject());
}

Food* Food::MergeFood(int id) {
    auto* factory = FoodFactory::Instance();
    if (!factory)
        return nullptr;
    std::vector<int> ids = IngredientIds();
    ids.push_back(id);
    const int merged = factory->GetMergeFoodId(ids);
    if (merged == -1)
        return nullptr;
    // The new item is spawned before this one is disposed of, because it needs this one's parent
    // and DisposeFood moves this object under the factory.
    Food* made = factory->SpawnFoodById(merged, GetObject().parent());
    DisposeFood();
    return made;
}

// --- HotelProduct

HotelProduct* HotelProduct::Spawn(engine::Object* parent) const {
    return CopyUnder(*this, parent);
}

void HotelProduct::OnEnable() {
    // A pooled product is shown again through here. Left set from its last disposal, the flag
    // would make DisposeFood ignore the product from then on.
    disposing_ = false;
    if (auto* animator = GetComponent<engine::Animator>())
        animator->Play("Appear", true);
}

void HotelProduct::DisposeFood() {
    if (!GetObject().activeInHierarchy() || disposing_)
        return;
    disposing_ = true;
    StartRoutine(Dispose());
}

engine::Routine HotelProduct::Dispose() {
    if (auto* animator = GetComponent<engine::Animator>())
        animator->Play("Disappear", true);
    co_await engine::GameSeconds(DISAPPEAR_TIME);
    auto* factory = ProductFactory::Instance();
    if (!factory) {
        engine::Engine::Get().Destroy(&GetObject());
        co_return;
    }
    GetObject().SetParent(&factory->GetObject());
    co_await engine::EndOfFrame();
    factory->DisposeFood(*this);
}

// --- factories

FoodType FoodFactory::GetFoodType(int id) const {
    const Food* food = Definition(id);
    return food ? food->foodBase.type : FoodType::None;
}

int FoodFactory::GetFoodValue(int id) const {
    const Food* food = Definition(id);
    return food ? food->GetFoodValue() : 0;
}

int ProductFactory::GetFoodReward(int id) const {
    const HotelProduct* product = Definition(id);
    return product ? product->GetFoodValue() : 0;
}

} // namespace brellow
