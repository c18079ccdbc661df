#pragma once
// A controller that serves the whole game: the first copy to wake registers and sets itself up, a
// later copy removes itself. `keepAcrossScenes` keeps its object when other scenes load.
#include "engine/core/engine.h"
#include "engine/core/single_instance.h"

namespace brellow {

template <class T>
class RegisteredController : public engine::SingleInstance<T> {
    COMPONENT(RegisteredController<T>, engine::SingleInstance<T>)
public:
    bool keepAcrossScenes = true;
    FIELDS(keepAcrossScenes)

    void Awake() override {
        if (!this->RegisterInstance()) {
            engine::Engine::Get().Destroy(this);
            return;
        }
        if (keepAcrossScenes)
            engine::Engine::Get().DontDestroyOnLoad(this->GetObject());
        Register();
    }

protected:
    // The controller's set-up, run once when it registers.
    virtual void Register() = 0;
};

} // namespace brellow
