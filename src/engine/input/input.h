#pragma once
// Pointer and keyboard input as the game sees it: the mouse stands in for a finger.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine {

struct PointerEvent {
    enum class Kind { Down, Move, Up, Wheel, Cancel };
    Kind kind = Kind::Move;
    int pointerId = 0;
    glm::vec2 position{0, 0}; // screen pixels, y down
    glm::vec2 wheel{0, 0};    // scroll steps (Wheel only)
};

struct KeyEvent {
    enum class Key { Other, Backspace, Delete, Enter, Escape, Left, Right, Home, End, Tab };
    Key key = Key::Other;
    bool down = true;
};

// Filled by the platform before the frame, read during it. Cleared at the start of the next frame.
class Input {
public:
    void Push(const PointerEvent& e);
    void Push(const KeyEvent& e) { keys_.push_back(e); }
    void PushText(const std::string& utf8) { text_ += utf8; }
    // Called by the engine's input phase after dispatch; forgets this frame's events.
    void EndFrame();

    const std::vector<PointerEvent>& pointerEvents() const { return pointers_; }
    const std::vector<KeyEvent>& keyEvents() const { return keys_; }
    const std::string& text() const { return text_; }
    // The primary pointer went down during this frame.
    bool PointerDownThisFrame() const { return downThisFrame_; }

private:
    std::vector<PointerEvent> pointers_;
    std::vector<KeyEvent> keys_;
    std::string text_;
    bool downThisFrame_ = false;
};

} // namespace engine
