#pragma once
// Gives a button its click sound, through the audio controller.
#include "engine/core/object.h"
#include "engine/ui/selectable.h"

#include <string>

namespace brellow {

class ButtonClickAudio : public engine::Component {
    COMPONENT(ButtonClickAudio, engine::Component)
public:
    std::string btnClickAudio = "sound/effects/button";
    FIELDS(btnClickAudio)

    void Start() override;
    void OnDestroy() override;

private:
    engine::Ref<engine::ui::Button> button_;
    int listener_ = 0;
};

} // namespace brellow
