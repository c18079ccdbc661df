#include "simulation/level/floor_services.h"

#include "engine/core/engine.h"
#include "engine/render/renderer.h"

#include <algorithm>
#include <vector>

namespace brellow {

namespace {
FloorServices gFloor;
// The clips already heard on the frame `gHeardFrame`: many stations or guests can make the same sound
// on one frame (the magic hat finishes every station at once), and the player hears it once.
uint64_t gHeardFrame = 0;
std::vector<std::string> gHeard;
} // namespace

FloorServices& Floor() {
    return gFloor;
}

void ResetFloorServices() {
    gFloor = {};
    gHeard.clear();
}

void PlayFloorSound(const std::string& clip) {
    if (clip.empty() || !gFloor.playSfx)
        return;
    const uint64_t frame = engine::Engine::Exists() ? engine::Engine::Get().frame() : 0;
    if (frame != gHeardFrame) {
        gHeardFrame = frame;
        gHeard.clear();
    }
    if (std::find(gHeard.begin(), gHeard.end(), clip) != gHeard.end())
        return;
    gHeard.push_back(clip);
    gFloor.playSfx(clip);
}

engine::Camera* FloorCamera() {
    if (gFloor.camera)
        if (auto* camera = gFloor.camera())
            return camera;
    return engine::Camera::Main();
}

} // namespace brellow
