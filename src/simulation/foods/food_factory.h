#pragma once
// The two factories of the floor's items: each holds the templates of its hotel, hands out objects by
// item id (a returned one first, else a new copy), takes them back into a pool and answers what an id
// is worth. Nothing is destroyed: returned objects wait, inactive under the factory, for a later level.
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"
#include "simulation/foods/food.h"

#include <algorithm>

namespace brellow {

template <class Factory, class Item>
class ItemFactory : public engine::SingleInstance<Factory> {
    COMPONENT(ItemFactory, engine::SingleInstance<Factory>)
public:
    // Templates of the hotel's items: inactive objects in the scene (for example under a hidden child).
    std::vector<engine::Ref<Item>> foodPrefabs;
    FIELDS(foodPrefabs)

    std::vector<int> foodIds;                 // the templates' ids, each once, in template order
    std::vector<engine::Ref<Item>> foodsPool; // returned items, in the order they came back

    void Awake() override {
        this->ReplaceInstance();
        foodsPool.clear();
        foodIds.clear();
        for (auto& t : foodPrefabs)
            if (t && std::find(foodIds.begin(), foodIds.end(), t->FoodId()) == foodIds.end())
                foodIds.push_back(t->FoodId());
    }
    void OnDestroy() override { this->ClearInstance(); }

    // The sum of `ids` when a template has that id, else -1.
    int GetMergeFoodId(const std::vector<int>& ids) const { return MergedItemId(ids, foodIds); }

    // Puts a returned item into the pool, under the factory, inactive; once only.
    void Return(Item& item) {
        item.GetObject().SetParent(&this->GetObject());
        if (std::find(foodsPool.begin(), foodsPool.end(), &item) == foodsPool.end())
            foodsPool.emplace_back(&item);
        item.GetObject().SetActive(false);
    }

protected:
    // A pooled item of `id` (taken out of the pool), else a new copy of the last template with it.
    Item* Take(int id, engine::Object* parent, bool resetScale) {
        std::erase_if(foodsPool, [](const engine::Ref<Item>& r) { return !r; });
        for (auto it = foodsPool.begin(); it != foodsPool.end(); ++it) {
            Item* item = it->Get();
            if (item->FoodId() != id)
                continue;
            foodsPool.erase(it);
            auto& o = item->GetObject();
            o.SetParent(parent);
            o.transform.localPosition = {0, 0, 0};
            o.transform.localRotation = -AncestorRotation(parent);
            if (resetScale)
                o.transform.localScale = {1, 1, 1};
            o.SetActive(true);
            return item;
        }
        const Item* last = nullptr;
        for (auto& t : foodPrefabs)
            if (t && t->FoodId() == id)
                last = t.Get();
        return last ? last->Spawn(parent) : nullptr;
    }
    // The first template with `id`, which answers every question about it.
    const Item* Definition(int id) const {
        for (auto& t : foodPrefabs)
            if (t && t->FoodId() == id)
                return t.Get();
        return nullptr;
    }
    static float AncestorRotation(const engine::Object* o) {
        float degrees = 0;
        for (; o; o = o->parent())
            degrees += o->transform.localRotation;
        return degrees;
    }
};

class FoodFactory;
using FoodFactoryBase = ItemFactory<FoodFactory, Food>;

class FoodFactory : public FoodFactoryBase {
    COMPONENT(FoodFactory, FoodFactoryBase)
public:
    // Under `parent` at its origin, upright, scale 1; nullptr when no template has the id.
    Food* SpawnFoodById(int id, engine::Object* parent) { return Take(id, parent, true); }
    void DisposeFood(Food& food) { Return(food); }
    FoodType GetFoodType(int id) const;
    int GetFoodValue(int id) const;
};

class ProductFactory;
using ProductFactoryBase = ItemFactory<ProductFactory, HotelProduct>;

class ProductFactory : public ProductFactoryBase {
    COMPONENT(ProductFactory, ProductFactoryBase)
public:
    // Under `parent` at its origin, upright; a reused product keeps its scale.
    HotelProduct* SpawnFoodById(int id, engine::Object* parent) { return Take(id, parent, false); }
    void DisposeFood(HotelProduct& product) { Return(product); }
    int GetFoodReward(int id) const;
};

} // namespace brellow
