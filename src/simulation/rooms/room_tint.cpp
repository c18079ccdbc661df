/*
 * Copies one colour onto each listed renderer, passing over empty references.
 */
#include "simulation/rooms/room_tint.h"

namespace brellow {

void RoomTint::Apply() {
    for (auto& r : renderers)
        if (r)
            r->color = color;
}

} // namespace brellow
