/*
 * Fills and runs two lobby panels: one explains a locked feature, the other shows newly opened
 * items or a booster. The first closes through a coroutine that waits and then moves the parent's
 * state machine on. The second works through copies of a template: Spawn clones it, and Init fills
 * its item slots, the sprite list and the flight target that Continue later reads. Continue
 * launches one flight per shown picture and starts a timed exit that calls onClose and destroys
 * the copy. Flying pictures and landing bursts live under the panel's parent, so they do not
 * depend on the panel still existing.
 */
#include "screens/lobby/feature_panels/feature_panels.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "engine/tween/tween.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "screens/common/popup/popup_animation.h"
#include "screens/lobby/upgrades/upgrade_element.h"

#include <algorithm>

namespace brellow {

namespace {
constexpr int MISSION_LEVEL = 23, MARKET_LEVEL = 26, MAP_LEVEL = 13;

// The level of hotel 1 whose pass opens the feature.
int UnlockLevelNumber(FeatureType featureType) {
    switch (featureType) {
    case FeatureType::Mission: return MISSION_LEVEL;
    case FeatureType::Market: return MARKET_LEVEL;
    case FeatureType::Map: return MAP_LEVEL;
    case FeatureType::LuckyWheel: return 1;
    }
    // Reached by a value that matches no case above; it gets the same level as LuckyWheel.
    return 1;
}

// The English text serves twice: as the default handed to the lookup, and as the result when there
// is no current localization.
std::string Words(const std::string& key, const std::string& english) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, english) : english;
}

engine::ui::RectTransform* RectOf(engine::Object& object) {
    return object.GetComponent<engine::ui::RectTransform>();
}

// The centre of a UI node in the units of `space`'s rectangle, from its bottom-left corner.
glm::vec2 CentreIn(engine::Object& node, engine::Object& space) {
    // Both rectangles must be in the same coordinate space for the subtraction to mean anything. A
    // node from (100, 200) to (140, 260) in a space whose corner is (-540, -960) has its centre at
    // (120, 230), giving (660, 1190). A missing rectangle yields the corner itself, (0, 0).
    auto* n = RectOf(node);
    auto* s = RectOf(space);
    if (!n || !s)
        return {0, 0};
    const auto r = n->Rect();
    const auto f = s->Rect();
    return (r.min + r.max) * 0.5f - f.min;
}

// A copy of `prefab` under `space`, its pivot placed at `at` (units from the space's bottom-left).
engine::Object* PlaceIn(const engine::Object& prefab, engine::Object& space, glm::vec2 at) {
    engine::Object* copy = engine::Engine::Get().Instantiate(prefab, &space);
    copy->SetActive(true);
    if (auto* rect = RectOf(*copy)) {
        // Both anchors go to the bottom-left corner because CentreIn measures from there; with
        // other anchors the same numbers would land elsewhere.
        rect->SetAnchors({0, 0}, {0, 0});
        rect->anchoredPosition = at;
    }
    return copy;
}
} // namespace

// --- the lock panel

LevelData* LockFeaturePanel::GetFeatureUnlockLevel(FeatureType featureType) {
    auto* levels = LevelDataController::Instance();
    // Null when the level controller does not exist, so callers must check.
    return levels ? levels->GetLevelData(1, UnlockLevelNumber(featureType)) : nullptr;
}

void LockFeaturePanel::Init(FeatureType featureType) {
    if (auto* go = buttonGotoUnlock.Get())
        go->SetActive(true);
    // The enum value indexes both lists. A value past the end of either one leaves that title or
    // picture as it was.
    const size_t index = static_cast<size_t>(featureType);
    if (auto* t = title.Get(); t && index < featureName.size())
        t->SetText(Words(featureName[index], featureName[index]));
    if (auto* d = description.Get()) {
        const std::string pattern = Words("lock_feature_tut", "Pass level {1} in hotel {0} to open this!");
        // Argument 0 is the hotel, fixed at 1, and argument 1 is the level, so for Market the
        // fallback text reads "Pass level 26 in hotel 1 to open this!".
        d->SetText(engine::FormatText(pattern, {"1", std::to_string(UnlockLevelNumber(featureType))}));
    }
    if (auto* image = unlockImage.Get(); image && index < featureSprites.size())
        image->SetSprite(featureSprites[index]);
}

void LockFeaturePanel::OnClickGo() {
    if (closing_)
        return;
    // Shared with OnClickClose, so the first press of either button wins during the delay.
    // OnEnable clears it when the panel is next shown.
    closing_ = true;
    StartAsync(CloseTo("PlayPanelState"));
}

void LockFeaturePanel::OnClickClose() {
    if (closing_)
        return;
    closing_ = true;
    StartAsync(CloseTo(""));
}

// The state name is taken by value because the coroutine still reads it after the wait, when the
// caller's temporary string is gone.
engine::Async<> LockFeaturePanel::CloseTo(std::string state) {
    if (auto* m = motion.Get())
        m->Disappear();
    co_await engine::RealSeconds(CLOSE_DELAY);
    auto* parent = GetObject().parent();
    auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
    if (!machine)
        co_return;
    // An empty name means a plain close, which enters state 0 of the parent's machine.
    if (state.empty())
        machine->EnterState(0);
    else
        EnterScreenOrClose(*machine, state);
}

// --- the unlock panel

bool UnlockFeaturePanel::Upgradable(int itemId) const {
    return FindUpgradeRow(hotelItems, itemId) != nullptr;
}

std::string UnlockFeaturePanel::GetItemSprite(int id) const {
    const UpgradeElement* row = FindUpgradeRow(hotelItems, id);
    // The row's first sprite stands for the item; without a row or sprites the default picture is
    // used.
    return row && !row->elementSprites.empty() ? row->elementSprites[0] : defaultSprite;
}

UnlockFeaturePanel* UnlockFeaturePanel::Copy() {
    // The copy becomes a sibling of the template, and must be activated because the template is
    // kept inactive.
    engine::Object* copy = engine::Engine::Get().Instantiate(GetObject(), GetObject().parent());
    copy->SetActive(true);
    return copy->GetComponent<UnlockFeaturePanel>();
}

UnlockFeaturePanel* UnlockFeaturePanel::Spawn(const std::vector<int>& itemIds, engine::Object& flyTo) {
    UnlockFeaturePanel* panel = Copy();
    panel->Init(itemIds, flyTo);
    return panel;
}

UnlockFeaturePanel* UnlockFeaturePanel::Spawn(BoostType boostType, engine::Object& flyTo) {
    UnlockFeaturePanel* panel = Copy();
    panel->Init(boostType, flyTo);
    return panel;
}

void UnlockFeaturePanel::ShowLayout(size_t count) {
    items.clear();
    auto* layouts = itemPositions.Get();
    if (!layouts || count == 0)
        return;
    // Child k holds k + 1 slots, so 3 items use child 2. With 5 layouts, 7 items fall back to
    // child 4 and the surplus is logged.
    const size_t shown = std::min(count, layouts->children().size()) - 1;
    if (count > layouts->children().size())
        engine::LogErrorF("{}: {} items, but layouts only up to {}", GetObject().Path(), count,
                          layouts->children().size());
    for (size_t i = 0; i < layouts->children().size(); ++i)
        layouts->children()[i]->SetActive(i == shown);
    std::vector<UnlockFeatureItem*> found;
    layouts->children()[shown]->GetComponentsInChildren<UnlockFeatureItem>(found, true);
    // The order found here pairs slots with ids: Init puts the i-th id into items[i].
    for (auto* item : found)
        items.emplace_back(item);
}

void UnlockFeaturePanel::Init(const std::vector<int>& itemIds, engine::Object& flyTo) {
    if (auto* t = title.Get())
        t->SetText(Words("new_item_unlock", "New item unlocked"));
    ShowLayout(itemIds.size());
    itemSprites.clear();
    auto* hotels = HotelDataController::Instance();
    for (size_t i = 0; i < itemIds.size(); ++i) {
        const std::string sprite = GetItemSprite(itemIds[i]);
        // Recorded before the slot check, so itemSprites can be longer than items when the layout
        // is too small.
        itemSprites.push_back(sprite);
        if (i >= items.size())
            continue;
        auto* item = items[i].Get();
        if (auto* image = item->itemImage.Get())
            image->SetSprite(sprite);
        const ItemData* record = hotels ? hotels->GetItemDataById(itemIds[i]) : nullptr;
        if (auto* name = item->itemName.Get())
            name->SetText(record ? ItemName(*record) : std::string());
    }
    if (auto* d = unlockDescription.Get())
        d->SetText("");
    target = &flyTo;
}

void UnlockFeaturePanel::Init(BoostType boostType, engine::Object& flyTo) {
    if (auto* t = title.Get())
        t->SetText(Words("new_booster_unlock", "New booster unlocked"));
    ShowLayout(1);
    const int id = static_cast<int>(boostType);
    // One id drives the picture, the name and the description key: id 3 looks up "boost_3", and a
    // missing text leaves the description blank.
    itemSprites = {Utils::GetSpriteItem(id)};
    if (!items.empty()) {
        auto* item = items[0].Get();
        if (auto* image = item->itemImage.Get())
            image->SetSprite(itemSprites[0]);
        if (auto* name = item->itemName.Get())
            name->SetText(Utils::GetNameBoost(id));
    }
    if (auto* d = unlockDescription.Get())
        d->SetText(Words("boost_" + std::to_string(id), ""));
    target = &flyTo;
}

void UnlockFeaturePanel::Start() {
    StartRoutine(ShowEffects());
}

engine::Routine UnlockFeaturePanel::ShowEffects() {
    for (auto& item : items)
        if (auto* i = item.Get(); i && i->effect)
            i->effect.Get()->SetActive(false);
    co_await engine::RealSeconds(EFFECT_DELAY);
    // hasClick is tested after the wait, so a Continue press within the first 0.35 s keeps the
    // glow from coming on over a departing picture.
    for (auto& item : items)
        if (auto* i = item.Get(); i && i->effect && !hasClick)
            i->effect.Get()->SetActive(true);
}

void UnlockFeaturePanel::OnClickContinue() {
    if (hasClick)
        return;
    hasClick = true;
    // The shorter list sets the count, so Fly can index both lists. The same count sets how long
    // Leave waits.
    const size_t count = std::min(items.size(), itemSprites.size());
    for (size_t i = 0; i < count; ++i)
        Fly(i);
    if (auto* m = animator.Get())
        m->Disappear();
    StartAsync(Leave(static_cast<int>(count)));
}

void UnlockFeaturePanel::Fly(size_t index) {
    auto* item = items[index].Get();
    if (auto* e = item->effect.Get())
        e->SetActive(false);
    // The picture flies in the parent's space, outside the panel, so the panel's closing motion
    // and destruction do not take it along.
    engine::Object* space = GetObject().parent();
    engine::Object* to = target.Get();
    const engine::Object* picture = prop.Get();
    engine::Object* from = item->itemImage ? &item->itemImage.Get()->GetObject() : &item->GetObject();
    if (!space || !to || !picture)
        return;
    engine::Object* flying = PlaceIn(*picture, *space, CentreIn(*from, *space));
    if (auto* image = flying->GetComponent<engine::ui::Image>())
        image->SetSprite(itemSprites[index]);
    auto* rect = RectOf(*flying);
    if (!rect)
        return;
    const glm::vec2 start = rect->anchoredPosition;
    // Fixed at launch: the flight does not follow a target that moves afterwards.
    const glm::vec2 end = CentreIn(*to, *space);
    engine::Ref<engine::Object> flyingRef = flying;
    engine::Ref<engine::Object> spaceRef = space;
    // The callback captures references and the end point instead of the panel, since the burst's
    // one-second life outlasts the panel.
    engine::Ref<engine::Object> burst = click.Get();
    engine::Tween::To<glm::vec2>(rect, start, end, FLIGHT,
                                 [rect](const glm::vec2& p) { rect->anchoredPosition = p; })
        .Ease(engine::Ease::InCubic)
        .Delay(FLIGHT_STAGGER * static_cast<float>(index))
        .Realtime()
        .OnComplete([flyingRef, spaceRef, burst, end] {
            auto& engine = engine::Engine::Get();
            if (auto* f = flyingRef.Get())
                engine.Destroy(f);
            auto* s = spaceRef.Get();
            auto* b = burst.Get();
            if (!s || !b)
                return;
            engine::Object* shown = PlaceIn(*b, *s, end);
            engine::Ref<engine::Object> shownRef = shown;
            engine::Tween::Timer(shown, CLICK_LIFE).Realtime().OnComplete([shownRef] {
                if (auto* o = shownRef.Get())
                    engine::Engine::Get().Destroy(o);
            });
        });
}

engine::Async<> UnlockFeaturePanel::Leave(int count) {
    // Matches the last landing. For 3 items the last flight starts at 0.5 s and lasts 1 s, and
    // this wait is (3 × 250 + 750) / 1000 = 1.5 s. Changing FLIGHT or FLIGHT_STAGGER means
    // changing these constants too. Both clocks run in real time, so the game's time scale does
    // not part them.
    co_await engine::RealSeconds((count * CLOSE_PER_ITEM_MS + CLOSE_BASE_MS) / 1000.0);
    if (onClose)
        onClose();
    // onClose has already run while the panel still exists; the object goes 0.1 s later.
    co_await engine::RealSeconds(DESTROY_MS / 1000.0);
    engine::Engine::Get().Destroy(&GetObject());
}

} // namespace brellow
