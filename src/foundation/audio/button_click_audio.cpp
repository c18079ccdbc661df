/*
 * Plays a sound on each click of the button on the same object, from Start until destruction.
 */
#include "foundation/audio/button_click_audio.h"

#include "foundation/audio/audio_controller.h"

namespace brellow {

void ButtonClickAudio::Start() {
    auto* button = GetComponent<engine::ui::Button>();
    if (!button)
        return;
    button_ = button;
    listener_ = button->onClick.AddListener([this] {
        if (auto* audio = AudioController::Instance())
            audio->PlaySfx(btnClickAudio, false, 0);
    });
}

void ButtonClickAudio::OnDestroy() {
    // The listener captures this component, so it must not outlive it.
    if (auto* b = button_.Get())
        b->onClick.RemoveListener(listener_);
}

} // namespace brellow
