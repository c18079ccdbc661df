#include "playtest/window.h"

#include "platform/clock.h"
#include "playtest/bot.h"
#include "playtest/navigator.h"
#include "playtest/seat.h"

#include <chrono>
#include <fmt/format.h>
#include <fstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace playtest {
namespace {

// Real seconds without a new report after which the game counts as gone. A game starting up (a
// sanitized build on a busy machine) may take longer to write its first one.
constexpr double kSilentSeconds = 20;
constexpr double kFirstReportSeconds = 120;

// A seat at a game in a window: the look is the state file as last written; a tap is a click.
class WindowSeat : public Seat {
public:
    WindowSeat(std::string file, std::string window) : file_(std::move(file)), window_(std::move(window)) {}

    const engine::Json& Look() override {
        if (!fresh_)
            Read();
        return look_;
    }

    void Tap(glm::vec2 at) override {
        Xdotool({"mousemove", "--sync", "--window", window_, Coord(at.x), Coord(at.y), "click", "1"});
    }

    void Drag(glm::vec2 from, glm::vec2 to) override {
        Xdotool({"mousemove", "--sync", "--window", window_, Coord(from.x), Coord(from.y), "mousedown", "1"});
        const glm::vec2 step = (to - from) / 4.0f;
        for (int i = 1; i <= 4; ++i) {
            const glm::vec2 at = from + step * float(i);
            Xdotool({"sleep", "0.05", "mousemove", "--sync", "--window", window_, Coord(at.x), Coord(at.y)});
        }
        Xdotool({"mouseup", "1"});
    }

    void Pass(double seconds) override {
        // A look older than the time asked for is of no use: wait for one written after it.
        const double until = platform::MonotonicSeconds() + seconds;
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        } while (platform::MonotonicSeconds() < until);
        fresh_ = false;
    }

    bool Background(double) override { return false; }

    bool Over() override {
        Look();
        const double silence = lastText_.empty() ? kFirstReportSeconds : kSilentSeconds;
        return platform::MonotonicSeconds() - lastChange_ > silence;
    }

private:
    static std::string Coord(float v) { return fmt::format("{}", int(v)); }

    // Runs xdotool with these arguments and waits for it.
    void Xdotool(const std::vector<std::string>& args) {
        std::vector<char*> argv{const_cast<char*>("xdotool")};
        for (auto& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            execvp("xdotool", argv.data());
            _exit(127);
        }
        int status = 0;
        if (pid > 0)
            waitpid(pid, &status, 0);
        fresh_ = false;
    }

    void Read() {
        std::ifstream in(file_);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (text != lastText_) {
            try {
                look_ = engine::Json::parse(text);
                lastText_ = std::move(text);
                lastChange_ = platform::MonotonicSeconds();
            } catch (const std::exception&) {
                // Not there yet: the last look stands.
            }
        }
        if (!look_.is_object())
            look_ = engine::Json::object();
        fresh_ = true;
    }

    std::string file_, window_;
    engine::Json look_ = engine::Json::object();
    std::string lastText_;
    double lastChange_ = platform::MonotonicSeconds();
    bool fresh_ = false;
};

// The levels the player has passed, in all hotels, as the look's record counts them.
int LevelsDone(const engine::Json& look) {
    int total = 0;
    for (const auto& done :
         look.value("record", engine::Json::object()).value("levelsDoneByHotel", engine::Json::array()))
        if (done.is_number_integer())
            total += done.get<int>();
    return total;
}

} // namespace

engine::Json DriveWindow(const std::string& stateFile, const std::string& windowId) {
    WindowSeat seat(stateFile, windowId);
    engine::Json out = {{"ok", false}, {"won", false}};
    auto failure = GoToLobby(seat);
    // The level counts as won only if it adds to what the player had passed before it.
    const int before = LevelsDone(seat.Look());
    if (!failure)
        failure = PlayLevel(seat);
    if (!failure)
        failure = GoToLobby(seat);
    const auto& look = seat.Look();
    out["won"] = LevelsDone(look) > before;
    out["level"] = look.value("level", engine::Json::object());
    out["ok"] = !failure && out["won"].get<bool>();
    if (failure)
        out["error"] = *failure;
    return out;
}

} // namespace playtest
