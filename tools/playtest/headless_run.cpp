/*
 * Plays the game from outside: input is queued as pointer events or text, then a frame is stepped
 * for the game to take it in. Frame() first waits in real time for requests in flight and
 * afterwards picks up the game's own wish to quit. Once quit_ is set, Frame, Background and Quit
 * return at once, so a script may go on calling them. Find, Showing and State read what the last
 * step left, and Find answers a failed lookup with the reason in words.
 */
#include "playtest/headless_run.h"

#include "app/screen_report.h"
#include "app/state_board.h"
#include "engine/core/log.h"
#include "engine/ui/state_machine.h"
#include "platform/clock.h"

#include <chrono>
#include <cmath>
#include <thread>

namespace playtest {
namespace {

using Kind = engine::PointerEvent::Kind;

// A drag lasts this long, as a quick swipe does.
constexpr double kDragSeconds = 0.2;
// Every object of the loaded scenes whose path `name` names.
void FindObjects(const engine::Object& object, const std::string& name,
                 std::vector<const engine::Object*>& out) {
    // A match does not end the descent: for "B" both "A/B" and "A/B/B" are listed, the parent
    // first.
    if (PathEndsWith(object.Path(), name))
        out.push_back(&object);
    for (auto& child : object.children())
        FindObjects(*child, name, out);
}

std::vector<const engine::Object*> ObjectsNamed(engine::Engine& engine, const std::string& name) {
    std::vector<const engine::Object*> out;
    auto search = [&](const engine::Scene& scene) {
        for (auto& root : scene.roots())
            FindObjects(*root, name, out);
    };
    search(engine.persistentScene());
    // Unloaded scenes and template libraries are left out, so a name found only there counts as
    // naming nothing.
    for (auto& scene : engine.scenes())
        if (scene->loaded() && !scene->isTemplateLibrary())
            search(*scene);
    return out;
}

// An object counts as within itself, so a hit on it or on anything below it is its own.
bool IsWithin(const engine::Object& object, const engine::Object& ancestor) {
    for (auto* o = &object; o; o = o->parent())
        if (o == &ancestor)
            return true;
    return false;
}

// Whether a mask above `object` hides `point` of it (HitTest has laid out just before).
bool OutsideItsMask(const engine::ui::UiSystem& ui, const engine::Object& object, glm::vec2 point) {
    for (auto& node : ui.nodes())
        if (node.object == &object)
            return node.masked && !node.clip.Contains(point);
    return false;
}

engine::Json FieldOr(std::string_view field, engine::Json fallback) {
    if (auto value = app::StateBoard::Read(field))
        return std::move(*value);
    return fallback;
}

} // namespace

// For "Lobby/Play" and "Play" the character at 10 - 4 - 1 = 5 is the '/', so it matches;
// "Lobby/xPlay" has an 'x' there and does not. Equal lengths are tested first, which keeps the
// index from falling below zero. An empty name is refused, as every string ends with it.
bool PathEndsWith(const std::string& path, const std::string& name) {
    if (name.empty() || !path.ends_with(name))
        return false;
    return path.size() == name.size() || path[path.size() - name.size() - 1] == '/';
}

// seed_ is declared before game_, so it is read before the options are moved away.
HeadlessRun::HeadlessRun(app::GameOptions options, ErrorTally& errors)
    : seed_(options.seed), game_(std::make_unique<app::Game>(std::move(options))), errors_(errors) {}

HeadlessRun::~HeadlessRun() = default;

platform::Status HeadlessRun::Start() {
    return game_->Start();
}

// Rounds to the nearest frame: at 60 fps 0.2 s is 12 frames, and 0.005 s is none.
long HeadlessRun::FramesIn(double seconds) const {
    return std::lround(seconds * game_->options().fps);
}

std::vector<std::string> HeadlessRun::RequestsToWaitFor() const {
    std::vector<std::string> out;
    // Ids are compared as dumped JSON, so the number 7 and the string "7" stay apart.
    for (auto& id : FieldOr(app::board::requestsInFlight, engine::Json::array()))
        if (!givenUp_.count(id.dump()))
            out.push_back(id.dump());
    return out;
}

void HeadlessRun::HoldForRequests() {
    if (RequestsToWaitFor().empty())
        return;
    const double start = platform::MonotonicSeconds();
    while (platform::MonotonicSeconds() - start < kRequestHoldSeconds) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // The list is read afresh on each turn, so a request that begins during the wait shares
        // what is left of the time.
        if (RequestsToWaitFor().empty())
            return;
    }
    for (auto& id : RequestsToWaitFor()) {
        engine::LogWarningF("request {} is still in flight after {} s; frames go on without it", id,
                            kRequestHoldSeconds);
        // Remembering the id makes a hanging request cost one hold; otherwise every later frame
        // would wait the full time again.
        givenUp_.insert(id);
    }
}

void HeadlessRun::Frame() {
    if (quit_)
        return;
    HoldForRequests();
    game_->Step();
    // Set before the quit check, because Quit() clears it again.
    justFramed_ = true;
    if (game_->engine().quitRequested())
        Quit();
}

void HeadlessRun::Pointer(Kind kind, glm::vec2 at) {
    engine::PointerEvent e;
    e.kind = kind;
    e.position = at;
    game_->engine().input().Push(e);
}

void HeadlessRun::Tap(glm::vec2 at) {
    Pointer(Kind::Down, at);
    // The frame between Down and Up lets the game see press and release in separate steps.
    Frame();
    Pointer(Kind::Up, at);
    Frame();
}

void HeadlessRun::Drag(glm::vec2 from, glm::vec2 to) {
    // At 60 fps this is 12 moves; at 5 fps one frame would do, but two are made. The last move
    // lands on `to` itself, since i / steps is then 1.
    const long steps = std::max(2L, FramesIn(kDragSeconds));
    Pointer(Kind::Down, from);
    Frame();
    for (long i = 1; i <= steps && !quit_; ++i) {
        Pointer(Kind::Move, from + (to - from) * (float(i) / float(steps)));
        Frame();
    }
    Pointer(Kind::Up, to);
    Frame();
}

void HeadlessRun::Type(const std::string& text) {
    game_->engine().input().PushText(text);
    Frame();
}

void HeadlessRun::Background(double seconds) {
    if (quit_)
        return;
    justFramed_ = false;
    game_->Background(seconds);
}

void HeadlessRun::Quit() {
    if (quit_)
        return;
    justFramed_ = false;
    // Set before the game's own Quit, so a further call returns at the top and does not quit the
    // game twice.
    quit_ = true;
    game_->Quit();
}

std::vector<engine::ui::Tappable> HeadlessRun::Tappables() const {
    return game_->ui().events().Tappables();
}

std::variant<engine::ui::Tappable, std::string> HeadlessRun::Find(const std::string& name) const {
    // `found` points into this list, so it has to live until the match is copied out.
    const auto taps = Tappables();
    std::vector<const engine::ui::Tappable*> found;
    for (auto& t : taps)
        if (t.name == name)
            found.push_back(&t);
    // Endings count only when no full path matches, so "Play" can still be tapped while
    // "Menu/Play" is there too.
    if (found.empty())
        for (auto& t : taps)
            if (PathEndsWith(t.name, name))
                found.push_back(&t);
    if (found.size() == 1)
        return *found.front();
    if (found.size() > 1) {
        std::string which;
        for (auto* t : found)
            which += (which.empty() ? "" : ", ") + t->name;
        return name + " is ambiguous: " + which;
    }
    // From here on nothing can be tapped by that name; the wider search over all objects only
    // serves to say why.
    const auto objects = ObjectsNamed(game_->engine(), name);
    if (objects.empty())
        return "nothing is named " + name;
    // The first active object decides the answer; if all are inactive, the loop falls through to
    // "hidden".
    for (auto* o : objects) {
        if (!o->activeInHierarchy())
            continue;
        if (auto* rect = o->GetComponent<engine::ui::RectTransform>()) {
            const glm::vec2 centre = rect->ScreenRect().Center();
            const glm::vec2 screen = game_->ui().ScreenSize();
            if (centre.x < 0 || centre.y < 0 || centre.x > screen.x || centre.y > screen.y)
                return name + " is off the screen";
            auto* hit = game_->ui().events().HitTest(centre);
            if (!hit || OutsideItsMask(game_->ui(), *o, centre))
                return name + " is out of view";
            if (!IsWithin(*hit, *o))
                return name + " is covered by " + hit->Path();
        }
        // Reached when the object has no RectTransform, or when its centre does hit it but it is
        // not among the tappables.
        return name + " cannot be tapped now";
    }
    return name + " is hidden";
}

std::vector<std::string> HeadlessRun::Screens() const {
    return app::OpenScreens(*game_);
}

bool HeadlessRun::Showing(const std::string& name) const {
    auto* scene = game_->engine().activeScene();
    if (scene && scene->name() == name)
        return true;
    for (auto& s : Screens())
        if (s == name)
            return true;
    // Unlike in Find, several matches are fine here; one is enough.
    for (auto& t : Tappables())
        if (PathEndsWith(t.name, name))
            return true;
    return false;
}

engine::Json HeadlessRun::State() const {
    // The bot's view of the floor stays out of the script's state.
    engine::Json state = app::ScreenReport(*game_, {.pictures = false});
    state["prefs"] = engine::Json::parse(game_->preferences().ToJson().dump());
    auto* links = dynamic_cast<platform::RecordingLinks*>(&game_->links());
    // Without recording links the field is still there, as an empty list.
    state["links"] = links ? links->opened() : std::vector<std::string>();
    state["errors"] = errors_.Unexpected();
    return state;
}

} // namespace playtest
