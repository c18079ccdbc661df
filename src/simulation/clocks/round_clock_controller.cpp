/*
 * Swaps a dial's faces and sets the fill of the one on show. Both SetFillAmount forms go through
 * SwitchTo, which returns at once while the face stays the same, so repeated fill updates don't
 * restart an animation. They share currentActiveClock: HideAfterDelay puts it back to -1, so the
 * next fill shows its face afresh.
 */
#include "simulation/clocks/round_clock_controller.h"

#include "engine/anim/animator.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace brellow {

namespace {
void PlayState(engine::Object* face, const char* state) {
    if (!face)
        return;
    // A state the animator lacks is skipped, so a face without that animation still shows and
    // hides.
    if (auto* animator = face->GetComponent<engine::Animator>(); animator && animator->HasState(state))
        animator->Play(state, true);
}
} // namespace

void RoundClockController::Awake() {
    if (clocks.size() != clockFillLayers.size())
        engine::LogErrorF("{}: {} clock faces but {} fills", GetObject().Path(), clocks.size(),
                          clockFillLayers.size());
}

void RoundClockController::SwitchTo(int index, bool appear) {
    if (index == currentActiveClock)
        return;
    // The lower bound covers -1, when there is no old face to put out.
    if (currentActiveClock >= 0 && currentActiveClock < static_cast<int>(clocks.size()))
        if (auto* face = clocks[currentActiveClock].Get())
            face->SetActive(false);
    currentActiveClock = index;
    if (appear) {
        ShowClock(index);
    } else {
        engine::Object& face = *clocks.at(index);
        face.SetActive(true);
        PlayState(&face, "Shown");
    }
}

void RoundClockController::SetFillAmount(float fillAmount, int clockIndex) {
    SwitchTo(clockIndex, true);
    clockFillLayers.at(currentActiveClock)->fillAmount = fillAmount;
}

void RoundClockController::SetFillAmount(float fillAmount, bool isCooking) {
    // The late test is strict: finished work at exactly 0.75 shows face 1, at 0.76 face 2.
    if (isCooking)
        SwitchTo(0, true);
    else if (fillAmount > WORK_LATE_FILL)
        SwitchTo(2, false);
    else
        SwitchTo(1, true);
    clockFillLayers.at(currentActiveClock)->fillAmount = fillAmount;
}

void RoundClockController::ShowClock(int index) {
    engine::Object& face = *clocks.at(index);
    face.SetActive(true);
    PlayState(&face, "Appear");
}

void RoundClockController::HideClock() {
    StartAsync(HideAfterDelay());
}

engine::Async<> RoundClockController::HideAfterDelay() {
    if (currentActiveClock >= 0 && currentActiveClock < static_cast<int>(clocks.size()))
        PlayState(clocks[currentActiveClock].Get(), "Disappear");
    co_await engine::RealSeconds(HIDE_DELAY);
    // Goes over every face, not just the one that played "Disappear", since another may have come
    // up during the wait.
    for (auto& face : clocks)
        if (face)
            face->SetActive(false);
    currentActiveClock = -1;
}

} // namespace brellow
