/*
 * Fills the preview slots from a pack when the object is enabled, then hides the object after a
 * wait. The pack is found through the function that RewardBoxPacks holds, which an event assigns,
 * and RewardBoxSlots cuts its contents down to the number of slots. Hiding the object is what lets
 * the next showing run OnEnable afresh.
 */
#include "screens/common/reward/reward_box_element.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "foundation/tables/boost_type.h"

namespace brellow {

std::function<const Pack*(int)>& RewardBoxPacks() {
    static std::function<const Pack*(int)> packs;
    return packs;
}

std::vector<ShownReward> RewardBoxSlots(const Pack& pack, size_t slots) {
    constexpr int kBoostUnit = 1000000;
    std::vector<ShownReward> out;
    auto add = [&](int index, long long amount) {
        if (out.size() < slots)
            out.push_back({index, amount});
    };
    if (pack.gem > 0)
        add(RewardIndex::Gem, pack.gem);
    if (pack.coin > 0)
        add(RewardIndex::Coin, pack.coin);
    if (pack.unlimitedHeartTime > 0)
        add(RewardIndex::UnlimitedHeart, pack.unlimitedHeartTime);
    // The amount isn't tested, so a boost with 0 still takes a slot. The index is the id's whole
    // millions: 3000000 gives 3.
    for (size_t j = 0; j < pack.items.size() && j < pack.amounts.size(); ++j)
        if (IsBoostId(pack.items[j]))
            add(pack.items[j] / kBoostUnit, pack.amounts[j]);
    return out;
}

void RewardBoxElement::OnEnable() {
    // With no function assigned, or no pack for this id, the list is empty and the loop hides the
    // slots.
    const Pack* pack = RewardBoxPacks() ? RewardBoxPacks()(packId) : nullptr;
    const auto slots = pack ? RewardBoxSlots(*pack, elements.size()) : std::vector<ShownReward>{};
    for (size_t i = 0; i < elements.size(); ++i) {
        engine::Object* slot = elements[i].Get();
        if (!slot)
            continue;
        slot->SetActive(i < slots.size());
        if (i >= slots.size())
            continue;
        const ShownReward& reward = slots[i];
        if (auto* icon = slot->Child("Icon"))
            if (auto* image = icon->GetComponent<engine::ui::Image>();
                image && reward.index < static_cast<int>(itemIcons.size()))
                image->sprite = itemIcons[reward.index];
        if (auto* amount = slot->Child("Amount"))
            if (auto* label = amount->GetComponent<engine::ui::Label>())
                label->SetText(RewardAmountText(reward));
    }
    StartAsync(HideLater());
}

engine::Async<> RewardBoxElement::HideLater() {
    co_await engine::RealSeconds(SHOW_SECONDS);
    GetObject().SetActive(false);
}

} // namespace brellow
