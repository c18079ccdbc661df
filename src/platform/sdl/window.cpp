// The window, its renderer and the desktop main loop.
#include "platform/window.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "platform/clock.h"
#include "platform/sdl/subsystems.h"

#include <SDL.h>
#include <SDL_image.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <utility>

namespace platform {
namespace {

using engine::KeyEvent;
using engine::PointerEvent;

// Drivers that show a window somewhere. SDL would otherwise fall back to an invisible one.
constexpr const char* kDisplayDrivers = "x11,wayland,KMSDRM";
constexpr int kMinimumWidth = 640, kMinimumHeight = 360;
// While in the background the loop wakes this often, so that a signal caught on another thread is seen.
constexpr int kBackgroundWakeMs = 250;
// A frame that took less than this share of a refresh was not held back by vsync; the loop sleeps.
constexpr double kVsyncMissShare = 0.75;

std::string NoDisplayReason() {
    std::string reason = SDL_GetError();
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!x11 || !*x11) && (!wayland || !*wayland))
        reason += " (DISPLAY and WAYLAND_DISPLAY are not set)";
    return reason;
}

KeyEvent::Key KeyOf(SDL_Keycode code) {
    switch (code) {
    case SDLK_BACKSPACE: return KeyEvent::Key::Backspace;
    case SDLK_DELETE: return KeyEvent::Key::Delete;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return KeyEvent::Key::Enter;
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return KeyEvent::Key::Escape;
    case SDLK_LEFT: return KeyEvent::Key::Left;
    case SDLK_RIGHT: return KeyEvent::Key::Right;
    case SDLK_HOME: return KeyEvent::Key::Home;
    case SDLK_END: return KeyEvent::Key::End;
    case SDLK_TAB: return KeyEvent::Key::Tab;
    default: return KeyEvent::Key::Other;
    }
}

// Turns SDL's events into the engine's input and tracks whether the game is in the background.
class EventPump {
public:
    EventPump(Window& window, engine::Input& input) : window_(window), input_(input) { Rescale(); }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING: quit = true; break;
        case SDL_APP_WILLENTERBACKGROUND: appAway_ = true; break;
        case SDL_APP_DIDENTERFOREGROUND: appAway_ = false; break;
        case SDL_WINDOWEVENT: WindowChanged(e.window); break;
        case SDL_MOUSEBUTTONDOWN: {
            // A click on the window brings it back even where no focus event follows; that click itself
            // presses nothing, as tapping an app to return to it doesn't.
            const bool away = background();
            unfocused_ = false;
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && !mouseHeld_ &&
                !away) {
                mousePointer_ = FreePointer();
                mouseHeld_ = true;
                Pointer(PointerEvent::Kind::Down, mousePointer_, Scaled(e.button.x, e.button.y));
            }
            break;
        }
        case SDL_MOUSEMOTION:
            if (e.motion.which != SDL_TOUCH_MOUSEID && mouseHeld_)
                Pointer(PointerEvent::Kind::Move, mousePointer_, Scaled(e.motion.x, e.motion.y));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT && mouseHeld_) {
                mouseHeld_ = false;
                Pointer(PointerEvent::Kind::Up, mousePointer_, Scaled(e.button.x, e.button.y));
            }
            break;
        case SDL_MOUSEWHEEL: {
            if (e.wheel.which == SDL_TOUCH_MOUSEID || background())
                break;
            const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
            PointerEvent p;
            p.kind = PointerEvent::Kind::Wheel;
            p.pointerId = mouseHeld_ ? mousePointer_ : 0;
            p.position = Scaled(e.wheel.mouseX, e.wheel.mouseY);
            p.wheel = {e.wheel.preciseX * flip, e.wheel.preciseY * flip};
            input_.Push(p);
            break;
        }
        case SDL_FINGERDOWN:
            if (!background() && !fingers_.contains(e.tfinger.fingerId)) {
                const int id = FreePointer();
                fingers_[e.tfinger.fingerId] = id;
                Pointer(PointerEvent::Kind::Down, id, Normalised(e.tfinger.x, e.tfinger.y));
            }
            break;
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            auto it = fingers_.find(e.tfinger.fingerId);
            if (it == fingers_.end())
                break;
            const bool up = e.type == SDL_FINGERUP;
            Pointer(up ? PointerEvent::Kind::Up : PointerEvent::Kind::Move, it->second,
                    Normalised(e.tfinger.x, e.tfinger.y));
            if (up)
                fingers_.erase(it);
            break;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            if (background())
                break;
            // Ctrl+V pastes as if typed: a text field takes what it accepts of it.
            if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_v && (e.key.keysym.mod & KMOD_CTRL)) {
                if (char* clip = SDL_GetClipboardText()) {
                    input_.PushText(clip);
                    SDL_free(clip);
                }
                break;
            }
            input_.Push(KeyEvent{KeyOf(e.key.keysym.sym), e.type == SDL_KEYDOWN});
            break;
        case SDL_TEXTINPUT:
            if (!background())
                input_.PushText(e.text.text);
            break;
        default: break;
        }
    }

    bool background() const { return minimised_ || hidden_ || unfocused_ || appAway_; }
    // Whether part of the window was uncovered since last asked.
    bool TakeExposed() { return std::exchange(exposed_, false); }
    bool quit = false;

private:
    void WindowChanged(const SDL_WindowEvent& w) {
        switch (w.event) {
        case SDL_WINDOWEVENT_MINIMIZED: minimised_ = true; break;
        case SDL_WINDOWEVENT_HIDDEN: hidden_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_LOST: unfocused_ = true; break;
        case SDL_WINDOWEVENT_FOCUS_GAINED: unfocused_ = false; break;
        // Without a window manager no focus event may follow a restore, so a restore brings it back.
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN: minimised_ = hidden_ = unfocused_ = false; break;
        case SDL_WINDOWEVENT_EXPOSED: exposed_ = true; break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_DISPLAY_CHANGED: Rescale(); break;
        default: break;
        }
    }

    void Rescale() {
        scale_ = window_.PixelScale();
        pixels_ = glm::vec2(window_.PixelSize());
    }
    glm::vec2 Scaled(int x, int y) const { return glm::vec2(x, y) * scale_; }
    glm::vec2 Normalised(float x, float y) const { return glm::vec2(x, y) * pixels_; }

    // The lowest pointer id no finger or held mouse button has, so a single touch is pointer 0.
    int FreePointer() const {
        for (int id = 0;; ++id) {
            bool taken = mouseHeld_ && mousePointer_ == id;
            for (auto& [finger, pointer] : fingers_)
                taken = taken || pointer == id;
            if (!taken)
                return id;
        }
    }

    void Pointer(PointerEvent::Kind kind, int id, glm::vec2 position) {
        PointerEvent p;
        p.kind = kind;
        p.pointerId = id;
        p.position = position;
        input_.Push(p);
    }

    platform::Window& window_;
    engine::Input& input_;
    glm::vec2 scale_{1, 1}, pixels_{1, 1};
    std::map<SDL_FingerID, int> fingers_;
    bool mouseHeld_ = false;
    int mousePointer_ = 0;
    bool minimised_ = false, hidden_ = false, unfocused_ = false, appAway_ = false, exposed_ = false;
};

} // namespace

Result<std::unique_ptr<Window>> Window::Open(const Options& options) {
    if (!std::getenv("SDL_VIDEODRIVER"))
        SDL_SetHint(SDL_HINT_VIDEODRIVER, kDisplayDrivers);
    // Touches arrive as touches; SDL's copies of them as mouse events would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        Status failed = Status::Failure(NoDisplayReason());
        sdl::QuitSubSystem(0);
        return failed;
    }

    std::unique_ptr<Window> w(new Window());
    w->window_ =
        SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                         options.height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!w->window_) {
        std::string reason = SDL_GetError();
        sdl::QuitSubSystem(SDL_INIT_VIDEO);
        return Status::Failure(reason);
    }
    SDL_SetWindowMinimumSize(w->window_, kMinimumWidth, kMinimumHeight);
    if (!options.iconFile.empty()) {
        if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
            SDL_SetWindowIcon(w->window_, icon);
            SDL_FreeSurface(icon);
        } else {
            engine::LogWarningF("No window icon from {}: {}", options.iconFile, IMG_GetError());
        }
    }

    const Uint32 vsync = options.vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_ACCELERATED | vsync);
    if (!w->renderer_) {
        engine::LogInfoF("No accelerated drawing ({}); drawing in software", SDL_GetError());
        w->renderer_ = SDL_CreateRenderer(w->window_, -1, SDL_RENDERER_SOFTWARE | vsync);
    }
    if (!w->renderer_) {
        std::string reason = SDL_GetError();
        SDL_DestroyWindow(w->window_);
        w->window_ = nullptr;
        sdl::QuitSubSystem(SDL_INIT_VIDEO);
        return Status::Failure("no renderer: " + reason);
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(w->renderer_, &info);
    w->software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;

    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w->window_);
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        w->refreshSeconds_ = 1.0 / mode.refresh_rate;

    SDL_StartTextInput();
    const glm::ivec2 pixels = w->PixelSize();
    engine::LogInfoF("Window {}x{} ({}x{} pixels) on {}, drawing with {}", options.width, options.height,
                     pixels.x, pixels.y, SDL_GetCurrentVideoDriver(), info.name ? info.name : "?");
    return w;
}

Window::~Window() {
    SDL_StopTextInput();
    if (renderer_)
        SDL_DestroyRenderer(renderer_);
    if (window_)
        SDL_DestroyWindow(window_);
    sdl::QuitSubSystem(SDL_INIT_VIDEO);
}

glm::ivec2 Window::PixelSize() const {
    int w = 0, h = 0;
    if (SDL_GetRendererOutputSize(renderer_, &w, &h) != 0)
        SDL_GetWindowSizeInPixels(window_, &w, &h);
    return {w, h};
}

glm::vec2 Window::PixelScale() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const glm::ivec2 pixels = PixelSize();
    if (w <= 0 || h <= 0)
        return {1, 1};
    return {static_cast<float>(pixels.x) / w, static_cast<float>(pixels.y) / h};
}

void RunMainLoop(Window& window, engine::Engine& engine, const MainLoopHooks& hooks) {
    EventPump pump(window, engine.input());
    auto afterFrame = [&] {
        if (hooks.afterFrame)
            hooks.afterFrame();
    };
    auto background = [&](bool away) {
        if (hooks.background)
            hooks.background(away);
    };
    bool quitHeard = false;
    auto quit = [&] {
        engine.ApplicationQuit();
        quitHeard = true;
        afterFrame();
    };

    // The first frame, and the first one back from the background, count one refresh.
    double last = MonotonicSeconds() - window.refreshSeconds();
    while (!engine.quitRequested()) {
        // Last frame's events are done with, whether or not the engine's input phase cleared them.
        engine.input().EndFrame();
        SDL_Event e;
        while (!pump.quit && SDL_PollEvent(&e))
            pump.Handle(e);
        if (pump.quit) {
            quit();
            return;
        }

        if (pump.background()) {
            engine.ApplicationPause(true);
            background(true);
            afterFrame();
            const double leftAt = LocalSecondsSince2000();
            pump.TakeExposed();
            while (pump.background() && !pump.quit) {
                if (SDL_WaitEventTimeout(&e, kBackgroundWakeMs))
                    pump.Handle(e);
                // A window left visible behind another one keeps showing the game where that one moves off.
                if (pump.TakeExposed() && pump.background() && hooks.redraw)
                    hooks.redraw();
            }
            if (pump.quit) {
                quit();
                return;
            }
            background(false);
            engine.calendar().Advance(LocalSecondsSince2000() - leftAt);
            engine.ApplicationPause(false);
            // The time away is not a frame.
            last = MonotonicSeconds() - window.refreshSeconds();
            continue;
        }

        const double start = MonotonicSeconds();
        engine.Frame(start - last);
        last = start;
        afterFrame();

        // Where vsync does not hold presenting back (software drawing, a virtual display), the loop waits
        // out the rest of a refresh itself rather than spin.
        const double spent = MonotonicSeconds() - start;
        if (spent < kVsyncMissShare * window.refreshSeconds())
            SDL_Delay(static_cast<Uint32>((window.refreshSeconds() - spent) * 1000.0));
    }
    if (!quitHeard)
        quit();
}

} // namespace platform
