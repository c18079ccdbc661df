/*
 * Turns the running game into a JSON report by joining two sources: the engine's live objects,
 * searched afresh on each call, and the fields that other layers publish on the StateBoard.
 * ScreenReport puts the parts together, with OpenScreens, ScreenPictures and ScreenRecord
 * supplying those that can also be asked for alone. A board field that nobody publishes becomes an
 * empty array or object, so the report can be made in any scene. WriteScreenReport saves the full
 * report to disk for a reader in another process.
 */
#include "app/screen_report.h"

#include "app/game.h"
#include "app/state_board.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/render/radial_fill_renderer.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/state_machine.h"
#include "engine/ui/ui_system.h"

#include <cmath>
#include <fstream>

namespace app {
namespace {

// The parts of a report, at most: scene, screens, timeScale, time, screen, taps, texts, pictures,
// record, level, events, notifications, ads, inhouse, share, tutorial; a caller may add a few.
constexpr size_t kReportParts = 20;

// Screen positions are rounded to this many pixels.
constexpr double kPositionStep = 0.1;

// Rounds to a whole number of steps, then divides by 10 instead of multiplying by 0.1, which keeps
// the JSON short: 0.32 becomes 3 steps and then 0.3, where 3 * 0.1 would print as
// 0.30000000000000004.
double Rounded(float v) {
    return std::round(v / kPositionStep) / (1 / kPositionStep);
}

// The fallback stands in only for an unpublished field, and its type sets the shape a reader can
// count on. The value is moved out of the optional because returning *value plainly would copy the
// whole JSON tree.
engine::Json FieldOr(std::string_view field, engine::Json fallback) {
    if (auto value = StateBoard::Read(field))
        return std::move(*value);
    return fallback;
}

engine::Json PicturesJson(Game& game) {
    auto out = engine::Json::array();
    for (auto& picture : ScreenPictures(game)) {
        // A braced list of pairs that each start with a string becomes a JSON object; the four
        // numbers of `color` below become an array. `hud`, `fill` and `color` are added only where
        // they apply, so a reader must take a missing `hud` as false.
        engine::Json p = {{"sprite", picture.sprite},
                          {"x", Rounded(picture.at.x)},
                          {"y", Rounded(picture.at.y)},
                          {"path", picture.path}};
        if (picture.hud)
            p["hud"] = true;
        if (picture.ring) {
            p["fill"] = picture.fill;
            p["color"] = {picture.color.r, picture.color.g, picture.color.b, picture.color.a};
        }
        out.push_back(std::move(p));
    }
    return out;
}

// What a button shows: the texts and the pictures drawn on it, as a player reads it.
void CollectLooks(const engine::Object& object, std::string& caption, engine::Json& icons) {
    // A hidden object ends the walk here, so nothing below it is looked at either.
    if (!object.activeInHierarchy())
        return;
    // The first label and the first image, as GetComponent finds them, in one pass over the components.
    const engine::ui::Label* label = nullptr;
    const engine::ui::Image* image = nullptr;
    for (auto& c : object.components()) {
        // A component waiting to be destroyed is still in the list, and must not be taken for the
        // first label or image.
        if (c->destroyQueued())
            continue;
        if (!label && c->Type().IsA(engine::ui::Label::StaticType()))
            label = static_cast<const engine::ui::Label*>(c.get());
        if (!image && c->Type().IsA(engine::ui::Image::StaticType()))
            image = static_cast<const engine::ui::Image*>(c.get());
    }
    // The choice is already made by now: if the first label is disabled or fully transparent, a
    // second one on the same object is not tried in its place.
    if (label && label->enabled() && label->color.a > 0) {
        if (auto text = label->PlainText(); !text.empty())
            caption += (caption.empty() ? "" : " ") + text;
    }
    if (image && image->enabled() && image->color.a > 0 && !image->sprite.empty())
        icons.push_back(image->sprite);
    // Parents come before children and siblings keep their order, so a button reading "Play" with
    // a child reading "5" gets the caption "Play 5".
    for (auto& child : object.children())
        CollectLooks(*child, caption, icons);
}

void AddLooks(const engine::Object& object, engine::Json& tap) {
    std::string caption;
    auto icons = engine::Json::array();
    CollectLooks(object, caption, icons);
    if (!caption.empty())
        tap["label"] = caption;
    if (!icons.empty())
        tap["icons"] = std::move(icons);
}

} // namespace

std::vector<ScreenPicture> ScreenPictures(Game& game) {
    std::vector<ScreenPicture> out;
    auto& engine = game.engine();
    const glm::ivec2 screen(game.ui().ScreenSize());
    // Only the first four fields are given here; `ring`, `fill` and `color` keep the defaults of
    // ScreenPicture until the ring case below sets them.
    auto add = [&](const std::string& sprite, glm::vec2 at, const engine::Object& object, bool hud) {
        out.push_back({sprite, {float(Rounded(at.x)), float(Rounded(at.y))}, object.Path(), hud});
    };
    // World positions need a camera to become screen positions. Without one the world's pictures
    // are left out, while the canvas images are still listed.
    auto* camera = engine::Camera::Main();
    const auto sprites =
        camera ? engine.FindObjectsOfType<engine::SpriteRenderer>() : std::vector<engine::SpriteRenderer*>();
    const auto figures = camera ? engine.FindObjectsOfType<engine::SkeletonRenderer>()
                                : std::vector<engine::SkeletonRenderer*>();
    const auto images = engine.FindObjectsOfType<engine::ui::Image>();
    // Each object found adds one picture at most, so this room is enough and the vector never
    // grows in the loops.
    out.reserve(sprites.size() + figures.size() + images.size());
    if (camera) {
        for (auto* r : sprites) {
            if (!r->IsActiveAndEnabled() || r->sprite.empty() || r->color.a <= 0)
                continue;
            add(r->sprite, camera->WorldToScreenPoint(glm::vec2(r->GetObject().Position()), screen),
                r->GetObject(), false);
            // A ring is a kind of SpriteRenderer, so the same search finds it. The extra fields go
            // to out.back(), which is right only straight after add.
            if (r->Type().IsA(engine::RadialFillRenderer::StaticType())) {
                const auto* ring = static_cast<const engine::RadialFillRenderer*>(r);
                out.back().ring = true;
                out.back().fill = ring->fillAmount;
                out.back().color = {r->color.r, r->color.g, r->color.b, r->color.a};
            }
        }
        for (auto* r : figures) {
            auto* look = r->GetComponent<engine::SkeletonAnimation>();
            // The skin's name comes from the SkeletonAnimation beside the renderer, so a figure
            // without one has nothing to be called by and is skipped.
            if (!r->IsActiveAndEnabled() || !look || r->color.a <= 0)
                continue;
            add("figure:" + look->skin,
                camera->WorldToScreenPoint(glm::vec2(r->GetObject().Position()), screen), r->GetObject(),
                false);
        }
    }
    for (auto* image : images) {
        if (!image->IsActiveAndEnabled() || image->sprite.empty() || image->color.a <= 0)
            continue;
        if (auto* rect = image->GetComponent<engine::ui::RectTransform>())
            add(image->sprite, rect->ScreenRect().Center(), image->GetObject(), true);
    }
    return out;
}

std::vector<std::string> OpenScreens(Game& game) {
    std::vector<std::string> out;
    for (auto* machine : game.engine().FindObjectsOfType<engine::ui::StateMachine>()) {
        // A popup machine's first state is empty: every panel closed, nothing entered.
        auto* state = machine->CurrentState();
        // A state left hidden (a finished tutorial's last step) is not on the screen either.
        if (state && state->activeSelf() && (!state->children().empty() || !state->components().empty()))
            out.push_back(state->name);
    }
    // Popups follow the state machines' names. Entries that aren't strings are passed over, since
    // get<std::string> would throw on them.
    for (auto& popup : FieldOr(board::screens, engine::Json::array()))
        if (popup.is_string())
            out.push_back(popup.get<std::string>());
    return out;
}

engine::Json ScreenRecord() {
    return FieldOr(board::record, engine::Json::object());
}

engine::Json ScreenReport(Game& game, ReportParts parts, std::vector<engine::ui::Tappable>* tapsOut) {
    auto& engine = game.engine();
    engine::Json state = engine::Json::object();
    // Room for every part at once: a growing object copies the parts it holds (its keys are const).
    state.get_ref<engine::Json::object_t&>().reserve(kReportParts);
    state["scene"] = engine.activeScene() ? engine.activeScene()->name() : std::string();
    state["screens"] = OpenScreens(game);
    state["timeScale"] = engine.time().timeScale;
    state["time"] = engine.time().unscaledTime;
    const glm::ivec2 screen(game.ui().ScreenSize());
    state["screen"] = {screen.x, screen.y};
    // This reference points into the object's own storage, which may move when a key is added
    // beyond the reserved room. It is used only in the loop below, before the next key goes in.
    auto& taps = state["taps"] = engine::Json::array();
    auto tappables = game.ui().events().Tappables(parts.freshLayout);
    for (auto& t : tappables) {
        engine::Json tap = engine::Json::object();
        auto& fields = tap.get_ref<engine::Json::object_t&>();
        fields.reserve(7); // name, x, y, w, h, and the looks: label, icons
        fields.emplace_back("name", t.name);
        fields.emplace_back("x", Rounded(t.center.x));
        fields.emplace_back("y", Rounded(t.center.y));
        fields.emplace_back("w", Rounded(t.size.x));
        fields.emplace_back("h", Rounded(t.size.y));
        // A tappable without an object is still reported, with its name and geometry alone.
        if (t.object)
            AddLooks(*t.object, tap);
        taps.push_back(std::move(tap));
        t.center = {Rounded(t.center.x), Rounded(t.center.y)};
        t.size = {Rounded(t.size.x), Rounded(t.size.y)};
    }
    // The list is moved, so this must come after the loop that reads and rounds it. Whatever the
    // caller's vector held is replaced.
    if (tapsOut)
        *tapsOut = std::move(tappables);
    // Listing the taps laid out, and reading what they show moves nothing.
    state["texts"] = game.ui().VisibleTexts(false);
    if (parts.pictures)
        state["pictures"] = PicturesJson(game);
    if (parts.record)
        state["record"] = ScreenRecord();
    state["level"] = FieldOr(board::level, engine::Json::object());
    if (parts.events)
        state["events"] = FieldOr(board::events, engine::Json::array());
    if (parts.services)
        state["notifications"] = FieldOr(board::notifications, engine::Json::array());
    state["ads"] = FieldOr(board::ads, engine::Json::object());
    // A part left out has no key at all, which a reader can tell from a part that is empty.
    // `level`, `ads` and `tutorial` are written whatever `parts` says.
    if (parts.services) {
        state["inhouse"] = FieldOr(board::inhouse, engine::Json::object());
        state["share"] = FieldOr(board::share, engine::Json::object());
    }
    state["tutorial"] = FieldOr(board::tutorial, engine::Json::object());
    return state;
}

void WriteScreenReport(Game& game, const std::filesystem::path& file) {
    auto temporary = file;
    // For "state.json" this gives "state.json.new" in the same folder, which keeps the rename
    // within one file system.
    temporary += ".new";
    {
        std::ofstream out(temporary, std::ios::trunc);
        // Writes one line with UTF-8 left as it is. The `replace` handler puts U+FFFD in place of
        // invalid bytes, where the default handler would throw and lose the report.
        out << ScreenReport(game).dump(-1, ' ', false, engine::Json::error_handler_t::replace) << "\n";
        if (!out)
            return;
    }
    // The block above has closed the stream by now, so its buffer is flushed before the rename.
    // With an error_code a failed rename doesn't throw, and the frame goes on.
    std::error_code ec;
    std::filesystem::rename(temporary, file, ec);
}

} // namespace app
