/*
 * Runs scene switches one after another in a single routine. LoadScene either starts that routine
 * or leaves a name in pending_, which the routine picks up once the scene it is bringing has
 * opened. Within a switch the order matters: the loading scene is up before the old scene is
 * unloaded, and the target becomes active before the loading scene goes.
 */
#include "foundation/scene/scene_controller.h"

#include "engine/core/log.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/load_scene_controller.h"

#include <algorithm>
#include <utility>

namespace brellow {

void SceneController::Register() {
    engine::Engine::Get().time().timeScale = 1;
}

void SceneController::LoadScene(std::string sceneName, bool saveData, bool, bool) {
    // Saved at the time of the request, even if the switch then has to wait or turns out not to be
    // needed.
    if (saveData)
        DataController::Required().SaveData();
    // Two switches at once would unload each other's scenes: a later one waits for the running one.
    if (switching_) {
        // Asking again for the scene on its way also drops a waiting request: with A loading, B
        // and then A leaves nothing pending, and the player ends up in A.
        pending_ = sceneName == target_ ? std::string() : std::move(sceneName);
        return;
    }
    StartRoutine(SwitchScene(std::move(sceneName)));
}

engine::Routine SceneController::SwitchScene(std::string sceneName) {
    auto& engine = engine::Engine::Get();
    switching_ = true;
    // Clears switching_ however the routine ends, the early return after a failed load included;
    // otherwise each later request would only wait.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{switching_};

    for (;;) {
        target_ = sceneName;
        pending_.clear();
        engine::Operation loadingAsyncTask = engine.LoadSceneAsync(LOADING_SCENE);
        while (!loadingAsyncTask.Ready())
            co_await engine::RealSeconds(CHECK_INTERVAL);

        engine::Ref<LoadSceneController> loadController(engine.FindObjectOfType<LoadSceneController>());
        if (!loadController)
            engine::LogErrorF("the scene \"{}\" has no LoadSceneController", LOADING_SCENE);
        co_await engine::RealSeconds(REVEAL_WAIT);

        // The scene the switch started from goes while the bar fills to its middle.
        engine::Scene* current = engine.activeScene();
        engine::Operation asyncTask;
        if (current && current->name() != LOADING_SCENE)
            asyncTask = engine.UnloadSceneAsync(current->name());
        co_await engine::RealSeconds(CHECK_INTERVAL);
        float progress = 0;
        // Each look adds at most 0.06 and keeps the bar within half of the unload's progress: an
        // unload half done holds it at 0.25. The loop ends early once the unload is ready, and the
        // second half of the bar belongs to the load.
        while (!asyncTask.Ready() && asyncTask.State() && progress < 0.5f) {
            co_await engine::RealSeconds(CHECK_INTERVAL);
            progress = std::min(progress + UNLOAD_BAR_STEP, asyncTask.Progress() * 0.5f);
            if (loadController)
                loadController->UpdateLoadingBar(progress);
        }

        asyncTask = engine.LoadSceneAsync(sceneName);
        co_await engine::RealSeconds(CHECK_INTERVAL);
        for (;;) {
            if (loadController)
                loadController->UpdateLoadingBar(0.5f + asyncTask.Progress() * 0.5f);
            co_await engine::RealSeconds(CHECK_INTERVAL);
            if (asyncTask.Ready())
                break;
        }

        if (!engine.SetActiveScene(engine.FindScene(sceneName))) {
            engine::LogErrorF("the scene \"{}\" did not load; the loading screen stays", sceneName);
            co_return;
        }
        if (loadController) {
            loadController->FadeOut();
            loadController->PlayEndAnimation();
        }
        co_await engine::RealSeconds(OPENING_WAIT);
        engine::Operation loadingGone = engine.UnloadSceneAsync(LOADING_SCENE);
        if (pending_.empty())
            co_return;
        // Asked for while this switch ran: it follows from the scene just opened, with a loading
        // screen of its own.
        while (!loadingGone.Ready() && loadingGone.State())
            co_await engine::RealSeconds(CHECK_INTERVAL);
        sceneName = std::exchange(pending_, {});
    }
}

} // namespace brellow
