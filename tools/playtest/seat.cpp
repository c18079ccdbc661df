/*
 * Turns the JSON of a look into typed pictures and taps, and implements the seat that drives a
 * headless run directly. That seat caches its latest look, the taps gathered with it and the
 * record. Whatever runs the game through the seat drops all three with Forget first, so the next
 * question builds them anew. Pictures and the time bypass the cache and are read from the running
 * game at each call.
 */
#include "playtest/seat.h"

#include "app/screen_report.h"
#include "engine/core/engine.h"

namespace playtest {

std::vector<Picture> PicturesIn(const engine::Json& look) {
    std::vector<Picture> out;
    for (auto& p : ListIn(look, "pictures")) {
        Picture picture;
        picture.sprite = p.value("sprite", "");
        picture.at = {p.value("x", 0.0f), p.value("y", 0.0f)};
        picture.path = p.value("path", "");
        picture.hud = p.value("hud", false);
        picture.fill = p.value("fill", -1.0f);
        // Tells a missing `fill` from a given one: without the key the picture gets -1 and no
        // ring, while a `fill` of 0 still sets the ring.
        picture.ring = p.contains("fill");
        // Anything but an array of four leaves the colour at the default of Picture.
        if (auto c = p.find("color"); c != p.end() && c->is_array() && c->size() == 4)
            picture.color = {(*c)[0].get<float>(), (*c)[1].get<float>(), (*c)[2].get<float>(),
                             (*c)[3].get<float>()};
        out.push_back(std::move(picture));
    }
    return out;
}

std::vector<engine::ui::Tappable> TapsIn(const engine::Json& look) {
    std::vector<engine::ui::Tappable> out;
    for (auto& t : ListIn(look, "taps")) {
        engine::ui::Tappable tap;
        tap.name = t.value("name", "");
        tap.center = {t.value("x", 0.0f), t.value("y", 0.0f)};
        tap.size = {t.value("w", 0.0f), t.value("h", 0.0f)};
        out.push_back(std::move(tap));
    }
    return out;
}

// The result refers into `part` itself, so it lives no longer than `part` does; the shared empty
// array is static so that it outlives the call.
const engine::Json& ListIn(const engine::Json& part, std::string_view key) {
    static const engine::Json none = engine::Json::array();
    if (!part.is_object())
        return none;
    const auto list = part.find(key);
    return list != part.end() ? *list : none;
}

const engine::Json& Seat::Record() {
    static const engine::Json none = engine::Json::object();
    const auto& look = Look();
    const auto record = look.find("record");
    return record != look.end() ? *record : none;
}

// The reference holds only until the next Forget, which Tap, Drag, Background and a Pass that runs
// frames all call. A caller that needs the look beyond that takes KeptLook.
const engine::Json& HeadlessSeat::Look() {
    return *KeptLook();
}

std::shared_ptr<const engine::Json> HeadlessSeat::KeptLook() {
    if (!look_) {
        // The report fills `taps_` in the same call that builds the look, which is what lets
        // TapsOf pair the two.
        look_ = std::make_shared<const engine::Json>(app::ScreenReport(run_.game(),
                                                                       {.events = false,
                                                                        .pictures = false,
                                                                        .record = false,
                                                                        .services = false,
                                                                        .freshLayout = !run_.justFramed()},
                                                                       &taps_));
    }
    return look_;
}

// Compares addresses, not contents: a copy of the current look is read through TapsIn as well.
std::vector<engine::ui::Tappable> HeadlessSeat::TapsOf(const engine::Json& look) {
    // An earlier look, kept past a renewal, has only its JSON left.
    return look_ && &look == look_.get() ? taps_ : TapsIn(look);
}

std::vector<Picture> HeadlessSeat::Pictures() {
    return app::ScreenPictures(run_.game());
}

const engine::Json& HeadlessSeat::Record() {
    if (!record_)
        record_ = app::ScreenRecord();
    return *record_;
}

void HeadlessSeat::Forget() {
    look_.reset();
    taps_.clear();
    record_.reset();
}

double HeadlessSeat::Now() {
    return run_.game().engine().time().unscaledTime;
}

void HeadlessSeat::Tap(glm::vec2 at) {
    Forget();
    run_.Tap(at);
}

void HeadlessSeat::Drag(glm::vec2 from, glm::vec2 to) {
    Forget();
    run_.Drag(from, to);
}

void HeadlessSeat::Pass(double seconds) {
    const long frames = run_.FramesIn(seconds);
    if (frames <= 0)
        return; // no frame runs, so the look still stands
    Forget();
    // Stops early once the game quits, so fewer frames than asked for may run.
    for (long i = frames; i > 0 && !run_.quit(); --i)
        run_.Frame();
}

bool HeadlessSeat::Background(double seconds) {
    Forget();
    run_.Background(seconds);
    run_.Frame();
    return true;
}

} // namespace playtest
