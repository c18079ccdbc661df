#pragma once
// One-shot tutorial triggers. Each GameEvent listens for a bus message and, the first time one fits,
// makes a copy of its tutorial template and never fires again: its id goes into the player's list of
// shown tutorials. Three kinds: any message of its kind, a level start with a given condition, and an
// order of a given product. EventManager holds every trigger for the whole run and arms those not
// yet fired once the save has loaded (InitiateGameEvent).
#include "engine/core/single_instance.h"
#include "foundation/bus/message.h"

#include <vector>

namespace brellow {

class GameEvent : public engine::Component, public IMessageHandle {
    COMPONENT(GameEvent, engine::Component)
public:
    int32_t id = 0;
    KivMessageType messageType = KivMessageType::OnGameStart;
    engine::Ref<engine::Object> tutorialPrefab; // what a fit makes a copy of
    FIELDS(id, messageType, tutorialPrefab)

    bool isCompleted = false; // for this run: fired, or found in the list of shown tutorials

    // By id; any trigger sorts after none.
    int CompareTo(const GameEvent* other) const;
    virtual void Reset() { isCompleted = false; }
    // Completed when its id is in the list of shown tutorials; otherwise unchanged.
    virtual void Load();
    void Handle(const Message& message) override;

    void Register();
    void UnRegister();
    // Records a fired trigger's id (once) and saves the record.
    void Save();

protected:
    virtual bool Fits(const Message& message) const = 0;
    // Whether the message's first value is a list of ints that holds `value`.
    static bool FirstListHolds(const Message& message, int value);
};

// Fires on any message of its kind.
class GamePlayOneTimeTutorial : public GameEvent {
    COMPONENT(GamePlayOneTimeTutorial, GameEvent)
protected:
    bool Fits(const Message& message) const override;
};

// Fires at a level start (OnGameStart) whose conditions hold `condition`.
class GamePlayConditionTutorial : public GameEvent {
    COMPONENT(GamePlayConditionTutorial, GameEvent)
public:
    int32_t condition = 1;
    FIELDS(condition)

protected:
    bool Fits(const Message& message) const override;
};

// Fires at an order (OnCustomerOrder) whose products hold `orderId`.
class GamePlayOrderTutorial : public GameEvent {
    COMPONENT(GamePlayOrderTutorial, GameEvent)
public:
    int32_t orderId = 1100;
    FIELDS(orderId)

protected:
    bool Fits(const Message& message) const override;
};

class EventManager : public engine::SingleInstance<EventManager> {
    COMPONENT(EventManager, engine::SingleInstance<EventManager>)
public:
    static constexpr const char* FIRST_TIME_KEY = "FirstTimeInitGameEvent";

    std::vector<engine::Ref<GameEvent>> registerEvents;
    FIELDS(registerEvents)

    bool hasInit = false;

    // Once a run, after the save has loaded: every trigger whose id is recorded stays quiet, the
    // others listen.
    void InitiateGameEvent();
    void UnRegisterGameEvent();
    void RegisterGameEvent();
    void LoadData();
    void SaveData();
    void ResetData();

    void Awake() override;
    void OnDestroy() override;
};

} // namespace brellow
