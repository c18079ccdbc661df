#pragma once
// Shows or hides what a reference points at: an object, or a component's object. A reference to
// nothing is left alone, so screens can switch optional parts of their templates without checks.
#include "engine/core/object.h"
#include "engine/core/ref.h"

namespace engine {

inline void Show(const Ref<Object>& object, bool shown) {
    if (auto* o = object.Get())
        o->SetActive(shown);
}

template <class T>
void Show(const Ref<T>& part, bool shown) {
    if (auto* p = part.Get())
        p->GetObject().SetActive(shown);
}

} // namespace engine
