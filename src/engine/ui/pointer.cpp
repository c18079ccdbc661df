/*
 * Finds an object's pointer handlers, adding the component on first use.
 */
#include "engine/ui/pointer.h"

namespace engine::ui {

PointerEvents& PointerEvents::On(Object& object) {
    if (auto* pe = object.GetComponent<PointerEvents>())
        return *pe;
    return *object.AddComponent<PointerEvents>();
}

} // namespace engine::ui
