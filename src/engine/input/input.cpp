/*
 * Gathers one frame's pointer events and remembers a press of pointer 0 until EndFrame forgets
 * everything.
 */
#include "engine/input/input.h"

namespace engine {

void Input::Push(const PointerEvent& e) {
    pointers_.push_back(e);
    if (e.pointerId == 0 && e.kind == PointerEvent::Kind::Down)
        downThisFrame_ = true;
}

void Input::EndFrame() {
    pointers_.clear();
    keys_.clear();
    text_.clear();
    downThisFrame_ = false;
}

} // namespace engine
