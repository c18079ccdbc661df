#pragma once
// The round clock over a guest, a room or a station: a dial that fills as a wait or a work goes on.
// It has three faces (0, 1, 2: green, yellow and red for patience), each a child with its own fill, and
// shows at most one. Each face's animator has "Appear" (the pop when it is shown), "Disappear" and
// "Shown" (its resting look).
#include "engine/core/object.h"
#include "engine/render/radial_fill_renderer.h"

#include <vector>

namespace brellow {

class RoundClockController : public engine::Component {
    COMPONENT(RoundClockController, engine::Component)
public:
    static constexpr double HIDE_DELAY = 0.25;     // real seconds from HideClock to hidden
    static constexpr float WORK_LATE_FILL = 0.75f; // past this a finished work shows the last face

    std::vector<engine::Ref<engine::Object>> clocks;
    std::vector<engine::Ref<engine::RadialFillRenderer>> clockFillLayers; // one per face, same index
    FIELDS(clocks, clockFillLayers)

    int currentActiveClock = -1; // the face shown; -1: none

    // Shows face `clockIndex` (with "Appear" when it wasn't the one shown) filled to `fillAmount`.
    void SetFillAmount(float fillAmount, int clockIndex);
    // A work clock: face 0 while cooking; once the work is done, face 1 up to a fill of 0.75 and face 2
    // beyond it, the last one without "Appear".
    void SetFillAmount(float fillAmount, bool isCooking);
    // Makes face `index` visible and plays its "Appear".
    void ShowClock(int index);
    // Plays "Disappear" on the face shown, then 250 ms of real time later hides every face. Returns at
    // once; a face shown meanwhile goes too.
    void HideClock();

    void Awake() override;

private:
    void SwitchTo(int index, bool appear);
    engine::Async<> HideAfterDelay();
};

} // namespace brellow
