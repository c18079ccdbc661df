#include "simulation/level/floor_services.h"

#include "engine/render/renderer.h"

namespace brellow {

namespace {
FloorServices gFloor;
}

FloorServices& Floor() {
    return gFloor;
}

void ResetFloorServices() {
    gFloor = {};
}

void PlayFloorSound(const std::string& clip) {
    if (!clip.empty() && gFloor.playSfx)
        gFloor.playSfx(clip);
}

engine::Camera* FloorCamera() {
    if (gFloor.camera)
        if (auto* camera = gFloor.camera())
            return camera;
    return engine::Camera::Main();
}

} // namespace brellow
