/*
 * Hangs the tutorial triggers on the shared mission-start hook and publishes a JSON picture of the
 * tutorial on the state board. ConnectTutorial moves the callback already in the hook into its own
 * and runs it first, so whoever sets that hook outright has to come earlier. The publication stays
 * in a file-level pointer until DisconnectTutorial drops it.
 */
#include "app/connect_tutorial.h"

#include "app/state_board.h"
#include "engine/core/engine.h"
#include "engine/render/renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "foundation/util/services.h"
#include "tutorial/game_events.h"
#include "tutorial/tutorial_controller.h"
#include "tutorial/tutorial_pointer.h"

#include <memory>
#include <utility>

namespace app {
namespace {

std::unique_ptr<StateBoard::Publication> gPublished;

glm::vec2 ScreenPoint(const engine::Object& object) {
    auto* ui = engine::ui::UiSystem::Current();
    const glm::ivec2 screen = ui ? ui->ScreenSize() : glm::ivec2(0);
    // An interface object already has a rectangle on the screen; anything else goes through the
    // main camera. Without a camera the point is (0, 0).
    if (auto* rect = object.GetComponent<engine::ui::RectTransform>())
        return rect->ScreenRect().Center();
    auto* camera = engine::Camera::Main();
    return camera ? camera->WorldToScreenPoint(glm::vec2(object.Position()), screen) : glm::vec2(0);
}

// What a player sees of the tutorial now: whether one runs, the controls its dialogs wait for, and
// what its hands point at.
engine::Json TutorialState() {
    auto& engine = engine::Engine::Get();
    engine::Json state = engine::Json::object();
    auto* holder = brellow::TutorialController::AnyRunning();
    state["holder"] = holder ? holder->GetObject().name : std::string();
    // The step key is missing, not empty, when nothing runs or the steps have no current state.
    if (holder)
        if (auto* steps = holder->Steps(); steps && steps->CurrentState())
            state["step"] = steps->CurrentStateName();
    auto taps = engine::Json::array();
    for (auto* tap : engine.FindObjectsOfType<brellow::TutorialTap>())
        if (!brellow::TutorialController::HiddenAt(tap->GetObject()))
            taps.push_back(tap->GetObject().Path());
    auto points = engine::Json::array();
    for (auto* pointer : engine.FindObjectsOfType<brellow::TutorialPointer>()) {
        // A pointer that is off its target, has none or is hidden adds no point.
        auto* target = pointer->Target();
        if (!pointer->OnTarget() || !target || brellow::TutorialController::HiddenAt(pointer->GetObject()))
            continue;
        const glm::vec2 at = ScreenPoint(*target);
        points.push_back({{"target", target->Path()}, {"x", at.x}, {"y", at.y}});
    }
    // Worked out before the moves below, which take the arrays' contents. A lone tap or hand
    // counts as running even with no holder.
    state["running"] = holder != nullptr || !taps.empty() || !points.empty();
    state["taps"] = std::move(taps);
    state["points"] = std::move(points);
    return state;
}

} // namespace

void ConnectTutorial() {
    // The triggers arm on the first record of the run; a record adopted later keeps them as they are.
    auto& start = brellow::Services().startMissions;
    start = [others = std::move(start)](std::vector<brellow::MissionProgress>& saved) {
        if (others)
            others(saved);
        if (auto* triggers = brellow::EventManager::Instance())
            triggers->InitiateGameEvent();
    };
    gPublished =
        std::make_unique<StateBoard::Publication>(StateBoard::Publish(board::tutorial, TutorialState));
}

void DisconnectTutorial() {
    gPublished.reset();
}

} // namespace app
