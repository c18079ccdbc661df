#pragma once
// The timed events. EventsController owns the saved progress of every event (the very list of the
// player's record) and the kinds of event on its child objects; ReputationEvent is the one kind: each
// hotel's challenge of wins in a row, with a star every five wins and a reward pack per star.
//
// The event components wait inactive until the record has loaded (InitializeEventController), so no
// win counts before. The lobby drives them: the last step of its popup chain starts what is due and
// then runs the lobby pass (open the panel, end what ran out); a level start is passed on too.
//
// What lives in the screens above (the open hotel, the lobby's play button and reputation button,
// the picture of the screen and the share sheet) is reached through EventServices, which app/ connects.
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/render/device.h"
#include "foundation/bus/message.h"
#include "foundation/save/progress_records.h"
#include "foundation/tables/pack.h"
#include "foundation/util/registered_controller.h"
#include "liveops/events/event_rules.h"
#include "platform/share.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace brellow {

struct EventServices {
    // The hotel whose scene is open (the lobby's WorldIndex).
    std::function<int()> openHotel;
    // Presses the lobby's play button.
    std::function<void()> pressLobbyPlay;
    // Redraws the lobby's running-event button.
    std::function<void(bool propInFlight)> updateReputationButton;
    // The picture last drawn; false when there is none.
    std::function<bool(engine::Image&)> captureScreen;
    // The device's share sheet; none: every share fails (logged).
    platform::Share* share = nullptr;
};
EventServices& EventLinks();
void ResetEventServices();

// A kind of timed event, on a child object of the EventsController.
class IEventController {
public:
    virtual ~IEventController() = default;
    virtual void InitEvent() = 0;
    virtual void SilentSpawnNotification() = 0;
    virtual void SilentSpawn(int eventId) = 0;
    virtual void GameplaySpawn(int eventId) = 0;
};

class EventsController : public RegisteredController<EventsController>, public IMessageHandle {
    COMPONENT(EventsController, RegisteredController<EventsController>)
public:
    static constexpr double CONFIRM_DELAY = 0.034; // real seconds before the id lists are rebuilt
    static constexpr double REMOVE_DELAY = 0.1;    // real seconds before an ended id leaves the lists
    static constexpr const char* SHARED_IMAGE = "sharedImg.png";
    static constexpr const char* SHARE_FOLDER = "shares";

    std::vector<int> activeEvents;
    std::vector<int> outdateEvents;
    std::vector<engine::Ref<engine::Component>> eventControllers;
    std::function<void()> onShareSuccess;

    void InitializeEventController(std::vector<EventProgress>& savedProgresses);
    void ConfirmActiveEvents();
    // The rebuild itself, without the wait.
    void ConfirmActiveEventsNow();
    void InitEvents();
    void SilentSpawn();
    void GameplaySpawn();
    // The first record of that id, or nullptr. Valid until the list changes: look it up again later.
    EventProgress* GetEventProgressById(int id);
    bool HasTime(int id);
    void RemoveEvent(int eventId);
    void ShareToFacebook(std::string subject, std::string text, std::string url, bool shouldCapScreen,
                         std::function<void()> onShareSuccess);
    void Callback(platform::ShareResult result, const std::string& shareTarget);
    // Empty until the record has loaded.
    std::vector<EventProgress>& EventProgresses();
    // A rebuild of the id lists is waiting for its delay.
    bool ConfirmPending() const { return confirmsPending_ > 0; }

    void Handle(const Message& message) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    void Register() override;

private:
    std::vector<IEventController*> Controllers() const;
    engine::Async<> ConfirmLater();
    engine::Async<> RemoveLater(int eventId);
    engine::Async<> ShareLater(std::string subject, std::string text, std::string url, bool shouldCapScreen);
    std::vector<EventProgress>* eventProgresses_ = nullptr;
    std::vector<EventProgress> none_;
    int confirmsPending_ = 0;
};

class ReputationEvent : public engine::Component, public IEventController, public IMessageHandle {
    COMPONENT(ReputationEvent, engine::Component)
public:
    static constexpr const char* LATEST_LOGIN = "Latest_login";
    static constexpr int TUT_NOTICE = 300001; // the first-time notice of a coming event was shown
    static constexpr int TUT_START = 300002;  // the first-time explanation of an event was shown

    std::vector<Pack> rewards;
    // Template roots of the popups.
    std::string eventMainPreFab = "ReputationEventPanel";
    std::string eventNotiPrefab = "SimplePopup";
    std::string eventConfirmPrefab = "ReputationConfirmEvent";
    std::string eventTutPrefab = "ReputationStarted";
    std::string eventTutFirstTime = "ReputationTutorial";
    std::string eventNotiFirstTime = "ReputationNotiFirst";
    std::string eventEndPrefab = "ReputationEndEvent";
    // Design tables: the unlock table and the three reward packs.
    std::string unlockLevelFile = "reputation_unlock_levels";
    std::string rewardFile = "reputation_rewards";
    int maxMileStone = events::MAX_STARS;
    FIELDS(eventMainPreFab, eventNotiPrefab, eventConfirmPrefab, eventTutPrefab, eventTutFirstTime,
           eventNotiFirstTime, eventEndPrefab, unlockLevelFile, rewardFile, maxMileStone)

    std::vector<UnlockLevel> unlockLevels;
    int MaxMilestone() const { return maxMileStone; }

    void InitEvent() override;
    void SilentSpawnNotification() override;
    void SilentSpawn(int eventId) override;
    void GameplaySpawn(int) override {}
    void EndEvent(int eventId);
    void OnClickOpenMainButton();
    void OnClickOpenNotiButton();
    OPERATIONS(OnClickOpenMainButton, OnClickOpenNotiButton)
    int LevelUntilUnlockEvent();
    // The pack of star `star` (1 to maxMileStone); a milestone beyond counts as the last star.
    const Pack* RewardOfStar(int star) const;
    // The first reputation event of the game, when one has loaded.
    static ReputationEvent* Find();

    void Handle(const Message& message) override;
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    void LoadTables();
    void OpenPanel(int eventId);
    // The notice of a coming event, with its text for that entry.
    void SpawnNotice(const UnlockLevel& entry);
    bool loaded_ = false;
};

// Copies a popup template (by its root's name) into the lobby's popup queue when there is one and
// `queued`, else at the scene's root, shown; nullptr (logged) when there is no such template.
engine::Object* SpawnEventPopup(const std::string& root, bool queued = true);
// The analytics source of the reputation events: "restaurant" and the current level's hotel.
std::string EventSource();
void LogEventAnalytics(const std::string& name);

} // namespace brellow
