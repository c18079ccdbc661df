#pragma once
// A bundle the player gets: gems, coins, unlimited-heart time, boosts and premium-skin flags, with
// the id, price, name, sale tag and lifetime of packs that are sold.
#include "engine/core/reflect.h"

#include <string>
#include <vector>

namespace brellow {

struct Pack {
    std::string id; // store product id, or a reward id such as "daily_mission"
    float price = 0;
    std::string name;
    float tagSale = 0;  // percent off
    float lifeTime = 0; // seconds on sale from the first showing
    int gem = 0;
    int coin = 0;
    int unlimitedHeartTime = 0; // seconds
    bool skin1 = false;
    bool skin2 = false;
    std::vector<int> items;   // boost ids
    std::vector<int> amounts; // one per entry of `items`
    RECORD(Pack, id, price, name, tagSale, lifeTime, gem, coin, unlimitedHeartTime, skin1, skin2, items,
           amounts)
};

struct Packs {
    std::vector<Pack> packs;
    RECORD(Packs, packs)

    // First pack with exactly this id, or nullptr.
    const Pack* GetPackById(std::string_view packId) const;
    float GetPackPrice(std::string_view packId) const;
    float GetPackLifeTime(std::string_view packId) const;
};

// A sold pack's name in the current language: the text of "pack_<last part of its id>" ("pack_gems1"),
// else the table's own name.
std::string PackTextKey(const Pack& pack);
std::string PackName(const Pack& pack);

// What a pack table can't hand out ("" when fine): items that aren't boosts, amounts that don't
// match them, negative amounts.
std::string CheckPacks(const Packs& packs);

} // namespace brellow
