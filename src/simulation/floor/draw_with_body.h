#pragma once
// A part laid over a station's body, such as a fridge's door, drawn with that body rather than at a
// fixed order of its own: it covers the body and is covered, as the body is, by whoever stands in
// front of the station.
#include "engine/core/object.h"
#include "engine/core/reflect.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace engine {
class Renderer;
} // namespace engine

namespace brellow {

// Draws the renderers of its object and its children at `body`'s sorting order (the parent's renderer
// when no body is set), `inFront` ground units in front of its ground y.
class DrawWithBody : public engine::Component {
    COMPONENT(DrawWithBody, engine::Component)
public:
    // Ground units. Items set down on a station stand further in front, so a part never hides them.
    static constexpr float IN_FRONT = 0.005f;
    engine::Ref<engine::Object> body;
    // What a station gives off as it works (steam, a glow, a sparkle) stands further in front than the
    // items set down on it, so that it covers them too, and still behind whoever stands at the station.
    float inFront = IN_FRONT;
    FIELDS(body, inFront)

    void OnEnable() override;
    void Update() override;

private:
    void Follow();
    // What Follow found, at the tree version it was found at.
    engine::Object* owner_ = nullptr;
    engine::Renderer* under_ = nullptr;
    std::vector<engine::Renderer*> renderers_;
    std::optional<uint64_t> foundAt_;
};

} // namespace brellow
