#pragma once
// A world sprite shown in part: a pie of it swept round its middle, the way a dial or a round clock
// fills. Placed, sized, tinted and ordered like a SpriteRenderer.
#include "engine/render/sprite_renderer.h"

namespace engine {

class RadialFillRenderer : public SpriteRenderer {
    COMPONENT(RadialFillRenderer, SpriteRenderer)
public:
    float fillAmount = 1;      // part of a full turn shown, 0..1
    float fillStart = 90;      // where the sweep starts: degrees counter-clockwise from the right; 90 top
    bool fillClockwise = true; // as seen on screen (a flipped sprite mirrors it)
    FIELDS(fillAmount, fillStart, fillClockwise)

    void SetFillAmount(float amount) { fillAmount = amount; }
    OPERATIONS(SetFillAmount)

    void Render(RenderContext& context) override;
};

} // namespace engine
