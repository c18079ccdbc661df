#pragma once
// Pointer handlers. The EventSystem sends each event to the nearest PointerEvents, from the object hit
// up through its parents, that has a listener for it; any component can listen. In the world, an
// object is picked by its Collider2D when it (or a parent) has a PointerEvents. A click is a press
// and release on the same handler with no drag between. A drag starts once the pointer has moved
// `EventSystem::dragThreshold` screen pixels from where it went down, and cancels the click.
#include "engine/core/signal.h"

#include <glm/glm.hpp>

namespace engine::ui {

struct PointerData {
    int pointerId = 0;
    glm::vec2 position{0, 0};      // screen pixels, y down
    glm::vec2 delta{0, 0};         // since the previous event, screen pixels
    glm::vec2 pressPosition{0, 0}; // where it went down
    glm::vec2 wheel{0, 0};         // scroll steps (onScroll)
    bool dragging = false;
    Object* hit = nullptr; // what the pointer is over: a UI graphic or a picked world object
};

class PointerEvents : public Component {
    COMPONENT(PointerEvents, Component)
public:
    Signal<const PointerData&> onPointerDown;
    Signal<const PointerData&> onPointerUp;
    Signal<const PointerData&> onPointerEnter;
    Signal<const PointerData&> onPointerExit;
    Signal<const PointerData&> onPointerClick;
    Signal<const PointerData&> onBeginDrag;
    Signal<const PointerData&> onDrag;
    Signal<const PointerData&> onEndDrag;
    Signal<const PointerData&> onScroll; // mouse wheel
    FIELDS(onPointerDown, onPointerUp, onPointerEnter, onPointerExit, onPointerClick, onBeginDrag, onDrag,
           onEndDrag, onScroll)

    // Takes presses (down, up or click).
    bool HandlesPress() const {
        return onPointerDown.ListenerCount() || onPointerUp.ListenerCount() || onPointerClick.ListenerCount();
    }
    bool HandlesDrag() const {
        return onBeginDrag.ListenerCount() || onDrag.ListenerCount() || onEndDrag.ListenerCount();
    }
    bool HandlesScroll() const { return onScroll.ListenerCount() > 0; }

    // The object's PointerEvents, added if it has none.
    static PointerEvents& On(Object& object);
};

} // namespace engine::ui
