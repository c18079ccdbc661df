/*
 * Connects buttons to the scene controller and holds a button back until its press can succeed.
 * WaitForGameData hides and disables the button in Awake, then polls for the record and the
 * current level. OnClickSplashPlayBtn needs that same level to find the hotel whose scene it
 * loads, and throws if it is missing.
 */
#include "foundation/scene/scene_loader.h"

#include "engine/core/log.h"
#include "engine/tween/tween.h"
#include "foundation/save/data_controller.h"
#include "foundation/scene/scene_controller.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/tables/level_data_controller.h"

namespace brellow {
namespace {
SceneController& Scenes() {
    if (auto* s = SceneController::Instance())
        return *s;
    throw engine::ScriptError("no scene controller is registered");
}
} // namespace

void SceneLoader::OnClickLoadScene(std::string sceneName) {
    Scenes().LoadScene(std::move(sceneName), saveData, false, false);
}

void SceneLoader::OnClickSplashPlayBtn() {
    auto* levels = LevelDataController::Instance();
    auto* hotels = HotelDataController::Instance();
    if (!levels || !levels->currentLevel || !hotels)
        throw engine::ScriptError("the play button is pressed before the current level is known");
    const HotelData* hotel = hotels->GetHotelDataById(levels->currentLevel->chapter);
    if (!hotel)
        throw engine::ScriptError("no hotel " + std::to_string(levels->currentLevel->chapter) +
                                  " for the current level");
    // Disabled only after the lookups, so that a throw above leaves the button usable. A second
    // tap can't ask for the switch again.
    if (auto* b = GetComponent<engine::ui::Button>())
        b->SetInteractable(false);
    Scenes().LoadScene(hotel->sceneName, false, false, false);
}

bool WaitForGameData::GameDataReady() {
    auto* data = DataController::Instance();
    auto* levels = LevelDataController::Instance();
    return data && data->HasGameData() && levels && levels->currentLevel;
}

void WaitForGameData::Awake() {
    // A button assigned in the scene takes precedence over the object's own.
    if (!button)
        button = GetComponent<engine::ui::Selectable>();
    if (auto* b = button.Get())
        b->SetInteractable(false);
    GetObject().transform.localScale = {0, 0, 1};
}

void WaitForGameData::Start() {
    StartRoutine(Appear());
}

engine::Routine WaitForGameData::Appear() {
    co_await engine::Until(&WaitForGameData::GameDataReady);
    engine::TweenScale(GetObject(), glm::vec3(1, 1, 1), APPEAR_DURATION)
        .Ease(engine::Ease::OutBack)
        .Realtime();
    // Not held back until the tween ends: taps count from the moment the button starts to grow.
    if (auto* b = button.Get())
        b->SetInteractable(true);
}

} // namespace brellow
