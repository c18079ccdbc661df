// The lobby's reputation buttons: the coming event's progress (the ten levels before its unlock), the
// running event's wins with its stars' reward and countdown, the like prop that flies to them after a
// win, and the map's badge when another hotel has something waiting.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/utils.h"
#include "liveops/events/events_controller.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/select_hotel_state.h"

namespace brellow {

namespace {
// Accepts null, so the countdown can pass the parent of a part that may not be there.
void SetShownObject(engine::Object* o, bool shown) {
    if (o)
        o->SetActive(shown);
}
// The button's part of that name, at any depth.
engine::Object* Part(engine::Object& button, std::string_view name) {
    // Depth first: a match inside an earlier child wins over a later sibling of the same name, so
    // part names should be unique within a button.
    for (const auto& child : button.children()) {
        if (child->name == name)
            return child.get();
        if (auto* found = Part(*child, name))
            return found;
    }
    return nullptr;
}
// The label may sit on the part or below it, while SetChildFill expects the image on the part
// itself. A missing part or component leaves the button as it is.
void SetChildText(engine::Object& button, const char* child, const std::string& text) {
    if (auto* o = Part(button, child))
        if (auto* label = o->GetComponentInChildren<engine::ui::Label>(true))
            label->SetText(text);
}
void SetChildFill(engine::Object& button, const char* child, float fill) {
    if (auto* o = Part(button, child))
        if (auto* image = o->GetComponent<engine::ui::Image>())
            image->fillAmount = fill;
}
// The open hotel's event when it runs: recorded, not done and with time left.
EventProgress* RunningEvent() {
    auto* events = EventsController::Instance();
    if (!events)
        return nullptr;
    const int id = events::EventIdOf(LobbyState::WorldIndex());
    auto* record = events->GetEventProgressById(id);
    // The time is asked for only when the record exists and isn't done; otherwise the answer is
    // null, which the callers read as no running event.
    return record && !record->isDone && events->HasTime(id) ? record : nullptr;
}
} // namespace

// Only gathers the facts; MapBadgeShown decides. The hotel of the next level and the hotel whose
// scene is open are passed separately, since after a win that opens a new hotel they can differ.
void LobbyState::SetNotiMap() {
    auto* badge = reputationNotiWorld.Get();
    if (!badge)
        return;
    auto* levels = LevelDataController::Instance();
    auto* hotels = HotelDataController::Instance();
    auto* events = EventsController::Instance();
    events::MapBadgeInput in;
    if (levels && levels->currentLevel) {
        in.currentHotel = levels->currentLevel->chapter;
        in.currentLevel = levels->currentLevel->id;
    }
    // Missing controllers turn into neutral answers: no hotels here, no event in progress and no
    // bonus due in the functions below.
    in.hotels = hotels ? static_cast<int>(hotels->hotelsData.size()) : 0;
    in.openHotel = WorldIndex();
    in.eventInProgress = [events](int h) {
        auto* record = events ? events->GetEventProgressById(events::EventIdOf(h)) : nullptr;
        return record && !record->isDone;
    };
    in.bonusDue = [hotels](int h) { return hotels && hotels->getTimeCountDown(h) <= 0; };
    in.hotelReady = [](int h) { return SelectHotelState::IsHotelReady(h); };
    badge->SetActive(events::MapBadgeShown(in));
}

void LobbyState::UpdateReputationNotiButton(bool isBeforePropReaching) {
    auto* button = reputationNotiBtn.Get();
    if (!button)
        return;
    auto* event = ReputationEvent::Find();
    // Without an event object the distance is NO_UNLOCK, so the rule still gets a definite input.
    const int until = event ? event->LevelUntilUnlockEvent() : events::NO_UNLOCK;
    const auto view = events::ReputationNotiButton(until, isBeforePropReaching, WorldIndex());
    button->SetActive(view.shown);
    if (!view.shown)
        return;
    SetChildText(*button, "ProgressNumber", view.number);
    SetChildFill(*button, "ProgressFill", view.fill);
}

void LobbyState::UpdateReputationButton(bool isBeforePropReaching) {
    auto* button = reputationBtn.Get();
    if (!button)
        return;
    auto* event = ReputationEvent::Find();
    // RunningEvent gives null when nothing runs, and the record is dereferenced further down. The
    // code therefore depends on ReputationButton answering "not shown" for a null record.
    auto* record = event ? RunningEvent() : nullptr;
    const auto view = events::ReputationButton(record, isBeforePropReaching,
                                               event ? event->maxMileStone : events::MAX_STARS);
    button->SetActive(view.shown);
    if (!view.shown)
        return;
    // The old countdown stops before a new one starts, or two routines would write to the same
    // label. Its holder is switched on again because a countdown that ran out has hidden it.
    StopRoutine(reputationCountDown);
    if (auto* countdown = Part(*button, "Countdown"); countdown && countdown->parent())
        countdown->parent()->SetActive(true);
    reputationCountDown = StartRoutine(ReputationCountDown(events::EndOf(*record)));
    SetChildText(*button, "ProgressNumber", view.number);
    SetChildFill(*button, "ProgressFill", view.fill);
    if (auto* reward = Part(*button, "Reward"))
        if (auto* image = reward->GetComponent<engine::ui::Image>();
            image && view.rewardSprite < static_cast<int>(rewardSprite.size()))
            image->SetSprite(rewardSprite[static_cast<size_t>(view.rewardSprite)]);
}

// Shows the time left until `end` and, when it is over, hides the countdown and lets the events
// controller settle and show what is due. The remaining time comes from the clock in each round,
// so a late round doesn't make the text drift.
engine::Routine LobbyState::ReputationCountDown(double end) {
    for (;;) {
        // The button and its part are looked up again after each wait, because they may have gone
        // meanwhile.
        auto* button = reputationBtn.Get();
        auto* countdown = button ? Part(*button, "Countdown") : nullptr;
        const double left = end - Utils::Now();
        if (left <= 0) {
            SetShownObject(countdown ? countdown->parent() : nullptr, false);
            if (auto* events = EventsController::Instance()) {
                events->ConfirmActiveEvents();
                events->SilentSpawn();
            }
            co_return;
        }
        if (auto* label = countdown ? countdown->GetComponent<engine::ui::Label>() : nullptr)
            label->SetText(events::LobbyCountdownText(left));
        co_await engine::GameSeconds(1);
    }
}

void LobbyState::SpawnEffectReputation() {
    auto* event = ReputationEvent::Find();
    auto* events = EventsController::Instance();
    if (event && events) {
        const int id = events::EventIdOf(WorldIndex());
        auto* record = events->GetEventProgressById(id);
        // HasTime is asked only for a recorded event; without a record the second argument is
        // simply false.
        const bool flies = events::LikePropFlies(record, record && events->HasTime(id),
                                                 event->LevelUntilUnlockEvent(), event->maxMileStone);
        auto* effect = GetObject().GetComponent<LobbyEffect>();
        if (flies && effect && playBtn && leftSideBtns)
            effect->SpawnLikeEffect(playBtn->GetObject(), *leftSideBtns);
    }
    // Started whether or not a prop flies, so the two buttons catch up with the win in either
    // case.
    StartAsync(RefreshAfterLike());
}

engine::Async<> LobbyState::RefreshAfterLike() {
    // Until this wait is over the buttons keep the look they were given at entry; after it they
    // are drawn as if the prop had arrived.
    co_await engine::RealSeconds(LIKE_REFRESH);
    UpdateReputationNotiButton(false);
    UpdateReputationButton(false);
}

void LobbyState::OnClickReputationEvent() {
    if (auto* event = ReputationEvent::Find())
        event->OnClickOpenMainButton();
}

void LobbyState::OnClickReputationNoti() {
    if (auto* event = ReputationEvent::Find())
        event->OnClickOpenNotiButton();
}

void LobbyEffect::SpawnLikeEffect(engine::Object& spawnPos, engine::Object& target) {
    auto& engine = engine::Engine::Get();
    const engine::Object* original = engine.templates().FindRoot(likeProp);
    auto* from = spawnPos.GetComponent<engine::ui::RectTransform>();
    auto* to = target.GetComponent<engine::ui::RectTransform>();
    // Everything the flight needs is checked before the copy is made, so a refusal leaves no stray
    // prop in the lobby.
    if (!original || !from || !to) {
        engine::LogWarningF("the like prop \"{}\" can't fly here", likeProp);
        return;
    }
    auto* prop = engine.Instantiate(*original, &GetObject());
    auto* rect = prop ? prop->GetComponent<engine::ui::RectTransform>() : nullptr;
    if (!rect)
        return;
    prop->SetActive(true);
    // With both anchors at the parent's lower left corner, anchoredPosition counts from that
    // corner, which is how the two centres are used here.
    rect->anchorMin = rect->anchorMax = glm::vec2(0, 0);
    rect->anchoredPosition = from->Rect().Center();
    engine::Ref<engine::ui::RectTransform> moved = rect;
    engine::Tween::To<glm::vec2>(rect, from->Rect().Center(), to->Rect().Center(), LIKE_FLIGHT,
                                 [moved](const glm::vec2& at) {
                                     if (auto* r = moved.Get())
                                         r->anchoredPosition = at;
                                 })
        .Ease(engine::Ease::EaseInOut);
    // The timer lasts as long as the flight, so the prop is removed when it arrives. The Ref
    // covers a prop destroyed earlier along with the lobby.
    engine::Tween::Timer(prop, LIKE_FLIGHT).OnComplete([moved] {
        if (auto* r = moved.Get())
            engine::Engine::Get().Destroy(&r->GetObject());
    });
}

} // namespace brellow
