#include "playtest/seat.h"

#include "app/screen_report.h"
#include "engine/core/engine.h"

namespace playtest {

const engine::Json& HeadlessSeat::Look() {
    if (!look_)
        look_ = app::ScreenReport(run_.game(), false);
    return *look_;
}

double HeadlessSeat::Now() {
    return run_.game().engine().time().unscaledTime;
}

void HeadlessSeat::Tap(glm::vec2 at) {
    look_.reset();
    run_.Tap(at);
}

void HeadlessSeat::Drag(glm::vec2 from, glm::vec2 to) {
    look_.reset();
    run_.Drag(from, to);
}

void HeadlessSeat::Pass(double seconds) {
    look_.reset();
    for (long i = run_.FramesIn(seconds); i > 0 && !run_.quit(); --i)
        run_.Frame();
}

bool HeadlessSeat::Background(double seconds) {
    look_.reset();
    run_.Background(seconds);
    run_.Frame();
    return true;
}

} // namespace playtest
