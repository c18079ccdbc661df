#include "playtest/bot.h"

#include "app/level_start.h"
#include "app/state_board.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"

#include <algorithm>
#include <fmt/format.h>

namespace playtest {
namespace {

// What a player of Paris knows by looking: the pictures of its items and where each comes from.
constexpr const char* kCoffee = "items/coffee";
constexpr const char* kCroissant = "items/croissant";
constexpr const char* kDough = "items/dough";
constexpr const char* kCake = "items/cake_slice";
constexpr const char* kCreamCake = "items/cake_cream";
constexpr const char* kRoomKey = "items/room_key";
constexpr const char* kBill = "items/bill";
constexpr const char* kDirtyBed = "rooms/room_bed_dirty";
constexpr const char* kTaskBadge = "fx/task_badge";
// The request pictures that guests and rooms show over themselves, and what the bot serves.
constexpr const char* kOrders[] = {kCoffee, kCroissant, kCake, kCreamCake};

// Seconds the bot waits for a level to begin, and past the level's own time for it to end.
constexpr double kStartSeconds = 30;
constexpr double kOvertimeSeconds = 240;
// Real seconds between the end of play and the result screen, and a little more.
constexpr double kResultSeconds = 2.5;
// Screen pixels above a room's tap target where its request shows.
constexpr float kRequestAbove = 160;

bool SpriteMatches(const std::string& sprite, const std::string& pattern) {
    if (!pattern.empty() && pattern.back() == '*')
        return sprite.starts_with(pattern.substr(0, pattern.size() - 1));
    return sprite == pattern;
}

std::string LastStep(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool Inside(const engine::ui::Tappable& tap, glm::vec2 at, float above) {
    const glm::vec2 half = tap.size * 0.5f;
    return at.x >= tap.center.x - half.x && at.x <= tap.center.x + half.x &&
           at.y >= tap.center.y - half.y - above && at.y <= tap.center.y + half.y;
}

// The bot's memory between two looks: the room it means to give the guest it has just called.
struct Plan {
    std::string room;
};

class Bot {
public:
    std::optional<std::string> Next(const ScreenView& v) {
        if (!plan_.room.empty()) {
            std::string room = std::exchange(plan_.room, {});
            if (v.Tap(room))
                return room;
        }
        if (auto desk = Desk(v))
            return desk;
        if (v.AssistantBusy())
            return std::nullopt;
        return Assistant(v);
    }

private:
    // The clerk's work: a guest in the check-out line shows the bill; one in the check-in line shows
    // the key of the room it wants.
    std::optional<std::string> Desk(const ScreenView& v) {
        const auto rooms = v.TapsStartingWith("Room");
        auto inRoom = [&](const Picture& p) {
            return std::any_of(rooms.begin(), rooms.end(),
                               [&](auto* r) { return Inside(*r, p.at, kRequestAbove); });
        };
        for (auto& p : v.pictures)
            if (!p.hud && p.sprite == kBill && !inRoom(p))
                if (auto* out = FirstTap(v, "CheckOut"))
                    return out->name;
        for (auto& p : v.pictures) {
            if (p.hud || !SpriteMatches(p.sprite, std::string(kRoomKey) + "*") || inRoom(p))
                continue;
            auto* in = FirstTap(v, "CheckIn");
            if (!in)
                break;
            // items/room_key_3 and items/room_key_3_pair ask for room 3; items/room_key for any room.
            const std::string rest = p.sprite.substr(std::string(kRoomKey).size());
            const std::string number = rest.size() > 1 ? rest.substr(1, 1) : "";
            for (auto* r : rooms)
                if (number.empty() || LastStep(r->name) == "Room" + number)
                    if (v.PicturesOn(*r, "items/*", kRequestAbove).empty() &&
                        v.PicturesOn(*r, kDirtyBed).empty()) {
                        plan_.room = r->name;
                        return in->name;
                    }
        }
        return std::nullopt;
    }

    // The assistant's work, one task at a time: serve what is in hand, clean, then fetch.
    std::optional<std::string> Assistant(const ScreenView& v) {
        const auto held = v.Held();
        auto holds = [&](const std::string& s) {
            return std::find(held.begin(), held.end(), s) != held.end();
        };
        const bool freeHand = held.size() < 2;
        const auto rooms = v.TapsStartingWith("Room");
        std::vector<std::pair<const engine::ui::Tappable*, std::string>> wanted;
        for (auto* r : rooms)
            for (const char* order : kOrders)
                if (!v.PicturesOn(*r, order, kRequestAbove).empty())
                    wanted.emplace_back(r, order);
        for (auto& [room, order] : wanted)
            if (holds(order))
                return room->name;
        for (auto* r : rooms)
            if (!v.PicturesOn(*r, kDirtyBed).empty() && !held.empty() && cleaning_ && holds(*cleaning_))
                return r->name;
        for (auto& [room, order] : wanted)
            if (auto fetch = Fetch(v, order, holds, freeHand))
                return fetch;
        for (auto* r : rooms)
            if (!v.PicturesOn(*r, kDirtyBed).empty() && freeHand)
                if (auto* cart = FirstTap(v, "Cart")) {
                    cleaning_ = "cleaning";
                    return cart->name;
                }
        return std::nullopt;
    }

    // The next step towards holding `item`.
    template <class Holds>
    std::optional<std::string> Fetch(const ScreenView& v, const std::string& item, Holds holds,
                                     bool freeHand) {
        // Whatever station shows the item ready takes it into a free hand.
        if (freeHand)
            for (auto& t : v.taps)
                if (!LastStep(t.name).starts_with("Room") && !v.PicturesOn(t, item).empty())
                    return t.name;
        if (item == kCroissant) {
            const auto plates = v.TapsStartingWith("Plate");
            const bool baking = std::any_of(plates.begin(), plates.end(),
                                            [&](auto* p) { return !v.PicturesOn(*p, "items/*").empty(); });
            if (holds(kDough))
                for (auto* p : plates)
                    if (v.PicturesOn(*p, "items/*").empty())
                        return p->name;
            if (!holds(kDough) && !baking && freeHand)
                if (auto* pantry = FirstTap(v, "Pantry"))
                    return pantry->name;
        }
        if (item == kCreamCake) {
            if (holds(kCake))
                if (auto* cream = FirstTap(v, "CreamStation"))
                    return cream->name;
            if (!holds(kCake))
                return Fetch(v, kCake, holds, freeHand);
        }
        return std::nullopt;
    }

    static const engine::ui::Tappable* FirstTap(const ScreenView& v, const std::string& part) {
        for (auto& t : v.taps)
            if (LastStep(t.name).find(part) != std::string::npos)
                return &t;
        return nullptr;
    }

    Plan plan_;
    std::optional<std::string> cleaning_;
};

// Whether a level is in play, by the published level state.
bool LevelInPlay() {
    auto level = app::StateBoard::Read(app::board::level);
    return level && level->value("inPlay", false);
}

bool ResultShown(HeadlessRun& run) {
    const engine::Json state = run.State();
    for (auto& s : state["screens"])
        if (s == "WinState" || s == "LoseState")
            return true;
    return false;
}

} // namespace

const engine::ui::Tappable* ScreenView::Tap(const std::string& name) const {
    for (auto& t : taps)
        if (PathEndsWith(t.name, name))
            return &t;
    return nullptr;
}

std::vector<const engine::ui::Tappable*> ScreenView::TapsStartingWith(const std::string& prefix) const {
    std::vector<const engine::ui::Tappable*> out;
    for (auto& t : taps)
        if (LastStep(t.name).starts_with(prefix))
            out.push_back(&t);
    return out;
}

std::vector<const Picture*> ScreenView::PicturesOn(const engine::ui::Tappable& tap, const std::string& sprite,
                                                   float above) const {
    std::vector<const Picture*> out;
    for (auto& p : pictures)
        if (!p.hud && SpriteMatches(p.sprite, sprite) && Inside(tap, p.at, above))
            out.push_back(&p);
    return out;
}

std::vector<std::string> ScreenView::Held() const {
    std::vector<std::string> out;
    for (auto& p : pictures)
        if (p.hud && p.sprite.starts_with("items/") &&
            (p.path.find("HandLeft/") != std::string::npos || p.path.find("HandRight/") != std::string::npos))
            out.push_back(p.sprite);
    return out;
}

bool ScreenView::AssistantBusy() const {
    return std::any_of(pictures.begin(), pictures.end(), [](auto& p) { return p.sprite == kTaskBadge; });
}

ScreenView ReadScreen(HeadlessRun& run) {
    ScreenView view;
    auto& game = run.game();
    view.taps = game.ui().events().Tappables();
    auto& engine = game.engine();
    const glm::ivec2 screen(game.ui().ScreenSize());
    if (auto* camera = engine::Camera::Main())
        for (auto* r : engine.FindObjectsOfType<engine::SpriteRenderer>()) {
            if (!r->IsActiveAndEnabled() || r->sprite.empty() || r->color.a <= 0)
                continue;
            Picture p;
            p.sprite = r->sprite;
            p.at = camera->WorldToScreenPoint(glm::vec2(r->GetObject().Position()), screen);
            p.path = r->GetObject().Path();
            if (auto* ring = dynamic_cast<engine::RadialFillRenderer*>(r))
                p.fill = ring->fillAmount;
            view.pictures.push_back(std::move(p));
        }
    for (auto* image : engine.FindObjectsOfType<engine::ui::Image>()) {
        if (!image->IsActiveAndEnabled() || image->sprite.empty() || image->color.a <= 0)
            continue;
        auto* rect = image->GetComponent<engine::ui::RectTransform>();
        if (!rect)
            continue;
        view.pictures.push_back(
            {image->sprite, rect->ScreenRect().Center(), image->GetObject().Path(), true});
    }
    return view;
}

std::optional<std::string> PlayLevel(HeadlessRun& run) {
    const long lookFrames = std::max(2L, run.FramesIn(1 / kBotTapsPerSecond));
    auto level = app::StateBoard::Read(app::board::level);
    const bool floorShown = level && !level->empty();
    if (!floorShown && !run.game().engine().FindObjectOfType<app::DevelopmentLevelStart>())
        return std::string("play needs a hotel floor: until the lobby exists, start one with --level N");
    for (long frames = run.FramesIn(kStartSeconds); !LevelInPlay(); --frames) {
        if (frames <= 0 || run.quit())
            return fmt::format(
                "no level began within {} s (until the lobby exists, start one with --level N)",
                kStartSeconds);
        run.Frame();
    }
    Bot bot;
    level = app::StateBoard::Read(app::board::level);
    const double limit = level ? level->value("RemainTime", 0.0) : 0.0;
    for (long frames = run.FramesIn(limit + kOvertimeSeconds); LevelInPlay();) {
        if (frames <= 0 || run.quit())
            return "the level did not end in time";
        // One look, and at most one tap, in each third of a second.
        long used = 0;
        const ScreenView view = ReadScreen(run);
        if (auto tap = bot.Next(view))
            if (auto* t = view.Tap(*tap)) {
                run.Tap(t->center);
                used = 2;
            }
        for (; used < lookFrames && !run.quit(); ++used)
            run.Frame();
        frames -= used;
    }
    for (long frames = run.FramesIn(kResultSeconds); frames > 0 && !ResultShown(run) && !run.quit(); --frames)
        run.Frame();
    return std::nullopt;
}

} // namespace playtest
