/*
 * Looks up packs by id, finds the name to show for them and checks a pack table before it is used.
 * The price and lifetime lookups go through GetPackById, and PackName builds its text key with
 * PackTextKey.
 */
#include "foundation/tables/pack.h"

#include "engine/text/localization.h"
#include "foundation/tables/boost_type.h"

#include <fmt/format.h>

namespace brellow {

std::string PackTextKey(const Pack& pack) {
    const size_t dot = pack.id.rfind('.');
    // An id without a dot is used whole: "daily_mission" gives "pack_daily_mission".
    return "pack_" + (dot == std::string::npos ? pack.id : pack.id.substr(dot + 1));
}

std::string PackName(const Pack& pack) {
    auto* words = engine::Localization::Current();
    const std::string key = PackTextKey(pack);
    if (!words)
        return pack.name;
    if (words->Has(key) || words->HasIn("English", key))
        return words->Get(key);
    // Reached when neither the current language nor English has the text, so the table's name is
    // the last resort.
    return words->Get(key, pack.name);
}

const Pack* Packs::GetPackById(std::string_view packId) const {
    for (const auto& p : packs)
        if (p.id == packId)
            return &p;
    return nullptr;
}

float Packs::GetPackPrice(std::string_view packId) const {
    const Pack* p = GetPackById(packId);
    // An unknown id reads as 0, the same as a pack whose price is 0.
    return p ? p->price : 0;
}

float Packs::GetPackLifeTime(std::string_view packId) const {
    const Pack* p = GetPackById(packId);
    return p ? p->lifeTime : 0;
}

std::string CheckPacks(const Packs& packs) {
    for (size_t i = 0; i < packs.packs.size(); ++i) {
        const Pack& p = packs.packs[i];
        const std::string who = fmt::format("pack {} (\"{}\")", i, p.id);
        // Items and amounts are paired by index, so a length mismatch would leave an item without
        // its amount.
        if (p.items.size() != p.amounts.size())
            return who + ": items and amounts differ in length";
        for (int id : p.items)
            if (!IsBoostId(id))
                return fmt::format("{}: item {} is not a boost", who, id);
        for (int a : p.amounts)
            if (a < 0)
                return who + ": a negative amount";
        if (p.gem < 0 || p.coin < 0 || p.unlimitedHeartTime < 0 || p.price < 0 || p.lifeTime < 0)
            return who + ": a negative amount";
    }
    return {};
}

} // namespace brellow
