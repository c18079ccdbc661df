#include "engine/input/input.h"

namespace engine {

void Input::Push(const PointerEvent& e) {
    pointers_.push_back(e);
    if (e.pointerId != 0)
        return;
    position_ = e.position;
    if (e.kind == PointerEvent::Kind::Down) {
        held_ = true;
        downThisFrame_ = true;
    } else if (e.kind == PointerEvent::Kind::Up || e.kind == PointerEvent::Kind::Cancel) {
        held_ = false;
        upThisFrame_ = true;
    }
}

void Input::EndFrame() {
    pointers_.clear();
    keys_.clear();
    text_.clear();
    downThisFrame_ = upThisFrame_ = false;
}

} // namespace engine
