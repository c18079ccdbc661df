#pragma once
// The showcase's panel: opening it stops the floor (time scale 0) and springs the panel in on real
// time; its clock sweeps on real time too, so it runs while the game stands still.
#include "engine/ui/graphic.h"

namespace app {

class ShowcasePanel : public engine::Component {
    COMPONENT(ShowcasePanel, engine::Component)
public:
    engine::Ref<engine::Object> panel;
    engine::Ref<engine::ui::Image> clock;
    float sweepSeconds = 4;
    FIELDS(panel, clock, sweepSeconds)
    void Open();
    void Close();
    OPERATIONS(Open, Close)
    void Update() override;
};

} // namespace app
