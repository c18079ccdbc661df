/*
 * Turns taps on a tutorial overlay into calls on the real screens. Each handler looks up its
 * target at the moment of the tap and calls that screen's own click method; with no target it does
 * nothing, apart from a log line for the reward panel. Two jobs outlast the tap: the map swipe,
 * which polls until the map screen is found, and the flying prop, which a tween moves across the
 * overlay's canvas before a click effect replaces it. Both the tween and the effect's removal hold
 * engine::Ref handles and check them again before use.
 */
#include "tutorial/tutorial_buttons.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "liveops/wheel/lucky_wheel.h"
#include "screens/common/currency/currency_state.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/lobby/select_hotel_state.h"
#include "screens/shop/item_spin.h"

namespace brellow {
namespace {

// Searches anew on each call, so no handler keeps a pointer to a screen that may since have
// closed.
template <class T>
T* Active() {
    return engine::Engine::Get().FindObjectOfType<T>();
}

LobbyState* OpenLobby() {
    return Active<LobbyState>();
}

// The canvas that draws `object`, or nullptr.
engine::ui::Canvas* CanvasOf(engine::Object& object) {
    // The walk starts at the object itself and goes up, so the nearest canvas wins.
    for (engine::Object* o = &object; o; o = o->parent())
        if (auto* canvas = o->GetComponent<engine::ui::Canvas>())
            return canvas;
    return nullptr;
}

} // namespace

void TutorialClickButton::OnReturnMain() {
    if (auto* lobby = OpenLobby())
        lobby->OnCloseAllSubState();
}

void TutorialShowLobby::OnEnable() {
    if (auto* lobby = OpenLobby())
        lobby->OnCloseAllSubState();
}

void TutorialClickButton::OnClickMission() {
    if (auto* lobby = OpenLobby())
        lobby->OnClickDailyMission();
}

void TutorialClickButton::OnClickMarket() {
    if (auto* lobby = OpenLobby())
        lobby->OnClickMarket();
}

void TutorialClickButton::OnClickMap() {
    if (auto* lobby = OpenLobby())
        lobby->OnClickChangeWorld();
}

// Just the value 1 means left to right; any other, 0 included, swipes the opposite way.
void TutorialClickButton::SwipeMap(int leftToRight) {
    StartAsync(Swiping(leftToRight == 1));
}

engine::Async<> TutorialClickButton::Swiping(bool leftToRight) {
    co_await engine::RealSeconds(SWIPE_WAIT);
    while (!Active<SelectHotelState>())
        co_await engine::RealSeconds(SWIPE_POLL);
    if (auto* map = Active<SelectHotelState>())
        map->SwipeMap(leftToRight);
}

void TutorialClickButton::OnClickClaimGoldWorldMap() {
    auto* map = Active<SelectHotelState>();
    if (!map)
        return;
    // Presses the first card that still exists, in list order, and stops; empty references are
    // passed over.
    for (auto& element : map->elements)
        if (auto* card = element.Get()) {
            card->OnClickBonusCoin();
            return;
        }
}

void TutorialClickButton::OnClickShop() {
    if (auto* bar = CurrencyState::Instance())
        bar->OnClickShop();
}

void TutorialClickButton::OnClickLuckyWheel() {
    if (auto* entry = Active<ItemSpin>())
        entry->btnFreeSpin_Onclick();
}

void TutorialClickButton::OnClickSpinWheel() {
    if (auto* wheel = Active<LuckyWheel>())
        wheel->btnFreeSpin_Onclick();
}

void TutorialClickButton::OnClaimReward() {
    auto* panel = Active<RewardPanel>();
    if (!panel) {
        engine::LogErrorF("{}: no reward panel to collect", GetObject().Path());
        return;
    }
    panel->OnClickReceiveReward();
}

engine::Object* TutorialClickButton::TargetOf(FeatureType type) {
    auto* lobby = engine::Engine::Get().FindObjectOfType<LobbyState>(true);
    switch (type) {
    case FeatureType::Mission: return lobby ? lobby->missionIcon.Get() : nullptr;
    case FeatureType::Market: return lobby ? lobby->marketIcon.Get() : nullptr;
    case FeatureType::Map: return lobby ? lobby->switchWorldBtn.Get() : nullptr;
    case FeatureType::LuckyWheel: {
        auto* bar = CurrencyState::Instance();
        return bar ? bar->gemIcon.Get() : nullptr;
    }
    }
    // The switch has no default, so a feature type outside its cases ends here.
    return nullptr;
}

void TutorialClickButton::SpawnPropAndMove() {
    if (hasClicked)
        return;
    // Set before the checks below, so a tap that finds no prop or no canvas also uses up the
    // single flight.
    hasClicked = true;
    engine::Object* prop = _prop.Get();
    // Without a start point of its own, the prop sets out from the button.
    engine::Object* from = spawnPosTransform.Get() ? spawnPosTransform.Get() : &GetObject();
    engine::ui::Canvas* canvas = CanvasOf(GetObject());
    if (!prop || !canvas)
        return;
    auto& engine = engine::Engine::Get();
    // The prop flies on this overlay's canvas, from the start point to the point over the icon.
    const glm::vec2 start = engine::ui::WorldToCanvas(engine::ui::UiToWorld(*from), *canvas);
    engine::Object* icon = TargetOf(featureType);
    // With no icon to aim at, the end is (0, 0), the canvas's bottom left corner.
    const glm::vec2 end =
        icon ? engine::ui::WorldToCanvas(engine::ui::UiToWorld(*icon), *canvas) : glm::vec2(0);
    engine::Object* copy = engine.Instantiate(*prop, &canvas->GetObject());
    if (!copy)
        return;
    copy->SetActive(true);
    auto* rect = copy->GetComponent<engine::ui::RectTransform>();
    if (!rect)
        return;
    // Canvas points count from the canvas's bottom left corner.
    rect->anchorMin = rect->anchorMax = {0, 0};
    rect->anchoredPosition = start;
    // The flight lasts a second, in which the prop, the button or the effect's template may be
    // destroyed. The callbacks therefore capture handles, which they test, instead of raw
    // pointers.
    engine::Ref<engine::Object> flying = copy;
    engine::Ref<engine::Object> effect = clickParticle;
    engine::Ref<TutorialClickButton> self = this;
    engine::Ref<engine::ui::RectTransform> moved = rect;
    // InCubic starts slowly: at half the time the prop has covered 0.5 cubed, or 0.125, of the
    // way. From (0, 0) to (800, 400) it is then at (100, 50).
    engine::Tween::To<glm::vec2>(rect, start, end, FLY_SECONDS,
                                 [moved](const glm::vec2& p) {
                                     if (auto* r = moved.Get())
                                         r->anchoredPosition = p;
                                 })
        .Ease(engine::Ease::InCubic)
        .Realtime()
        .OnComplete([flying, effect, self, end] {
            auto& e = engine::Engine::Get();
            if (auto* f = flying.Get()) {
                if (auto* click = effect.Get(); click && f->parent())
                    if (auto* made = e.Instantiate(*click, f->parent())) {
                        made->SetActive(true);
                        if (auto* r = made->GetComponent<engine::ui::RectTransform>()) {
                            // The same anchors as the prop's, so that `end` names the same point
                            // for the effect.
                            r->anchorMin = r->anchorMax = {0, 0};
                            r->anchoredPosition = end;
                        }
                        if (self)
                            self->StartAsync(self->ClickEffect(made));
                    }
                // The prop goes last because the effect takes its parent from it.
                e.Destroy(f);
            }
        });
}

// Takes the handle by value, so the coroutine has its own across the wait and skips an effect
// destroyed in the meantime.
engine::Async<> TutorialClickButton::ClickEffect(engine::Ref<engine::Object> effect) {
    co_await engine::RealSeconds(CLICK_LIFE);
    if (auto* e = effect.Get())
        engine::Engine::Get().Destroy(e);
}

void DestroyTutorialCopy::OnEnable() {
    if (auto* root = copy.Get())
        engine::Engine::Get().Destroy(root);
}

} // namespace brellow
