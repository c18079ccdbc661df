#include "playtest/bench.h"

#include "app/screen_report.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "foundation/save/data_controller.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/sdl/graphics_device.h"
#include "playtest/bot.h"
#include "playtest/error_tally.h"
#include "playtest/headless_run.h"
#include "playtest/levels.h"
#include "playtest/navigator.h"
#include "playtest/seat.h"

#include <SDL.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <numeric>
#include <set>
#include <sys/resource.h>
#include <unistd.h>

namespace playtest {
namespace {

using Kind = engine::PointerEvent::Kind;

// Every this many frames of play, the frame's draw list is kept for the bare loop to draw again, at
// first: once more than kMostKeptLists are kept, every other one goes and the gap doubles, so that
// the kept lists stay few and still spread over the whole level.
constexpr size_t kKeepListEvery = 10;
constexpr size_t kMostKeptLists = 100;
// The bare loop draws the kept lists this many times over.
constexpr int kBareRounds = 3;
// Saves timed, and bare writes of the same bytes; the median of each counts.
constexpr int kSaves = 40;
// A drag lasts this long, as a quick swipe does.
constexpr double kDragSeconds = 0.2;

double Seconds() {
    return platform::MonotonicSeconds();
}

double Percentile(std::vector<double> values, double share) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t at = size_t(std::ceil(share * double(values.size()))) - 1;
    return values[std::min(at, values.size() - 1)];
}

double Mean(const std::vector<double>& values) {
    return values.empty() ? 0 : std::accumulate(values.begin(), values.end(), 0.0) / double(values.size());
}

double Round(double value, double places = 3) {
    const double scale = std::pow(10.0, places);
    return std::round(value * scale) / scale;
}

// What one frame of play cost.
struct FrameCost {
    double cpu = 0;   // update and building the draw list, seconds
    double whole = 0; // the same and drawing it to the window
    int drawCalls = 0;
    double overdraw = 0;
};

std::set<std::string> LoadedScenes(const engine::Engine& engine) {
    std::set<std::string> names;
    for (auto& scene : engine.scenes())
        if (scene->loaded())
            names.insert(scene->name());
    return names;
}

// A kept draw list as the bare loop draws it: vertices made ready, one run for each command. Made
// when the list is kept, so that the bench holds each list once, in the form it draws.
struct BareList {
    struct Run {
        engine::TextureHandle texture;
        SDL_BlendMode blend;
        SDL_Rect clip;
        bool clipped;
        int first, count;
    };
    std::vector<SDL_Vertex> vertices;
    std::vector<int> indices;
    std::vector<Run> runs;
};

BareList MakeBareList(const engine::DrawList& list) {
    BareList r;
    r.vertices.reserve(list.vertices().size());
    for (auto& v : list.vertices())
        r.vertices.push_back(
            {{v.position.x, v.position.y},
             {Uint8(v.color >> 24), Uint8(v.color >> 16), Uint8(v.color >> 8), Uint8(v.color)},
             {v.uv.x, v.uv.y}});
    r.indices.assign(list.indices().begin(), list.indices().end());
    for (auto& cmd : list.commands())
        if (cmd.indexCount > 0)
            r.runs.push_back(
                {cmd.texture,
                 cmd.blend == engine::BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND,
                 {cmd.clip.x, cmd.clip.y, cmd.clip.w, cmd.clip.h},
                 cmd.clip.enabled,
                 int(cmd.firstIndex),
                 int(cmd.indexCount)});
    return r;
}

// A seat at the game in a window whose every frame is timed: the frame's update and drawing list
// first, then its drawing, presented by the seat itself so that the two can be told apart.
class BenchSeat : public Seat {
public:
    BenchSeat(HeadlessRun& run, platform::SdlGraphicsDevice& device, engine::RenderSystem& renderer)
        : run_(run), device_(device), renderer_(renderer) {
        renderer_.SetPresentEveryFrame(false);
    }
    const engine::Json& Look() override {
        if (!look_)
            look_ = app::ScreenReport(run_.game());
        return *look_;
    }
    void Tap(glm::vec2 at) override {
        Pointer(Kind::Down, at);
        Frame();
        Pointer(Kind::Up, at);
        Frame();
    }
    void Drag(glm::vec2 from, glm::vec2 to) override {
        const long steps = std::max(2L, run_.FramesIn(kDragSeconds));
        Pointer(Kind::Down, from);
        Frame();
        for (long i = 1; i <= steps && !run_.quit(); ++i) {
            Pointer(Kind::Move, from + (to - from) * (float(i) / float(steps)));
            Frame();
        }
        Pointer(Kind::Up, to);
        Frame();
    }
    void Pass(double seconds) override {
        for (long i = run_.FramesIn(seconds); i > 0 && !run_.quit(); --i)
            Frame();
    }
    bool Background(double) override { return false; } // the window stays in front throughout
    bool Over() override { return run_.quit(); }

    // Frames from now on count as the level's play, or not.
    void Measure(bool on) { measuring_ = on; }

    const std::vector<FrameCost>& frames() const { return frames_; }
    const std::vector<BareList>& keptLists() const { return kept_; }
    double slowestSceneFrame() const { return slowestSceneFrame_; }
    double firstFrame() const { return firstFrame_; }

private:
    void Pointer(Kind kind, glm::vec2 at) {
        engine::PointerEvent e;
        e.kind = kind;
        e.position = at;
        run_.game().engine().input().Push(e);
    }

    void Frame() {
        if (run_.quit())
            return;
        look_.reset();
        // The window's own events mean nothing here: the seat's input is the player's.
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        auto& engine = run_.game().engine();
        const auto scenesBefore = LoadedScenes(engine);
        const double start = Seconds();
        run_.game().Step();
        const double built = Seconds();
        renderer_.PresentLastFrame();
        const double drawn = Seconds();
        if (firstFrame_ < 0)
            firstFrame_ = drawn - start;
        if (LoadedScenes(engine) != scenesBefore)
            slowestSceneFrame_ = std::max(slowestSceneFrame_, drawn - start);
        if (measuring_) {
            const glm::ivec2 screen = device_.Size();
            const double pixels = std::max(1.0, double(screen.x) * double(screen.y));
            frames_.push_back({built - start, drawn - start, device_.DrawCallsLastFrame(),
                               renderer_.lastList().CoveredPixels(screen) / pixels});
            if ((frames_.size() - 1) % keepEvery_ == 0)
                Keep(MakeBareList(renderer_.lastList()));
        }
        if (engine.quitRequested())
            run_.Quit();
    }

    void Keep(BareList list) {
        kept_.push_back(std::move(list));
        if (kept_.size() <= kMostKeptLists)
            return;
        // The lists kept at every other gap stay: those of the frames a gap twice as wide keeps.
        for (size_t i = 1; 2 * i < kept_.size(); ++i)
            kept_[i] = std::move(kept_[2 * i]);
        kept_.resize((kept_.size() + 1) / 2);
        keepEvery_ *= 2;
    }

    HeadlessRun& run_;
    platform::SdlGraphicsDevice& device_;
    engine::RenderSystem& renderer_;
    std::optional<engine::Json> look_;
    bool measuring_ = false;
    std::vector<FrameCost> frames_;
    std::vector<BareList> kept_;
    size_t keepEvery_ = kKeepListEvery;
    double slowestSceneFrame_ = 0;
    double firstFrame_ = -1;
};

// The kept lists drawn again by SDL alone, as a program with nothing else to do would draw them:
// vertices made ready beforehand, one call for each run of triangles. Seconds a frame, on average.
double BareFrameSeconds(platform::SdlGraphicsDevice& device, const std::vector<BareList>& lists) {
    // The textures looked up beforehand too; one gone since its list was kept draws nothing.
    std::vector<std::vector<SDL_Texture*>> textures;
    for (auto& list : lists) {
        textures.emplace_back();
        for (auto& run : list.runs)
            textures.back().push_back(device.Texture(run.texture));
    }
    SDL_Renderer* renderer = device.renderer();
    std::vector<double> frames;
    for (int round = 0; round < kBareRounds; ++round)
        for (size_t l = 0; l < lists.size(); ++l) {
            const BareList& r = lists[l];
            SDL_PumpEvents();
            SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
            const double start = Seconds();
            SDL_RenderSetClipRect(renderer, nullptr);
            SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            for (size_t i = 0; i < r.runs.size(); ++i) {
                const auto& run = r.runs[i];
                SDL_Texture* texture = textures[l][i];
                if (!texture)
                    continue;
                SDL_RenderSetClipRect(renderer, run.clipped ? &run.clip : nullptr);
                SDL_SetTextureBlendMode(texture, run.blend);
                SDL_RenderGeometry(renderer, texture, r.vertices.data(), int(r.vertices.size()),
                                   r.indices.data() + run.first, run.count);
            }
            SDL_RenderPresent(renderer);
            frames.push_back(Seconds() - start);
        }
    return Mean(frames);
}

// Writes `bytes` to `path` as simply as can be and still be safe: a new file, written, synced and
// renamed over the old one. False when any step fails.
bool BareWrite(const std::string& path, const std::string& bytes) {
    const std::string temporary = path + ".new";
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, bytes.data(), bytes.size()) == ssize_t(bytes.size()) && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written && ::rename(temporary.c_str(), path.c_str()) == 0;
}

// One save of the game over a bare write of its bytes, each the median of kSaves. Each save changes
// the record by a coin, and the last gives it back, so that every save writes and nothing is lost.
std::optional<double> SaveRatio(const std::filesystem::path& folder, std::string& error) {
    auto* data = brellow::DataController::Instance();
    if (!data || !data->HasGameData() || data->dataPath.empty()) {
        error = "no player's record to save";
        return std::nullopt;
    }
    std::vector<double> saves, bare;
    for (int i = 0; i < kSaves; ++i) {
        data->gameData().coin += i % 2 == 0 ? 1 : -1;
        const double start = Seconds();
        const bool saved = data->SaveData();
        saves.push_back(Seconds() - start);
        if (!saved) {
            error = "the game's save failed";
            return std::nullopt;
        }
    }
    auto bytes = platform::ReadFile(data->dataPath);
    if (!bytes) {
        error = bytes.error();
        return std::nullopt;
    }
    const std::string path = (folder / "bench-bare.dat").string();
    for (int i = 0; i < kSaves; ++i) {
        const double start = Seconds();
        if (!BareWrite(path, *bytes)) {
            error = "the bare write failed in " + folder.string();
            return std::nullopt;
        }
        bare.push_back(Seconds() - start);
    }
    std::filesystem::remove(path);
    return Percentile(saves, 0.5) / std::max(1e-9, Percentile(bare, 0.5));
}

double PeakResidentMb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace

engine::Json RunBench(const CommonOptions& common, bool& ok) {
    ok = false;
    engine::Json out = {{"ok", false}, {"hotel", kBenchHotel}, {"level", kBenchLevel}};
    CommonOptions o = common;
    o.scene = "Hotel_" + std::to_string(kBenchHotel);
    o.level = kBenchLevel;
    std::optional<TemporaryFolder> scratch;
    auto options = GameOptionsFrom(o, scratch);
    if (!options) {
        out["error"] = options.error();
        return out;
    }
    options->headless = false; // a real window, drawn as the player sees it
    options->offline = common.offline || common.server.empty();
    options->asReached = true;

    ErrorTally errors;
    const BenchTargets targets;
    {
        HeadlessRun run(*options, errors);
        const double startAt = Seconds();
        if (auto started = run.Start(); !started) {
            out["error"] = "the game did not start: " + started.error();
            return out;
        }
        const double started = Seconds() - startAt;
        auto* device = dynamic_cast<platform::SdlGraphicsDevice*>(run.game().engine().device());
        auto* renderer = engine::RenderSystem::Current();
        if (!device || !renderer) {
            out["error"] = "the game has no window to draw in";
            return out;
        }
        SDL_RendererInfo info{};
        SDL_GetRendererInfo(device->renderer(), &info);
        out["renderer"] = info.name ? info.name : "?";

        BenchSeat seat(run, *device, *renderer);
        auto failure =
            PlayLevel(seat, [&seat](const engine::Json& look) { seat.Measure(LevelInPlay(look)); });
        seat.Measure(false);
        // Back to the lobby, for a scene switch out of the level.
        if (!failure)
            failure = GoToLobby(seat);
        if (failure)
            out["error"] = *failure;

        const auto& frames = seat.frames();
        std::vector<double> cpu, whole;
        int drawCalls = 0;
        double overdraw = 0;
        for (auto& f : frames) {
            cpu.push_back(f.cpu);
            whole.push_back(f.whole);
            drawCalls = std::max(drawCalls, f.drawCalls);
            overdraw = std::max(overdraw, f.overdraw);
        }
        const double bare = BareFrameSeconds(*device, seat.keptLists());
        out["frames"] = frames.size();
        out["cpuP99Ms"] = Round(Percentile(cpu, 0.99) * 1000);
        out["cpuMedianMs"] = Round(Percentile(cpu, 0.5) * 1000);
        out["frameMs"] = Round(Mean(whole) * 1000);
        out["bareFrameMs"] = Round(bare * 1000);
        out["frameRatio"] = Round(bare > 0 ? Mean(whole) / bare : 0);
        out["drawCalls"] = drawCalls;
        out["overdraw"] = Round(overdraw);
        std::string saveError;
        if (auto ratio = SaveRatio(options->dataDir, saveError))
            out["saveRatio"] = Round(*ratio);
        else
            out["error"] = "no save to time: " + saveError;
        out["startMs"] = Round((started + std::max(0.0, seat.firstFrame())) * 1000, 1);
        out["sceneMs"] = Round(seat.slowestSceneFrame() * 1000, 1);
        run.Quit();
    }
    out["rssMb"] = Round(PeakResidentMb(), 1);

    engine::Json missed = engine::Json::array();
    const auto over = [&](const char* field, double target) {
        if (!out.contains(field) || out[field].get<double>() > target)
            missed.push_back(field);
    };
    over("cpuP99Ms", targets.cpuP99Ms);
    over("drawCalls", targets.drawCalls);
    over("overdraw", targets.overdraw);
    over("frameRatio", targets.frameRatio);
    over("saveRatio", targets.saveRatio);
    over("rssMb", targets.rssMb);
    over("startMs", targets.startMs);
    over("sceneMs", targets.sceneMs);
    out["missed"] = missed;
    const auto unexpected = errors.UnexpectedTexts();
    for (auto& text : unexpected)
        std::fprintf(stderr, "playtest: unexpected error: %s\n", text.c_str());
    out["errors"] = unexpected.size();
    ok = !out.contains("error") && unexpected.empty() && missed.empty();
    out["ok"] = ok;
    return out;
}

} // namespace playtest
