#pragma once
// The desktop window: one SDL window and its renderer, and the loop that runs the game in it. The
// mouse stands in for a finger; leaving the window is the phone's background.
#include "platform/result.h"

#include <functional>
#include <glm/glm.hpp>
#include <memory>
#include <string>

struct SDL_Window;
struct SDL_Renderer;

namespace engine {
class Engine;
}

namespace platform {

class Window {
public:
    struct Options {
        std::string title = "Brellow Hotels";
        int width = 1280, height = 720; // window coordinates; resizable afterwards
        bool vsync = true;
        std::string iconFile; // a PNG the desktop shows for the window; none: the desktop's default
    };
    // Opens the window (resizable, high-DPI aware) and a renderer: accelerated, else software. With no
    // display it fails with SDL's reason, and the app says "Brellow Hotels needs a display: <reason>".
    // SDL_VIDEODRIVER picks a driver by name (tests use "offscreen").
    static Result<std::unique_ptr<Window>> Open(const Options& options);
    static Result<std::unique_ptr<Window>> Open() { return Open(Options{}); }
    // Whatever draws through the renderer (the graphics device, its textures) must be gone first.
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The renderer the graphics device draws with.
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* sdlWindow() const { return window_; }
    // The drawing surface in pixels; larger than the window's size on a high-DPI screen.
    glm::ivec2 PixelSize() const;
    // Pixels per window coordinate, on each axis.
    glm::vec2 PixelScale() const;
    // Whether drawing fell back to the software renderer.
    bool software() const { return software_; }
    // One refresh of the display the window is on (1/60 s if it doesn't say).
    double refreshSeconds() const { return refreshSeconds_; }

private:
    Window() = default;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    double refreshSeconds_ = 1.0 / 60;
};

// Where the app joins the loop.
struct MainLoopHooks {
    // After each frame, after going to the background and after the quit: preferences flush here.
    std::function<void()> afterFrame;
    // After the engine heard that the game went to the background (true), and before it hears that the
    // game came back (false): sound holds and goes on here.
    std::function<void(bool background)> background;
    // While in the background no frame is drawn, so a window uncovered there shows the last frame again
    // through this rather than what lay over it.
    std::function<void()> redraw;
};

// Runs the game in `window` until it quits. Each frame: the window's events become the engine's input
// (left button and touches as pointers, wheel, keys, typed text), then Engine::Frame with the measured
// frame time (the engine caps it), then `afterFrame`. Minimising the window or leaving it (focus lost)
// calls ApplicationPause(true) once and waits for events with no frames until it is back; the calendar
// then moves by the time away and ApplicationPause(false) follows. Closing the window, SIGTERM and SIGINT
// call ApplicationQuit and return; so does the game asking to quit (Engine::RequestQuit).
void RunMainLoop(Window& window, engine::Engine& engine, const MainLoopHooks& hooks = {});

} // namespace platform
