#pragma once
// A controller of which the game has one at a time, reached through T::Instance(). Which copy
// becomes the instance, and when, is the controller's own rule: it calls RegisterInstance() (from
// Awake, Start or an initializer). The reference is weak, so a destroyed instance reads as none, and
// a new engine starts with none.
#include "engine/core/object.h"

namespace engine {

template <class T>
class SingleInstance : public Component {
    COMPONENT(SingleInstance<T>, Component)
public:
    static T* Instance() { return instance_.Get(); }

protected:
    // Makes this the instance unless another live one holds the place; returns whether it did.
    bool RegisterInstance() {
        if (instance_ && instance_.Get() != static_cast<T*>(this))
            return false;
        instance_ = static_cast<T*>(this);
        return true;
    }
    // Takes the place even if another holds it.
    void ReplaceInstance() { instance_ = static_cast<T*>(this); }
    void ClearInstance() {
        if (instance_.Get() == static_cast<T*>(this))
            instance_.Reset();
    }

private:
    static inline Ref<T> instance_;
};

} // namespace engine
