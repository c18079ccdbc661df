#pragma once
// Draws the cut-out skeleton on its object as part of a canvas: one art pixel to a canvas unit, the
// skeleton's root at the node's pivot. Screen figures (the loading screen's doors, result-screen staff)
// use it with a SkeletonAnimation that runs in real time.
#include "engine/ui/graphic.h"

namespace brellow {

class SkeletonGraphic : public engine::ui::Graphic {
    COMPONENT(SkeletonGraphic, engine::ui::Graphic)
public:
    SkeletonGraphic() { raycastTarget = false; }
    void Draw(engine::ui::UiDrawContext& context) override;
};

} // namespace brellow
