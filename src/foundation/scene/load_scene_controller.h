#pragma once
// The loading screen of a scene switch: its pictures and label fade in, the bar shows after a moment
// and fills as the switch reports, and at the end everything fades out while the opening animation plays.
// All of it in real time.
#include "engine/core/object.h"
#include "engine/render/color.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "foundation/anim/animation_controllers.h"

#include <vector>

namespace brellow {

class LoadSceneController : public engine::Component {
    COMPONENT(LoadSceneController, engine::Component)
public:
    static constexpr float FADE_DURATION = 0.5f; // seconds, real time
    static constexpr double BAR_DELAY = 1.66;    // seconds before the bar shows

    std::vector<engine::Ref<engine::ui::Image>> images;               // fade together
    engine::Ref<engine::ui::RectTransform> mask;                      // its width reveals the bar
    engine::Ref<engine::ui::Label> loadingText;                       // fades with the images
    engine::Ref<SpineGraphicAnimationController> animationController; // plays "open"
    engine::Ref<engine::Object> loadingBar;                           // hidden for the first 1.66 s
    FIELDS(images, mask, loadingText, animationController, loadingBar)

    float originMaskWidth = 0, originMaskHeight = 0; // the mask's full size, recorded at start

    void Start() override;

    // Tweens the colour of the images and the label from white at `startAlpha` to white at `endAlpha`.
    void Fade(float startAlpha, float endAlpha, float duration);
    void UpdateImageColor(engine::Color color);
    void FadeOut();
    // `percent` from 0 to 1: the mask's width share.
    void UpdateLoadingBar(float percent);
    void PlayEndAnimation();
    OPERATIONS(FadeOut, UpdateLoadingBar, PlayEndAnimation)

private:
    engine::Routine Open();
};

} // namespace brellow
