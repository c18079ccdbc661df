#pragma once
// Moves the hotel camera between its close level view and its wide lobby view, and shakes it. Both
// run in real time, so they go on while the game is paused.
#include "engine/core/routine.h"
#include "engine/core/single_instance.h"
#include "engine/render/renderer.h"

#include <glm/glm.hpp>

namespace brellow {

class CameraZoomController : public engine::SingleInstance<CameraZoomController> {
    COMPONENT(CameraZoomController, engine::SingleInstance<CameraZoomController>)
public:
    static constexpr float ZOOM_DURATION = 0.8f; // seconds, real time
    static constexpr float SHAKE_STEP = 0.05f;   // seconds between two shake offsets, real time
    static constexpr float SHAKE_SPREAD = 0.1f;  // an offset is up to this times the magnitude

    float zoomInSize = 4.2f;         // orthographic size of the level view
    glm::vec3 zoomInPos{0, 0, -10};  // camera position of the level view
    float zoomOutSize = 5.4f;        // orthographic size of the lobby view
    glm::vec3 zoomOutPos{0, 0, -10}; // camera position of the lobby view
    FIELDS(zoomInSize, zoomInPos, zoomOutSize, zoomOutPos)

    // Each hotel scene's camera takes over from the one before.
    void Awake() override;
    void OnDestroy() override;

    // Eases size and position to the level view over 0.8 s, linearly, after `delay` seconds.
    void ZoomIn(float delay);
    // The same towards the lobby view.
    void ZoomOut(float delay);
    OPERATIONS(ZoomIn, ZoomOut)

    // Every 0.05 s for `duration` seconds, puts the camera at its position plus a random offset of up
    // to 0.1 × `magnitude` on each axis; then puts it back.
    engine::Routine Shake(float duration, float magnitude);

    engine::Camera& camera() const;

private:
    void Zoom(float size, glm::vec3 position, float delay);
};

} // namespace brellow
