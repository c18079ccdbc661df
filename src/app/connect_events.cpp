/*
 * Ties the events controller to the save, the lobby, the level flow, the reward boxes and the
 * desktop share by filling their hooks with lambdas. The hooks look the controller, lobby or
 * reputation event up at each call, because these objects may be absent at that moment. The share
 * lives longer, in one connection held for the whole namespace, and is reached by raw pointer from
 * the sheet, the event links and the published state. ConnectEvents builds all of this, and
 * DisconnectEvents clears what points at the share before freeing it.
 */
#include "app/connect_events.h"

#include "app/state_board.h"
#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "foundation/util/services.h"
#include "liveops/events/events_controller.h"
#include "liveops/events/reputation_screens.h"
#include "screens/common/reward/reward_box_element.h"
#include "screens/level/level_screen.h"
#include "screens/lobby/lobby_state.h"
#include "screens/settings/settings_services.h"

#include <memory>

namespace app {
namespace {

// Members are destroyed in reverse order, so the publication goes before the share that its reader
// points at. Keep `share` declared first.
struct EventsConnection {
    std::unique_ptr<platform::DesktopShare> share;
    StateBoard::Publication published;
};
std::unique_ptr<EventsConnection> gConnection;

// Null when no lobby is found, so callers test the result before using it.
brellow::LobbyState* OpenLobby() {
    return engine::Engine::Get().FindObjectOfType<brellow::LobbyState>();
}

// The lobby's last chain step: what is due starts, and a moment later, once the lists hold an event
// that just started, the lobby pass runs.
engine::Async<> LobbyPass() {
    // The controller is fetched again after each wait, since it may be gone by the time the
    // coroutine resumes.
    if (auto* events = brellow::EventsController::Instance())
        events->InitEvents();
    co_await engine::RealSeconds(0.05);
    // A missing controller also ends the wait; otherwise nothing would be left to clear the
    // pending confirmation.
    co_await engine::Until([] {
        auto* events = brellow::EventsController::Instance();
        return !events || !events->ConfirmPending();
    });
    if (auto* events = brellow::EventsController::Instance())
        events->SilentSpawn();
}

// The request's keys appear once a share has been requested and `result` once one has been
// answered, while `waiting` is present from the start.
engine::Json ShareState(const platform::DesktopShare& share) {
    engine::Json state = engine::Json::object();
    if (const auto& request = share.LastRequest()) {
        state["subject"] = request->subject;
        state["text"] = request->text;
        state["url"] = request->url;
        state["image"] = request->image ? request->image->string() : std::string();
    }
    state["waiting"] = share.WaitingForAnswer();
    if (const auto& result = share.LastResult())
        state["result"] = std::string(platform::ShareResultName(*result));
    return state;
}

} // namespace

// The mode is parsed before anything is changed, so a false return leaves earlier hooks and any
// earlier connection as they were.
bool ConnectEvents(engine::Engine& engine, const std::string& shareMode,
                   std::function<bool(engine::Image&)> capture) {
    platform::DesktopShare::Mode mode;
    if (!platform::DesktopShare::ParseMode(shareMode, mode))
        return false;
    gConnection = std::make_unique<EventsConnection>();
    // The lambda keeps a raw engine pointer, so the engine must still exist whenever the share
    // posts work.
    gConnection->share = std::make_unique<platform::DesktopShare>(
        [e = &engine](std::function<void()> work) { e->Post(std::move(work)); }, mode);
    auto* share = gConnection->share.get();
    share->showSheet = [share](const platform::ShareRequest& request) {
        if (auto* sheet = brellow::ShareSheet::Instance()) {
            sheet->Show(request);
            return;
        }
        // With no sheet there is nobody to answer, so the request is answered as failed at once
        // instead of being left waiting.
        engine::LogWarning("share: no share sheet in this scene; the share fails");
        share->AnswerSheet(platform::ShareResult::Failed);
    };
    brellow::ShareSheet::Answerer() = [share](platform::ShareResult result) { share->AnswerSheet(result); };
    gConnection->published = StateBoard::Publish(board::share, [share] { return ShareState(*share); });

    brellow::ResetEventServices();
    auto& links = brellow::EventLinks();
    links.openHotel = [] { return brellow::LobbyState::WorldIndex(); };
    links.pressLobbyPlay = [] {
        if (auto* lobby = OpenLobby())
            lobby->OnClickPlay();
    };
    links.updateReputationButton = [](bool propInFlight) {
        if (auto* lobby = OpenLobby())
            lobby->UpdateReputationButton(propInFlight);
    };
    links.captureScreen = std::move(capture);
    links.share = share;

    auto& services = brellow::Services();
    // `saved` is passed on by reference: the controller is handed the caller's own list, not a
    // copy made here.
    services.startEvents = [](std::vector<brellow::EventProgress>& saved) {
        if (auto* events = brellow::EventsController::Instance())
            events->InitializeEventController(saved);
    };
    // The tester's wipe restarts the events on the fresh record, after whatever else it restarts.
    auto& settings = brellow::Settings();
    // The capture copies the old hook before the assignment replaces it, so `before` is the
    // earlier function and not this lambda calling itself.
    settings.restartLiveOps = [before = settings.restartLiveOps] {
        if (before)
            before();
        auto* data = brellow::DataController::Instance();
        if (auto* events = brellow::EventsController::Instance(); events && data && data->HasGameData())
            events->InitializeEventController(data->gameData().eventProgresses);
    };

    auto& lobby = brellow::Lobby();
    lobby.spawnEvents = [] {
        if (auto* events = brellow::EventsController::Instance())
            events->StartAsync(LobbyPass());
    };
    lobby.updateReputationButtons = [](bool propInFlight) {
        if (auto* open = OpenLobby()) {
            open->UpdateReputationNotiButton(propInFlight);
            open->UpdateReputationButton(propInFlight);
        }
    };

    auto& flow = brellow::LevelFlow();
    // All three must hold: a controller, a reputation event object, and a progress entry under the
    // id derived from this hotel.
    flow.hasReputationEvent = [](int hotel) {
        auto* events = brellow::EventsController::Instance();
        return events && brellow::ReputationEvent::Find() &&
               events->GetEventProgressById(brellow::events::EventIdOf(hotel)) != nullptr;
    };
    // The confirm popup still spawns when no event is found, under the fallback prefab name.
    flow.confirmReputationEvent = [](std::function<void()> confirm) {
        auto* event = brellow::ReputationEvent::Find();
        brellow::ReputationConfirmEvent::Spawn(event ? event->eventConfirmPrefab : "ReputationConfirmEvent",
                                               std::move(confirm));
    };

    // Null means no reputation event was found, so the caller must allow for a star without a
    // pack.
    brellow::RewardBoxPacks() = [](int star) -> const brellow::Pack* {
        auto* event = brellow::ReputationEvent::Find();
        return event ? event->RewardOfStar(star) : nullptr;
    };
    return true;
}

// The sheet's answerer holds the raw share pointer, so it is cleared before the connection is
// reset. The lobby and level-flow hooks hold no pointer into the connection.
void DisconnectEvents() {
    brellow::ResetEventServices();
    brellow::ShareSheet::Answerer() = nullptr;
    brellow::RewardBoxPacks() = nullptr;
    gConnection.reset();
}

} // namespace app
