/*
 * Starts, counts, shows and ends the timed events, working directly on the record's own list of
 * progress. EventsController keeps a pointer to that list plus two id lists, active and outdated,
 * which are a snapshot rebuilt a moment after a change is announced. Its passes forward to the
 * IEventController components that Register found on its child objects. ReputationEvent is such a
 * component: it adds a record when an unlock level comes up, moves the counters on win and lose
 * messages, and marks the record done when its time has run out. InitializeEventController has to
 * run first, because until then the list is an empty stand-by and no id is known.
 */
#include "liveops/events/events_controller.h"

#include "engine/core/engine.h"
#include "engine/core/json.h"
#include "engine/core/log.h"
#include "engine/text/localization.h"
#include "foundation/bus/message_manager.h"
#include "foundation/save/data_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"
#include "foundation/util/services.h"
#include "foundation/util/utils.h"
#include "liveops/events/reputation_screens.h"
#include "platform/image_file.h"
#include "screens/common/popup/queue_popup.h"
#include "screens/common/popups/popups.h"
#include "services/backend/firebase_service_controller.h"

#include <algorithm>
#include <fmt/format.h>

namespace brellow {

namespace {
EventServices gLinks;

// Gives nullptr both without a controller and while it has no game data, so callers need one check
// for the two cases.
DataController* Data() {
    auto* data = DataController::Instance();
    return data && data->HasGameData() ? data : nullptr;
}
void Save() {
    if (auto* data = Data())
        data->SaveData();
}
// Asks the connected service first, then takes the hotel of the current level, and settles on
// hotel 1 when neither is there.
int OpenHotel() {
    if (auto& open = EventLinks().openHotel)
        return open();
    auto* levels = LevelDataController::Instance();
    return levels && levels->currentLevel ? levels->currentLevel->chapter : 1;
}
bool HasTutorial(int id) {
    auto* data = Data();
    if (!data)
        return false;
    const auto& done = data->gameData().tutorialsData;
    return std::find(done.begin(), done.end(), id) != done.end();
}
// The lookup keeps an id from being stored twice.
void AddTutorial(int id) {
    if (auto* data = Data(); data && !HasTutorial(id))
        data->gameData().tutorialsData.push_back(id);
}
std::string Words(const std::string& key, const std::string& fallback) {
    auto* words = engine::Localization::Current();
    return words ? words->Get(key, fallback) : fallback;
}
} // namespace

EventServices& EventLinks() {
    return gLinks;
}
void ResetEventServices() {
    gLinks = {};
}

engine::Object* SpawnEventPopup(const std::string& root, bool queued) {
    auto& engine = engine::Engine::Get();
    const engine::Object* original = engine.templates().FindRoot(root);
    if (!original) {
        engine::LogErrorF("there is no event popup \"{}\"", root);
        return nullptr;
    }
    auto* queue = QueuePopupController::Instance();
    // A queue that is inactive in the hierarchy is passed over, and the popup then goes to the
    // scene's root.
    if (queued && queue && queue->GetObject().activeInHierarchy())
        return QueuePopupController::Spawn(*original, queue->GetObject());
    auto* copy = engine.Instantiate(*original, nullptr);
    if (copy)
        copy->SetActive(true);
    return copy;
}

// Reads the current level and not the open hotel's service, so the result can differ from
// OpenHotel(). Without a current level it is "restaurant0".
std::string EventSource() {
    auto* levels = LevelDataController::Instance();
    const int hotel = levels && levels->currentLevel ? levels->currentLevel->chapter : 0;
    return "restaurant" + std::to_string(hotel);
}

void LogEventAnalytics(const std::string& name) {
    if (auto* analytics = FirebaseServiceController::Connections().analytics)
        analytics->LogEvent({name, {{"source", EventSource()}}});
}

// --- EventsController

void EventsController::Register() {
    // Starting from an empty list keeps a repeated registration from holding a child twice.
    eventControllers.clear();
    for (const auto& child : GetObject().children()) {
        IEventController* found = nullptr;
        for (const auto& component : child->components()) {
            // A cross-cast: IEventController is no engine::Component, so the object's real type
            // decides. The first match on a child wins, and further kinds on the same child are
            // not registered.
            found = dynamic_cast<IEventController*>(component.get());
            if (found)
                break;
        }
        if (!found) {
            engine::LogErrorF("events: the child \"{}\" is no kind of event", child->name);
            continue;
        }
        // Cast back to the component side, because the list stores engine::Ref to components and a
        // Ref can be asked later whether its target is still there.
        eventControllers.emplace_back(dynamic_cast<engine::Component*>(found));
    }
}

// Resolves the references anew on each call and skips those that give nothing, so the result is
// meant for immediate use and not for keeping.
std::vector<IEventController*> EventsController::Controllers() const {
    std::vector<IEventController*> out;
    for (const auto& ref : eventControllers)
        if (auto* c = ref.Get())
            if (auto* e = dynamic_cast<IEventController*>(c))
                out.push_back(e);
    return out;
}

void EventsController::OnEnable() {
    if (auto* bus = MessageManager::Instance())
        bus->AddSubcriber(KivMessageType::OnGameStart, this);
}

void EventsController::OnDisable() {
    if (auto* bus = MessageManager::Instance())
        bus->RemoveSubcriber(KivMessageType::OnGameStart, this);
}

void EventsController::OnDestroy() {
    ClearInstance();
}

void EventsController::Handle(const Message& message) {
    if (message.type == KivMessageType::OnGameStart)
        GameplaySpawn();
}

// Falls back to an empty member list so that loops and lookups need no null check. Anything added
// to that fallback stays out of the player's record.
std::vector<EventProgress>& EventsController::EventProgresses() {
    return eventProgresses_ ? *eventProgresses_ : none_;
}

void EventsController::InitializeEventController(std::vector<EventProgress>& savedProgresses) {
    // Only the address is kept, so the caller's vector must outlive its use here. It is set before
    // the children become active, since their handlers read the list through this controller.
    eventProgresses_ = &savedProgresses;
    ConfirmActiveEvents();
    for (const auto& child : GetObject().children())
        child->SetActive(true);
}

void EventsController::ConfirmActiveEvents() {
    // A count and not a flag, because waits can overlap: two calls in quick succession give 2,
    // then 1, then 0, and ConfirmPending() holds until the last one has come through.
    ++confirmsPending_;
    StartAsync(ConfirmLater());
}

engine::Async<> EventsController::ConfirmLater() {
    co_await engine::RealSeconds(CONFIRM_DELAY);
    // Nothing is awaited between lowering the count and rebuilding, so other code doesn't see a
    // count of zero with this rebuild still to do.
    --confirmsPending_;
    ConfirmActiveEventsNow();
}

// Sorts by the time of this call. An event that runs out later stays in activeEvents until the
// next rebuild, which is why ReputationEvent::SilentSpawn checks the time again.
void EventsController::ConfirmActiveEventsNow() {
    auto lists = events::SplitEvents(EventProgresses(), Utils::Now());
    activeEvents = std::move(lists.active);
    outdateEvents = std::move(lists.outdated);
}

void EventsController::InitEvents() {
    for (auto* c : Controllers())
        c->InitEvent();
}

void EventsController::SilentSpawn() {
    const auto controllers = Controllers();
    for (auto* c : controllers)
        c->SilentSpawnNotification();
    const int open = OpenHotel();
    // Copies: an ending event leaves the lists while they are walked.
    const std::vector<int> outdated = outdateEvents, active = activeEvents;
    // Expired events are handed on just for the open hotel, for example 300007 when hotel 7 is
    // open; those of other hotels wait until theirs is open. Active ids go out unfiltered, and
    // each kind decides for itself.
    for (int id : outdated)
        if (events::HotelOf(id) == open)
            for (auto* c : controllers)
                c->SilentSpawn(id);
    for (int id : active)
        for (auto* c : controllers)
            c->SilentSpawn(id);
    // Events ended during this pass are now done, so the rebuild leaves them out.
    ConfirmActiveEvents();
}

void EventsController::GameplaySpawn() {
    const std::vector<int> active = activeEvents;
    for (int id : active)
        for (auto* c : Controllers())
            c->GameplaySpawn(id);
}

EventProgress* EventsController::GetEventProgressById(int id) {
    for (auto& e : EventProgresses())
        if (e.id == id)
            return &e;
    return nullptr;
}

// An unknown id answers false, just like one that ran out. The end itself no longer counts as time
// left.
bool EventsController::HasTime(int id) {
    auto* e = GetEventProgressById(id);
    return e && events::HasTimeLeft(*e, Utils::Now());
}

// Takes the id out of the two lists only. The record stays in the saved progress, where InitEvent
// finds it and so doesn't start the same hotel's event again.
void EventsController::RemoveEvent(int eventId) {
    StartAsync(RemoveLater(eventId));
}

engine::Async<> EventsController::RemoveLater(int eventId) {
    co_await engine::RealSeconds(REMOVE_DELAY);
    std::erase(outdateEvents, eventId);
    std::erase(activeEvents, eventId);
}

void EventsController::ShareToFacebook(std::string subject, std::string text, std::string url,
                                       bool shouldCapScreen, std::function<void()> onSuccess) {
    // There is one slot, so a new share replaces a callback that is still waiting.
    onShareSuccess = std::move(onSuccess);
    // The texts are moved into the coroutine's own parameters, because it goes on after this call
    // has returned.
    StartAsync(ShareLater(std::move(subject), std::move(text), std::move(url), shouldCapScreen));
}

engine::Async<> EventsController::ShareLater(std::string subject, std::string text, std::string url,
                                             bool shouldCapScreen) {
    // The picture is the frame drawn after the call, so what the caller hid is gone from it.
    co_await engine::NextFrame();
    co_await engine::EndOfFrame();
    platform::ShareRequest request{std::move(subject), std::move(text), std::move(url), std::nullopt};
    if (shouldCapScreen) {
        engine::Image picture;
        auto& capture = EventLinks().captureScreen;
        auto folder = DataFolder().Resolve(SHARE_FOLDER);
        // None of the picture's failures stops the share: each is logged and the request goes out
        // with its image unset.
        if (!capture || !capture(picture)) {
            engine::LogWarning("share: nothing to capture; sharing without a picture");
        } else if (!folder) {
            engine::LogWarningF("share: no folder for the picture: {}", folder.error());
        } else {
            std::error_code ec;
            // The error code keeps this call from throwing. A folder that could not be made shows
            // up as a failed write below.
            std::filesystem::create_directories(*folder, ec);
            const auto file = *folder / SHARED_IMAGE;
            if (auto written = platform::SavePng(picture, file); !written) {
                engine::LogWarningF("share: the picture could not be written: {}", written.error());
            } else {
                // Set only after the write succeeded, so the request doesn't point to a file that
                // was not written.
                request.image = file;
            }
        }
    }
    auto* share = EventLinks().share;
    if (!share) {
        // Goes through the normal result path, so the waiting success callback is dropped and the
        // failure logged.
        Callback(platform::ShareResult::Failed, "");
        co_return;
    }
    // The result may arrive after this controller is gone. The reference then gives nullptr and
    // the result is ignored.
    engine::Ref<EventsController> self = this;
    share->Open(std::move(request), [self](platform::ShareResult result, const std::string& target) {
        if (auto* me = self.Get())
            me->Callback(result, target);
    });
}

void EventsController::Callback(platform::ShareResult result, const std::string&) {
    // Emptied before the call, so a success callback may start another share without its new
    // callback being wiped. A share that did not succeed drops the callback as well.
    auto success = std::exchange(onShareSuccess, nullptr);
    if (result == platform::ShareResult::Shared) {
        if (success)
            success();
        return;
    }
    engine::LogInfoF("Failed to share. Result: {}", platform::ShareResultName(result));
}

// --- ReputationEvent

ReputationEvent* ReputationEvent::Find() {
    auto* events = EventsController::Instance();
    if (!events)
        return nullptr;
    // Searches what Register collected, so nothing is found before the controller has registered
    // its children.
    for (const auto& ref : events->eventControllers)
        if (auto* r = dynamic_cast<ReputationEvent*>(ref.Get()))
            return r;
    return nullptr;
}

void ReputationEvent::Awake() {
    LoadTables();
}

void ReputationEvent::Start() {
    LoadTables();
}

void ReputationEvent::LoadTables() {
    if (loaded_)
        return;
    // Set before loading: Awake and Start both come here, and the rows are appended, so a second
    // run would double them. It also means that a failed load is not tried again.
    loaded_ = true;
    if (auto text = Assets().Load(unlockLevelFile)) {
        UnlockCollection table;
        std::string error;
        if (engine::ParseJson(*text, table, error))
            unlockLevels.insert(unlockLevels.end(), table.unlockLevels.begin(), table.unlockLevels.end());
        else
            engine::LogErrorF("events: the unlock table \"{}\" can't be read: {}", unlockLevelFile, error);
    } else {
        engine::LogErrorF("events: there is no unlock table \"{}\"", unlockLevelFile);
    }
    if (auto text = Assets().Load(rewardFile)) {
        Packs packs;
        std::string error;
        if (engine::ParseJson(*text, packs, error)) {
            // A problem found here is logged, but the packs are used all the same.
            if (auto problem = CheckPacks(packs); !problem.empty())
                engine::LogErrorF("events: the reward packs \"{}\": {}", rewardFile, problem);
            rewards.insert(rewards.end(), packs.packs.begin(), packs.packs.end());
        } else {
            engine::LogErrorF("events: the reward packs \"{}\" can't be read: {}", rewardFile, error);
        }
    } else {
        engine::LogErrorF("events: there are no reward packs \"{}\"", rewardFile);
    }
}

void ReputationEvent::OnEnable() {
    // Wins and losses are counted only while this component is enabled; OnDisable takes back both
    // subscriptions.
    if (auto* bus = MessageManager::Instance()) {
        bus->AddSubcriber(KivMessageType::OnWinGame, this);
        bus->AddSubcriber(KivMessageType::OnLoseGame, this);
    }
}

void ReputationEvent::OnDisable() {
    if (auto* bus = MessageManager::Instance()) {
        bus->RemoveSubcriber(KivMessageType::OnWinGame, this);
        bus->RemoveSubcriber(KivMessageType::OnLoseGame, this);
    }
}

const Pack* ReputationEvent::RewardOfStar(int star) const {
    // With a maximum of 3, star 5 counts as 3 and gives rewards[2]. Star 0, or a table shorter
    // than the counted star, gives nullptr.
    const int counted = events::StarsCounted(star, maxMileStone);
    if (counted < 1 || counted > static_cast<int>(rewards.size()))
        return nullptr;
    return &rewards[static_cast<size_t>(counted - 1)];
}

void ReputationEvent::Handle(const Message& message) {
    if (message.type != KivMessageType::OnWinGame && message.type != KivMessageType::OnLoseGame)
        return;
    auto* events = EventsController::Instance();
    // The message carries a pointer to the level, and Get returns a pointer to that pointer, so
    // both are checked.
    auto* const* level = message.Get<const LevelData*>(0);
    if (!events || !level || !*level)
        return;
    const int hotel = (*level)->chapter;
    bool changed = false;
    for (auto& e : events->EventProgresses()) {
        // The level's own hotel decides, not the open one. The time left isn't looked at: a record
        // counts until it is marked done.
        if (!events::IsReputationEvent(e.id) || events::HotelOf(e.id) != hotel || e.isDone)
            continue;
        if (message.type == KivMessageType::OnWinGame) {
            e.progress += 1;
            // Keeps the best run: 5 wins give milestone 1, and after a loss the next 5 give max(1,
            // 1), still 1. The second star takes 10 wins in a row.
            e.milestone = std::max(e.milestone, e.progress / events::WINS_PER_STAR);
        } else {
            // Only the run starts over; the milestone keeps the stars already earned.
            e.progress = 0;
        }
        changed = true;
    }
    if (changed)
        Save();
}

void ReputationEvent::InitEvent() {
    auto* levels = LevelDataController::Instance();
    auto* events = EventsController::Instance();
    // Besides the loaded data, this asks for at least one coin gained, so a player without any
    // starts no event.
    if (!levels || !levels->currentLevel || !events || !Data() || levels->totalCoinGain < 1)
        return;
    const LevelData& next = *levels->currentLevel;
    for (const auto& entry : unlockLevels) {
        // A record of this id blocks a new start even when it is done, so a hotel's event starts
        // once per record.
        if (entry.hotelId != next.chapter || entry.level != next.id ||
            events->GetEventProgressById(events::EventIdOf(next.chapter)))
            continue;
        EventProgress record;
        record.id = events::EventIdOf(next.chapter);
        // The table gives hours and the record holds seconds: 48 becomes 172800.
        record.lifeTime = entry.lifeTime * 3600;
        record.firstSpawn = Utils::Now();
        // Adding may move the list's storage, so pointers from GetEventProgressById taken earlier
        // must not be used after this.
        events->EventProgresses().push_back(record);
        // The new id reaches activeEvents only after the delay; a pass before that doesn't see it.
        events->ConfirmActiveEvents();
        if (HasTutorial(TUT_START)) {
            SpawnEventPopup(eventTutPrefab);
        } else {
            SpawnEventPopup(eventTutFirstTime);
            AddTutorial(TUT_START);
        }
        LogEventAnalytics("ere_start");
        // Saved last, so the new record and the tutorial mark are written together.
        Save();
        return;
    }
}

void ReputationEvent::SpawnNotice(const UnlockLevel& entry) {
    auto* popup = SpawnEventPopup(eventNotiPrefab);
    auto* panel = popup ? popup->GetComponent<SimplePanel>() : nullptr;
    if (!panel)
        return;
    auto* hotels = HotelDataController::Instance();
    auto* hotel = hotels ? hotels->GetHotelDataById(entry.hotelId) : nullptr;
    const std::string pattern = Words("reputation_noti", "Null");
    // The pattern comes from the translations and is checked only at run time. It receives the
    // unlock level first and the hotel's name second; if it doesn't format, the raw pattern is
    // shown.
    try {
        panel->descriptionText =
            fmt::format(fmt::runtime(pattern), entry.level, hotel ? HotelName(*hotel) : std::string());
    } catch (const fmt::format_error& e) {
        engine::LogErrorF("events: the notice text \"{}\" doesn't format: {}", pattern, e.what());
        panel->descriptionText = pattern;
    }
    panel->hasCustomTexts = true;
}

void ReputationEvent::SilentSpawnNotification() {
    auto* levels = LevelDataController::Instance();
    if (!levels || !levels->currentLevel || levels->totalCoinGain <= 0)
        return;
    const int open = OpenHotel();
    for (const auto& entry : unlockLevels) {
        // An entry for level 30 matches while level 20 is the current one. It is an exact match,
        // so no other level brings this notice.
        if (entry.hotelId != open || entry.level - events::NOTICE_LEAD != levels->currentLevel->id)
            continue;
        if (HasTutorial(TUT_NOTICE)) {
            SpawnNotice(entry);
            return;
        }
        SpawnEventPopup(eventNotiFirstTime);
        AddTutorial(TUT_NOTICE);
    }
}

void ReputationEvent::SilentSpawn(int eventId) {
    auto* events = EventsController::Instance();
    // The controller passes on active ids of other hotels too; they are dropped here.
    if (!events || !events::IsReputationEvent(eventId) || events::HotelOf(eventId) != OpenHotel())
        return;
    auto* e = events->GetEventProgressById(eventId);
    if (!e || e->isDone)
        return;
    if (!events->HasTime(eventId)) {
        EndEvent(eventId);
        return;
    }
    if (!events::ShouldOpenPanel(*e, Preferences().GetInt(LATEST_LOGIN), Utils::DayOfYear()))
        return;
    OpenPanel(eventId);
    // One stored day serves all hotels, so a panel opened for one also uses up the day's first
    // opening for the others.
    Preferences().SetInt(LATEST_LOGIN, Utils::DayOfYear());
}

void ReputationEvent::OpenPanel(int eventId) {
    auto* popup = SpawnEventPopup(eventMainPreFab);
    if (auto* panel = popup ? popup->GetComponent<ReputationEventPanel>() : nullptr)
        panel->InitPanel(this, eventId);
}

void ReputationEvent::EndEvent(int eventId) {
    auto* events = EventsController::Instance();
    if (!events || events::HotelOf(eventId) != OpenHotel())
        return;
    auto* e = events->GetEventProgressById(eventId);
    if (!e || e->isDone)
        return;
    // Marked before anything else happens, so a repeated call returns at the check above and shows
    // no second end screen.
    e->isDone = true;
    // Copied so that the steps below don't depend on the record's pointer, which a change to the
    // list would invalidate.
    const int milestone = e->milestone;
    auto* popup = SpawnEventPopup(eventEndPrefab);
    events->RemoveEvent(eventId);
    if (auto* screen = popup ? popup->GetComponent<ReputationEndEvent>() : nullptr)
        screen->InitPanel(milestone);
    // Uses the uncapped milestone: no star logs "ere_win0", and a run of 20 wins logs "ere_win4".
    LogEventAnalytics("ere_win" + std::to_string(milestone));
    Save();
}

void ReputationEvent::OnClickOpenMainButton() {
    // The id is worked out from the open hotel without checking here that such an event is
    // running.
    OpenPanel(events::EventIdOf(OpenHotel()));
}

void ReputationEvent::OnClickOpenNotiButton() {
    const int open = OpenHotel();
    // Shows the hotel's first entry however far off its level is, unlike the automatic notice.
    for (const auto& entry : unlockLevels)
        if (entry.hotelId == open) {
            SpawnNotice(entry);
            return;
        }
}

int ReputationEvent::LevelUntilUnlockEvent() {
    auto* levels = LevelDataController::Instance();
    const int open = OpenHotel();
    // Without level data the count of levels done is taken as 0, which gives the full distance to
    // the unlock level.
    return events::LevelsUntilUnlock(unlockLevels, open,
                                     levels ? levels->GetLatestLevelDoneByHotel(open) : 0);
}

} // namespace brellow
