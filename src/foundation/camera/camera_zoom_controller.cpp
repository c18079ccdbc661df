/*
 * Runs the camera's zooms and its shake on the object that carries the Camera component. Both
 * zooms share one helper, which starts a size tween and a position tween with the same delay and
 * duration. The shake is a routine that sets the position itself between short waits.
 */
#include "foundation/camera/camera_zoom_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tween/tween.h"

namespace brellow {

void CameraZoomController::Awake() {
    ReplaceInstance();
}

void CameraZoomController::OnDestroy() {
    ClearInstance();
}

engine::Camera& CameraZoomController::camera() const {
    if (auto* c = GetComponent<engine::Camera>())
        return *c;
    throw engine::ScriptError(GetObject().Path() + ": the camera zoom needs a Camera on its object");
}

void CameraZoomController::ZoomIn(float delay) {
    Zoom(zoomInSize, zoomInPos, delay);
}

void CameraZoomController::ZoomOut(float delay) {
    Zoom(zoomOutSize, zoomOutPos, delay);
}

void CameraZoomController::Zoom(float size, glm::vec3 position, float delay) {
    engine::Camera* cam = &camera();
    // The start size is read here, at the call, before the delay has run.
    engine::Tween::To<float>(cam, cam->size, size, ZOOM_DURATION, [cam](float s) { cam->size = s; })
        .Delay(delay)
        .Realtime();
    engine::TweenPosition(GetObject(), position, ZOOM_DURATION).Delay(delay).Realtime();
}

engine::Routine CameraZoomController::Shake(float duration, float magnitude) {
    engine::Object& object = GetObject();
    // Each offset is added to this one position, so offsets don't add up. A duration of 0.12 gives
    // three, at 0, 0.05 and 0.10.
    const glm::vec3 origin = object.Position();
    auto& random = engine::Engine::Get().random();
    for (float elapsed = 0; elapsed < duration; elapsed += SHAKE_STEP) {
        const float a = random.Range(-SHAKE_SPREAD, SHAKE_SPREAD);
        const float b = random.Range(-SHAKE_SPREAD, SHAKE_SPREAD);
        object.SetPosition(origin + glm::vec3(a * magnitude, b * magnitude, 0));
        co_await engine::RealSeconds(SHAKE_STEP);
    }
    object.SetPosition(origin);
}

} // namespace brellow
