/*
 * Checks that opening a window without a display fails with a useful message, and that one
 * scripted run of the main loop passes input, absences and quitting on to the engine. The script
 * runs in the engine's Update phase: by frame number it pushes SDL events, starts a helper thread
 * for events due while no frames run, and finally raises SIGTERM. Meanwhile an Input callback, a
 * listener component and the loop's hooks fill local logs, which are compared once RunMainLoop
 * returns.
 */
#include "engine/core/engine.h"
#include "platform/window.h"
#include "support.h"

#include <SDL.h>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <optional>
#include <thread>

using namespace platform;
using engine::KeyEvent;
using engine::PointerEvent;

namespace {

struct Listener : engine::Component {
    COMPONENT(Listener, engine::Component)
public:
    // Not owned. The callbacks use it unchecked, so the scene builder has to set it before the
    // first pause or quit.
    std::vector<std::string>* log = nullptr;
    void OnApplicationPause(bool paused) override { log->push_back(paused ? "pause" : "resume"); }
    void OnApplicationQuit() override { log->push_back("quit"); }
};

// Undoes environment changes when it goes out of scope. Declare it before whatever reads the
// variables, so that they hold until that is destroyed.
struct SavedEnv {
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    void Set(const char* name, const char* value) {
        const char* old = getenv(name);
        // The old value is copied before anything is changed, because setenv may invalidate what
        // getenv returned. An empty optional means the variable was unset, which differs from
        // being set to an empty string.
        saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~SavedEnv() {
        // Newest first, so a variable set twice ends at its first value: unset, then "a", then "b"
        // is put back to "a" and then unset.
        for (auto it = saved.rbegin(); it != saved.rend(); ++it)
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
    }
};

SDL_Event WindowEvent(Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = what;
    return e;
}

SDL_Event MouseButton(bool down, int x, int y) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    return e;
}

TEST(Window, WithoutADisplayOpenSaysWhy) {
    SavedEnv env;
    env.Set("DISPLAY", nullptr);
    env.Set("WAYLAND_DISPLAY", nullptr);
    // A driver forced from outside, such as offscreen, would need no display, so this variable is
    // cleared along with the two display ones.
    env.Set("SDL_VIDEODRIVER", nullptr);
    Result<std::unique_ptr<Window>> window = Window::Open();
    ASSERT_FALSE(window);
    EXPECT_NE(window.error().find("DISPLAY"), std::string::npos) << window.error();
}

// The loop as the game lives it, on SDL's offscreen driver: input reaches the engine, leaving the window
// stops the frames until it is back, and SIGTERM is the phone's quit.
TEST(Window, MainLoopHandsOverInputBackgroundAndQuit) {
    SavedEnv env;
    env.Set("SDL_VIDEODRIVER", "offscreen");
    // Software drawing throughout: the GL stack the offscreen driver would load is not what is tested.
    env.Set("SDL_RENDER_DRIVER", "software");
    env.Set("SDL_FRAMEBUFFER_ACCELERATION", "0");
    Result<std::unique_ptr<Window>> opened = Window::Open();
    ASSERT_TRUE(opened) << opened.error();
    Window& window = **opened;
    EXPECT_EQ(window.PixelSize(), glm::ivec2(1280, 720));

    engine::Engine engine{engine::Engine::Config{}};
    std::vector<std::string> log;
    engine.RegisterScene(
        "Main", [&](engine::Scene& s) { s.CreateRoot("Listener")->AddComponent<Listener>()->log = &log; });
    engine.LoadScene("Main");

    std::vector<PointerEvent> pointers;
    std::vector<KeyEvent> keys;
    std::string text;
    // Input lists are copied out frame by frame, so the checks can see the whole run after the
    // loop has ended.
    engine.OnPhase(engine::Phase::Input, [&] {
        auto& in = engine.input();
        pointers.insert(pointers.end(), in.pointerEvents().begin(), in.pointerEvents().end());
        keys.insert(keys.end(), in.keyEvents().begin(), in.keyEvents().end());
        text += in.text();
    });

    struct FrameSeen {
        uint64_t frame;
        double delta, calendar;
        std::chrono::steady_clock::time_point at;
    };
    std::vector<FrameSeen> frames;
    std::thread helper;
    int afterFrames = 0;
    std::vector<std::string> hookLog;
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    auto later = [&](const std::vector<SDL_Event>& events) {
        // Assigning to a std::thread that is still joinable ends the program, so the earlier
        // helper is joined first.
        if (helper.joinable())
            helper.join();
        // The events are captured by copy, since the caller's list is gone before the thread
        // wakes.
        helper = std::thread([events] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            for (SDL_Event e : events)
                SDL_PushEvent(&e);
        });
    };
    engine.OnPhase(engine::Phase::Update, [&] {
        // Recorded before the switch, so frame 7 is in the list although it raises the quit
        // signal.
        frames.push_back({engine.frame(), engine.time().unscaledDeltaTime, engine.calendar().Now(),
                          std::chrono::steady_clock::now()});
        switch (engine.frame()) {
        case 1: {
            push(MouseButton(true, 100, 50));
            SDL_Event move{};
            move.type = SDL_MOUSEMOTION;
            move.motion.x = 120;
            move.motion.y = 60;
            push(move);
            push(MouseButton(false, 130, 70));
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.preciseY = 2;
            wheel.wheel.mouseX = 5;
            wheel.wheel.mouseY = 6;
            push(wheel);
            SDL_Event key{};
            key.type = SDL_KEYDOWN;
            key.key.keysym.sym = SDLK_BACKSPACE;
            push(key);
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            std::strcpy(typed.text.text, "é!");
            push(typed);
            break;
        }
        case 3:
            push(WindowEvent(SDL_WINDOWEVENT_MINIMIZED));
            // No frame runs while the window is away, so the return has to come from another
            // thread, about 300 ms later.
            later({WindowEvent(SDL_WINDOWEVENT_RESTORED)});
            break;
        case 5:
            // Leaving by focus; the click that brings the window back presses nothing.
            push(WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
            // No focus event follows: the press itself ends the absence, and neither half of the
            // click reaches the pointer list, which stays at four.
            later({MouseButton(true, 10, 10), MouseButton(false, 10, 10)});
            break;
        case 7: raise(SIGTERM); break;
        default: break;
        }
    });
    MainLoopHooks hooks;
    hooks.afterFrame = [&] { ++afterFrames; };
    hooks.background = [&](bool away) { hookLog.push_back(away ? "away" : "back"); };

    RunMainLoop(window, engine, hooks);
    if (helper.joinable())
        helper.join();

    // Frame 2 saw frame 1's events, in window pixels: the press as pointer 0, its drag and release.
    ASSERT_EQ(pointers.size(), 4u);
    EXPECT_EQ(pointers[0].kind, PointerEvent::Kind::Down);
    EXPECT_EQ(pointers[0].pointerId, 0);
    EXPECT_EQ(pointers[0].position, glm::vec2(100, 50));
    EXPECT_EQ(pointers[1].kind, PointerEvent::Kind::Move);
    EXPECT_EQ(pointers[1].position, glm::vec2(120, 60));
    EXPECT_EQ(pointers[2].kind, PointerEvent::Kind::Up);
    EXPECT_EQ(pointers[3].kind, PointerEvent::Kind::Wheel);
    EXPECT_EQ(pointers[3].position, glm::vec2(5, 6));
    EXPECT_EQ(pointers[3].wheel, glm::vec2(0, 2));
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].key, KeyEvent::Key::Backspace);
    EXPECT_TRUE(keys[0].down);
    EXPECT_EQ(text, "é!");

    // Each stay away paused once and resumed once, with no frame in between. The first frame back
    // counts an ordinary step, while the calendar moved by the time away.
    EXPECT_EQ(log, (std::vector<std::string>{"pause", "resume", "pause", "resume", "quit"}));
    EXPECT_EQ(hookLog, (std::vector<std::string>{"away", "back", "away", "back"}));
    ASSERT_EQ(frames.size(), 7u);
    for (size_t away : {3u, 5u}) { // frames[3] is frame 4, the first after frame 3 left
        const double real = std::chrono::duration<double>(frames[away].at - frames[away - 1].at).count();
        // A gap of at least 0.29 s next to a delta below 0.1 s shows that the time away was kept
        // out of the frame step.
        EXPECT_GE(real, 0.29) << away;
        EXPECT_GT(frames[away].delta, 0.0) << away;
        EXPECT_LT(frames[away].delta, 0.1) << away;
        EXPECT_NEAR(frames[away].calendar - frames[away - 1].calendar, real, 0.05) << away;
    }
    EXPECT_EQ(afterFrames, 7 + 2 + 1); // each frame, each time away, and the quit
}

} // namespace
