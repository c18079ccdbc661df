#include "playtest/gallery.h"

#include "app/game.h"
#include "engine/core/engine.h"
#include "engine/text/localization.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"
#include "engine/ui/ui_system.h"
#include "foundation/tables/hotel_data_controller.h"
#include "foundation/util/services.h"
#include "liveops/daily_reward/daily_reward_controller.h"
#include "playtest/bot.h"
#include "playtest/error_tally.h"
#include "playtest/levels.h"
#include "playtest/navigator.h"
#include "playtest/seat.h"
#include "screens/common/reward/reward_panel.h"
#include "screens/lobby/feature_panels/feature_panels.h"
#include "screens/lobby/lobby_state.h"
#include "screens/lobby/upgrade_complete/upgrade_complete_panel.h"
#include "screens/shop/shop_panel_state.h"
#include "testscenes/popup_gallery.h"
#include "tutorial/tutorial_pointer.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

namespace playtest {
namespace fs = std::filesystem;
namespace {

struct Aspect {
    const char* name;
    int width, height;
};
constexpr Aspect kAspects[] = {{"4x3", 960, 720}, {"16x9", 1280, 720}, {"21x9", 1680, 720}};

// Real seconds a screen gets to open (and its animation to settle) before its picture.
constexpr double kOpenSeconds = 1.2;
// Real seconds a screen of the level shows before its picture: it springs in and counts up.
constexpr double kSettleSeconds = 1.8;
// Real seconds for the popup queue to show a popup that joined it, and for it to open.
constexpr double kQueueSeconds = 2.5;
// The lost level: played this long before the pause, then left alone until it is over.
constexpr double kPauseAfterSeconds = 5, kLossOvertimeSeconds = 120, kIdleLookSeconds = 0.5;
// Screen pixels a box may reach past the screen's edge before it counts as cut off.
constexpr float kEdgeSlack = 2;
// The part of the smaller of two boxes that they may share before they count as over each other.
constexpr float kOverlapShare = 0.25f;

// Names of the screen templates, from their files.
std::vector<std::string> ScreenTemplates() {
    std::vector<std::string> out;
    std::error_code ec;
    for (auto& entry : fs::recursive_directory_iterator(AssetsBesideProgram() / "templates" / "screens", ec))
        if (entry.path().extension() == ".xml")
            out.push_back(entry.path().stem().string());
    std::sort(out.begin(), out.end());
    return out;
}

bool Within(const engine::Object& object, const engine::Object& ancestor) {
    for (auto* o = &object; o; o = o->parent())
        if (o == &ancestor)
            return true;
    return false;
}

// The screen rectangle of the nearest scroll view whose content holds `object`, if any.
std::optional<engine::ui::UiRect> ScrollViewOf(const engine::Object& object) {
    for (auto* o = object.parent(); o; o = o->parent())
        if (auto* list = o->GetComponent<engine::ui::ScrollRect>())
            if (auto* content = list->content.Get(); content && Within(object, content->GetObject())) {
                auto* view = list->viewport.Get() ? &list->viewport.Get()->GetObject() : o;
                if (auto* rt = view->GetComponent<engine::ui::RectTransform>())
                    return rt->ScreenRect();
                return std::nullopt;
            }
    return std::nullopt;
}

// Whether anything in the tree under `object` is a picture or a text.
bool Draws(const engine::Object& object) {
    if (!object.activeSelf())
        return false;
    if (object.GetComponent<engine::ui::Image>() || object.GetComponent<engine::ui::Label>())
        return true;
    return std::any_of(object.children().begin(), object.children().end(), [](auto& c) { return Draws(*c); });
}

// Whether `object` belongs to a tutorial's lit copy of `other`'s button: it lies under a pointer
// that sits on the very button `other` belongs to. The copy covers its original on purpose, so that
// the button the player knows is the one that lights up.
bool LitCopyOf(const engine::Object& object, const engine::Object& other) {
    for (auto* o = &object; o; o = o->parent())
        if (auto* pointer = o->GetComponent<brellow::TutorialPointer>()) {
            auto* target = pointer->Target();
            return target && pointer->OnTarget() && Within(other, *target);
        }
    return false;
}

struct Box {
    const engine::Object* object;
    engine::ui::UiRect rect;
    int canvas; // the canvas pass it is drawn in
};

float Area(const engine::ui::UiRect& r) {
    const auto s = glm::max(r.Size(), glm::vec2(0));
    return s.x * s.y;
}

engine::ui::UiRect Intersection(const engine::ui::UiRect& a, const engine::ui::UiRect& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

// Where a label's text is drawn on the screen: its laid-out extent, placed in its box as it aligns.
engine::ui::UiRect TextRect(engine::ui::Label& label, const engine::ui::UiSystem::Node& node,
                            const glm::mat3& m) {
    const auto* layout = label.Layout();
    const glm::vec2 box = node.local.Size();
    if (!layout)
        return {glm::vec2(m * glm::vec3(node.local.min, 1)), glm::vec2(m * glm::vec3(node.local.max, 1))};
    const glm::vec2 extent = glm::min(layout->extent, box);
    const glm::vec2 at = node.local.min + (box - extent) * engine::ui::AlignmentFraction(label.alignment);
    const glm::vec2 a = glm::vec2(m * glm::vec3(at, 1)), b = glm::vec2(m * glm::vec3(at + extent, 1));
    return {glm::min(a, b), glm::max(a, b)};
}

// One aspect's run: the game, its seat, the pictures and what they show wrong.
class Shooter {
public:
    Shooter(HeadlessRun& run, const fs::path& dir, const Aspect& aspect, engine::Json& report)
        : run_(run), seat_(run), dir_(dir), aspect_(aspect), report_(report) {}

    void Run() {
        if (auto failure = GoToLobby(seat_)) {
            report_["failures"].push_back(std::string(aspect_.name) + ": " + *failure);
            return;
        }
        Shoot("lobby", nullptr);
        for (auto& name : ScreenTemplates()) {
            auto* original = run_.game().FindTemplate(name);
            if (!original) {
                report_["failures"].push_back(name + ": no such template");
                continue;
            }
            if (auto* live = InScene(*original))
                ShootLive(name, *live);
            else
                ShootCopy(name, *original);
        }
        ShootAnnouncements();
        ShootOutfits();
        ShootWheel();
        ShootLevel();
        ShootPauseAndLoss();
    }

private:
    // The object that a template became, when a loaded scene holds it: an include may rename its
    // root and add to it, so it is known by its children and the components its root keeps.
    engine::Object* InScene(const engine::Object& original) {
        auto& engine = run_.game().engine();
        auto names = [](const engine::Object& o) {
            std::vector<std::string> out;
            for (auto& c : o.children())
                out.push_back(c->name);
            return out;
        };
        auto types = [](const engine::Object& o) {
            std::set<std::string> out;
            for (auto& c : o.components())
                out.insert(c->Type().name);
            return out;
        };
        const auto children = names(original);
        const auto kept = types(original);
        engine::Object* found = nullptr;
        auto search = [&](auto& self, engine::Object& o) -> void {
            if (found)
                return;
            if (!o.children().empty() && names(o) == children) {
                const auto has = types(o);
                if (std::includes(has.begin(), has.end(), kept.begin(), kept.end())) {
                    found = &o;
                    return;
                }
            }
            for (auto& c : o.children())
                self(self, *c);
        };
        auto searchScene = [&](engine::Scene& scene) {
            for (auto& root : scene.roots())
                search(search, *root);
        };
        searchScene(engine.persistentScene());
        for (auto& scene : engine.scenes())
            if (scene->loaded() && !scene->isTemplateLibrary())
                searchScene(*scene);
        return found;
    }

    // What the scene made of a template: a state of a machine is entered; a part holding machines has
    // their states entered; a part on the screen now is shot as it stands (one that is hidden shows
    // with what holds it).
    void ShootLive(const std::string& name, engine::Object& live) {
        auto* parent = live.parent();
        auto* machine = parent ? parent->GetComponent<engine::ui::StateMachine>() : nullptr;
        if (machine) {
            for (int i = 1; i < machine->StateCount(); ++i)
                if (machine->State(i) == &live && !HoldsLobby(*machine))
                    ShootState(name, *machine, i);
            return;
        }
        const auto all = run_.game().engine().FindObjectsOfType<engine::ui::StateMachine>(true);
        const bool machines =
            std::any_of(all.begin(), all.end(), [&](auto* m) { return Within(m->GetObject(), live); });
        if (machines)
            ShootStates(name, live);
        else if (live.activeInHierarchy())
            Shoot(name, &live);
    }

    // Enters state `i` of `machine` from the idle lobby, shoots it and leaves it, once for each state.
    void ShootState(const std::string& name, engine::ui::StateMachine& machine, int i) {
        auto* state = machine.State(i);
        if (!state || (state->children().empty() && state->components().empty()) ||
            !shotStates_.insert(state).second)
            return;
        const engine::Ref<engine::ui::StateMachine> ref = &machine;
        const std::string stateName = state->name;
        ref->EnterState(i);
        seat_.Pass(kOpenSeconds);
        if (ref && ref->State(i))
            Shoot(name + "_" + stateName, ref->State(i));
        if (ref)
            ref->EnterState(0);
        seat_.Pass(kOpenSeconds);
        GoToLobby(seat_);
    }

    // Each state of each machine of `live`, but those of the level (reached by playing), entered from
    // the idle lobby in turn and left again.
    void ShootStates(const std::string& name, engine::Object& live) {
        std::vector<engine::ui::StateMachine*> machines;
        for (auto* m : run_.game().engine().FindObjectsOfType<engine::ui::StateMachine>(true))
            if (Within(m->GetObject(), live))
                machines.push_back(m);
        for (auto* machine : machines) {
            if (HoldsLobby(*machine))
                continue; // the hotel's main machine: its level states come from a played level
            if (InSource(machine->GetObject(), live))
                continue; // the steps of a tip the game copies: they show only in a copy
            for (int i = 1; i < machine->StateCount(); ++i)
                ShootState(name, *machine, i);
        }
    }

    // Whether `object` lies in a part of `live` that stays hidden whenever its holder shows: a
    // source the game makes copies of (a tip's template), not a state waiting to be entered.
    static bool InSource(const engine::Object& object, const engine::Object& live) {
        for (auto* o = &object; o && o != &live; o = o->parent()) {
            auto* parent = o->parent();
            const bool state = parent && parent->GetComponent<engine::ui::StateMachine>();
            if (!o->activeSelf() && !state)
                return true;
        }
        return false;
    }

    static bool HoldsLobby(engine::ui::StateMachine& machine) {
        for (int i = 0; i < machine.StateCount(); ++i)
            if (auto* s = machine.State(i); s && s->name == "LobbyState")
                return true;
        return false;
    }

    // A popup's or panel's template copied over the idle lobby, on a canvas of its own unless it has one.
    void ShootCopy(const std::string& name, const engine::Object& original) {
        auto& engine = run_.game().engine();
        auto* scene = engine.activeScene();
        if (!scene)
            return;
        engine::Object* holder = nullptr;
        engine::Object* parent = nullptr;
        if (!original.GetComponent<engine::ui::Canvas>()) {
            holder = scene->CreateRoot("Gallery");
            auto* canvas = holder->AddComponent<engine::ui::Canvas>();
            canvas->sortingOrder = 50;
            auto* scaler = holder->AddComponent<engine::ui::CanvasScaler>();
            scaler->matchWidthOrHeight = 1;
            parent = holder;
        }
        auto* copy = engine.Instantiate(original, parent);
        if (!copy) {
            report_["failures"].push_back(name + ": could not be copied");
            return;
        }
        const engine::Ref<engine::Object> ref(copy);
        seat_.Pass(kOpenSeconds);
        if (ref)
            Shoot(name, ref.Get());
        engine.Destroy(holder ? holder : ref.Get());
        seat_.Pass(kOpenSeconds);
        GoToLobby(seat_);
    }

    // The first level played from the lobby: each screen of the way as it opens, and the floor halfway.
    void ShootLevel() {
        std::set<std::string> shot;
        // A screen is shot once it has settled: sprung in, its numbers counted up.
        std::map<std::string, double> since;
        auto shootSettled = [&](const engine::Json& look, bool now) {
            const double at = look.value("time", 0.0);
            for (auto& s : ListIn(look, "screens")) {
                const std::string screen = s.get<std::string>();
                if (screen == "LobbyState" || shot.count(screen))
                    continue;
                const double first = since.emplace(screen, at).first->second;
                if (now || at - first >= kSettleSeconds) {
                    shot.insert(screen);
                    Shoot("level_" + screen, nullptr);
                }
            }
        };
        bool midway = false;
        double startTime = -1;
        auto failure = PlayLevel(seat_, [&](const engine::Json& seen) {
            // A shot runs the game on, which replaces the seat's look: keep this one.
            const engine::Json look = seen; // NOLINT(performance-unnecessary-copy-initialization)
            shootSettled(look, false);
            const double remain = look["level"].value("RemainTime", 0.0);
            if (LevelInPlay(look) && startTime < 0)
                startTime = remain;
            if (!midway && LevelInPlay(look) && remain < startTime / 2) {
                midway = true;
                Shoot("level_midway", nullptr);
            }
        });
        if (failure)
            report_["failures"].push_back(std::string(aspect_.name) + ": the level: " + *failure);
        // The result screen the level stopped on, once it has settled.
        seat_.Pass(kSettleSeconds);
        const engine::Json last = seat_.Look();
        shootSettled(last, true);
    }

    // The lobby's announcements wait hidden under it, and the popup chain shows them through their
    // Spawn: here three deliveries, one and two new items, and a new booster.
    void ShootAnnouncements() {
        auto& engine = run_.game().engine();
        auto* lobby = engine.FindObjectOfType<brellow::LobbyState>();
        auto* delivered = engine.FindObjectOfType<brellow::UpgradeCompletePanel>(true);
        auto* unlocked = engine.FindObjectOfType<brellow::UnlockFeaturePanel>(true);
        auto* hotels = brellow::HotelDataController::Instance();
        if (!lobby || !delivered || !unlocked || !hotels) {
            report_["failures"].push_back(std::string(aspect_.name) +
                                          ": the lobby's announcements are missing");
            return;
        }
        std::vector<int> items; // Paris's first items that an upgrade row shows
        for (auto* item : hotels->GetAllItem())
            if (item->hotelId == 1 && unlocked->Upgradable(item->id) && items.size() < 3)
                items.push_back(item->id);
        engine::Object* upgrade = lobby->upgradeBtn.Get();
        engine::Object* play = lobby->playButton.Get() ? &lobby->playButton.Get()->GetObject() : nullptr;
        if (items.size() < 3 || !upgrade || !play) {
            report_["failures"].push_back(std::string(aspect_.name) + ": no items or buttons to announce");
            return;
        }
        auto shoot = [&](const std::string& name, const std::function<engine::Object*()>& spawn) {
            const engine::Ref<engine::Object> copy(spawn());
            seat_.Pass(kQueueSeconds); // the queue shows its head a moment later
            if (!copy) {
                report_["failures"].push_back(name + ": nothing showed");
                return;
            }
            Shoot(name, copy.Get());
            engine.Destroy(copy.Get());
            seat_.Pass(kOpenSeconds);
            GoToLobby(seat_);
        };
        auto object = [](auto* panel) { return panel ? &panel->GetObject() : nullptr; };
        shoot("upgrade_complete_deliveries", [&] { return object(delivered->Spawn(items)); });
        shoot("unlock_feature_item", [&] { return object(unlocked->Spawn({items[0]}, *upgrade)); });
        shoot("unlock_feature_items", [&] {
            return object(unlocked->Spawn({items[1], items[2]}, *upgrade));
        });
        shoot("unlock_feature_booster",
              [&] { return object(unlocked->Spawn(brellow::BoostType::MoveSpeed, *play)); });
        // The reward panel's cards, shown only (nothing granted): five kinds in two rows, and boosts
        // with the doubling video offered.
        for (int sample : {1, 2})
            shoot("reward_panel_rewards" + std::to_string(sample), [&]() -> engine::Object* {
                if (!brellow::RewardPanel::SpawnDefault(brellow::PopupShowcase::SamplePack(sample), false, {},
                                                        false, sample == 2))
                    return nullptr;
                seat_.Pass(kOpenSeconds);
                for (auto* panel : engine.FindObjectsOfType<brellow::RewardPanel>())
                    if (panel->GetObject().activeInHierarchy())
                        return &panel->GetObject();
                return nullptr;
            });
        // The login calendar halfway through a week: its counter on the way to the outfit, and the
        // thank-you once the outfit is won. The player's calendar keys are put back afterwards.
        auto* calendar = brellow::DailyRewardController::FindTemplate();
        if (!calendar) {
            report_["failures"].push_back(std::string(aspect_.name) +
                                          ": the lobby has no daily reward popup");
            return;
        }
        using Calendar = brellow::DailyRewardController;
        auto& prefs = brellow::Preferences();
        for (auto [name, count] : std::vector<std::pair<std::string, int>>{{"daily_reward_bonus", 12},
                                                                           {"daily_reward_default", -1}})
            shoot(name, [&, count = count] {
                prefs.SetInt(Calendar::DAILY_REWARD_PROGRESS, 3);
                prefs.SetInt(Calendar::COUNT_REWARD, count);
                return object(calendar->Spawn());
            });
        for (const char* key :
             {Calendar::DAILY_REWARD_PROGRESS, Calendar::COUNT_REWARD, Calendar::LAST_REWARD_DAY})
            prefs.DeleteKey(key);
    }

    // The level start panel with each outfit after the first, browsed by its next arrow.
    void ShootOutfits() {
        auto& engine = run_.game().engine();
        auto* menu = engine.FindObjectOfType<brellow::LobbyState>();
        auto* machine = menu ? menu->subStateMachine.Get() : nullptr;
        if (!machine) {
            report_["failures"].push_back(std::string(aspect_.name) +
                                          ": no lobby sub-screens for the outfits");
            return;
        }
        const engine::Ref<engine::ui::StateMachine> ref = machine;
        ref->EnterStateByName("PlayPanelState");
        seat_.Pass(kOpenSeconds);
        const Wanted next{{}, {}, {"Next"}, "PlayPanelState"};
        for (int outfit = 2; outfit < 12 && FindButton(seat_.Look(), next); ++outfit) {
            TapAt(seat_, *FindButton(seat_.Look(), next));
            seat_.Pass(kOpenSeconds);
            if (ref && ref->CurrentState())
                Shoot("lobby_PlayPanelState_outfit" + std::to_string(outfit), ref->CurrentState());
        }
        if (ref)
            ref->EnterState(0);
        seat_.Pass(kOpenSeconds);
        GoToLobby(seat_);
    }

    // The gem shop's lucky wheel, padlocked in a new player's shop: its corner as it shows once level 18
    // is passed, then the wheel open over the shop.
    void ShootWheel() {
        auto& engine = run_.game().engine();
        auto* shop = engine.FindObjectOfType<brellow::ShopPanelState>(true);
        auto* holder = shop ? shop->GetObject().parent() : nullptr;
        auto* machine = holder ? holder->GetComponent<engine::ui::StateMachine>() : nullptr;
        if (!machine || !shop->luckyWheel.Get()) {
            report_["failures"].push_back(std::string(aspect_.name) + ": no gem shop with a wheel");
            return;
        }
        const engine::Ref<engine::ui::StateMachine> ref = machine;
        const engine::Ref<brellow::ShopPanelState> shopRef = shop;
        ref->EnterStateByName("ShopPanel");
        seat_.Pass(kOpenSeconds);
        if (shopRef) {
            shopRef->SetStateBtnSpin();
            if (auto* padlock = shopRef->itemMaster.Get())
                padlock->SetActive(false);
            seat_.Pass(kOpenSeconds);
            Shoot("shop_wheel_entries", &shopRef->GetObject());
        }
        if (auto* wheel = shopRef ? shopRef->luckyWheel.Get() : nullptr) {
            wheel->SetActive(true);
            seat_.Pass(kOpenSeconds);
            Shoot("shop_lucky_wheel", wheel, &shopRef->GetObject());
            wheel->SetActive(false);
        }
        if (ref)
            ref->EnterState(0);
        seat_.Pass(kOpenSeconds);
        GoToLobby(seat_);
    }

    // The next level: the pause screen and the quit confirmation a few seconds in, then, tapping
    // nothing more, the level lost and its screen.
    void ShootPauseAndLoss() {
        auto fail = [&](const std::string& what) {
            report_["failures"].push_back(std::string(aspect_.name) + ": the lost level: " + what);
        };
        if (auto failure = GoToLobby(seat_))
            return fail(*failure);
        if (auto failure = PlayLevel(seat_, {}, kPauseAfterSeconds))
            return fail(*failure);
        // The level's tutorial is followed to its end first: while it runs it keeps the pause away.
        if (auto failure = FinishTutorial(seat_))
            return fail(*failure);
        const Wanted pause{{}, {}, {"Pause"}, "PlayState"}, quit{{}, {}, {"Quit"}, "PauseState"};
        const Wanted cancel{{}, {}, {"Cancel"}, "QuitState"}, resume{{}, {}, {"Continue"}, "PauseState"};
        for (auto& [button, screen] : {std::pair{&pause, "PauseState"}, std::pair{&quit, "QuitState"}}) {
            if (auto failure = TapButton(seat_, *button))
                return fail(*failure);
            seat_.Pass(kSettleSeconds);
            Shoot(std::string("level_") + screen, nullptr);
        }
        for (auto* button : {&cancel, &resume}) {
            if (auto failure = TapButton(seat_, *button))
                return fail(*failure);
            seat_.Pass(kSettleSeconds);
        }
        const double limit = seat_.Look().value("level", engine::Json::object()).value("RemainTime", 0.0);
        for (const double until = seat_.Now() + limit + kLossOvertimeSeconds; !ResultShown(seat_.Look());) {
            if (seat_.Now() > until || seat_.Over())
                return fail("the level did not end in time");
            const engine::Json now = seat_.Look();
            if (SecondChanceShown(now))
                if (auto* decline = FindButton(now, kDecline))
                    TapAt(seat_, *decline);
            seat_.Pass(kIdleLookSeconds);
        }
        seat_.Pass(kSettleSeconds);
        const engine::Json last = seat_.Look();
        if (!Showing(last, "LoseState"))
            return fail("the level ended without the lose screen");
        Shoot("level_LoseState", nullptr);
        GoToLobby(seat_);
    }

    // The picture, and what it shows wrong; `opened` is what was opened for it (nullptr: the whole screen),
    // `under` the panel it was opened over, if any.
    void Shoot(const std::string& name, const engine::Object* opened, const engine::Object* under = nullptr) {
        const std::string file = name + "_" + aspect_.name + ".png";
        seat_.Pass(0); // nothing runs; the picture is the last frame drawn
        if (auto written = run_.game().Screenshot(dir_ / file); !written)
            report_["failures"].push_back(file + ": " + written.error());
        report_["shots"].push_back(opened ? file + ": " + opened->Path() : file);
        Check(file, opened, under);
    }

    void Check(const std::string& file, const engine::Object* opened, const engine::Object* under = nullptr) {
        for (auto& problem : LookOver(run_.game().engine(), run_.game().ui(), opened, under))
            report_[problem.kind].push_back(file + ": " + problem.path + ": " + problem.what);
    }

    void Note(const char* kind, const std::string& file, const std::string& path, const std::string& what) {
        report_[kind].push_back(file + ": " + path + ": " + what);
    }

    HeadlessRun& run_;
    HeadlessSeat seat_;
    fs::path dir_;
    Aspect aspect_;
    engine::Json& report_;
    std::set<const engine::Object*> shotStates_;
};

} // namespace

std::vector<ShotProblem> LookOver(engine::Engine& engine, engine::ui::UiSystem& ui,
                                  const engine::Object* opened, const engine::Object* under) {
    std::vector<ShotProblem> out;
    for (auto& o : ui.Overflows())
        out.push_back({"overflows", o.path, "\"" + o.text + "\" does not fit its box"});
    ui.Layout();
    const glm::vec2 screen(ui.ScreenSize());
    std::vector<Box> texts, buttons;
    for (size_t p = 0; p < ui.passes().size(); ++p)
        for (int i = ui.passes()[p].first; i < ui.passes()[p].end; ++i) {
            const auto& pass = ui.passes()[p];
            const auto& node = ui.nodes()[size_t(i)];
            if (!node.object || node.alpha <= 0 || !node.object->activeInHierarchy())
                continue;
            const glm::mat3 m = ui.NodeToScreen(node, pass);
            const glm::vec2 a = glm::vec2(m * glm::vec3(node.local.min, 1));
            const glm::vec2 b = glm::vec2(m * glm::vec3(node.local.max, 1));
            engine::ui::UiRect rect{glm::min(a, b), glm::max(a, b)};
            auto* label = node.object->GetComponent<engine::ui::Label>();
            const bool text = label && label->enabled() && label->color.a > 0 && !label->PlainText().empty();
            if (text)
                rect = TextRect(*label, node, m);
            auto* selectable = node.object->GetComponent<engine::ui::Selectable>();
            const bool button = selectable && selectable->enabled();
            if (node.masked && Area(Intersection(rect, node.clip)) <= 0)
                continue; // scrolled out of its view
            if (!text && !button)
                continue;
            // What a scroll view holds past its view is reached by scrolling, not cut off: only the
            // part in sight counts (masked or not, a view shows what lies inside its rectangle).
            engine::ui::UiRect seen = node.masked ? Intersection(rect, node.clip) : rect;
            if (auto view = ScrollViewOf(*node.object)) {
                seen = Intersection(seen, *view);
                if (Area(seen) <= 0)
                    continue; // scrolled out of sight
            }
            (text ? texts : buttons).push_back({node.object, rect, int(p)});
            const bool within = seen.min.x >= -kEdgeSlack && seen.min.y >= -kEdgeSlack &&
                                seen.max.x <= screen.x + kEdgeSlack && seen.max.y <= screen.y + kEdgeSlack;
            if (!within)
                out.push_back({"cutOff", node.object->Path(), "reaches past the screen's edge"});
        }
    auto overlapping = [&](const std::vector<Box>& boxes, const char* what) {
        for (size_t i = 0; i < boxes.size(); ++i)
            for (size_t j = i + 1; j < boxes.size(); ++j) {
                const auto &p = boxes[i], &q = boxes[j];
                // Canvases lie over each other on purpose; within one, things shouldn't.
                if (p.canvas != q.canvas || Within(*p.object, *q.object) || Within(*q.object, *p.object))
                    continue;
                if (LitCopyOf(*p.object, *q.object) || LitCopyOf(*q.object, *p.object))
                    continue;
                // A panel opens over the screen it belongs to, which it covers on purpose.
                if (opened && Within(*p.object, *opened) != Within(*q.object, *opened))
                    continue;
                if (under && Within(*p.object, *under) != Within(*q.object, *under))
                    continue;
                const float shared = Area(Intersection(p.rect, q.rect));
                if (shared > kOverlapShare * std::min(Area(p.rect), Area(q.rect)) && shared > 0)
                    out.push_back(
                        {"overlaps", p.object->Path(), std::string(what) + " over " + q.object->Path()});
            }
    };
    overlapping(texts, "text");
    overlapping(buttons, "button");
    if (opened) {
        auto inside = [&](const std::vector<Box>& boxes) {
            return std::any_of(boxes.begin(), boxes.end(),
                               [&](auto& b) { return Within(*b.object, *opened); });
        };
        // A part that draws nothing at all (a controller such as the popup queue) is no screen.
        if (!inside(texts) && !inside(buttons) && Draws(*opened))
            out.push_back({"empty", opened->Path(), "shows no text and no button"});
        for (auto* list : engine.FindObjectsOfType<engine::ui::ScrollRect>())
            if (Within(list->GetObject(), *opened))
                if (auto* content = list->content.Get()) {
                    const auto& items = content->GetObject().children();
                    const bool any =
                        std::any_of(items.begin(), items.end(), [](auto& c) { return c->activeSelf(); });
                    if (!any)
                        out.push_back({"empty", content->GetObject().Path(), "is a list with nothing in it"});
                }
    }
    return out;
}

engine::Json ShootGallery(const std::string& dir, const CommonOptions& common, bool& ok) {
    engine::Json report = {{"shots", engine::Json::array()},       {"overflows", engine::Json::array()},
                           {"cutOff", engine::Json::array()},      {"overlaps", engine::Json::array()},
                           {"empty", engine::Json::array()},       {"failures", engine::Json::array()},
                           {"missingTexts", engine::Json::array()}};
    std::error_code ec;
    fs::create_directories(dir, ec);
    int errors = 0;
    for (auto& aspect : kAspects) {
        CommonOptions o = common;
        o.size = std::to_string(aspect.width) + "x" + std::to_string(aspect.height);
        std::optional<TemporaryFolder> scratch;
        if (!common.dataDir.empty())
            o.dataDir = (fs::path(common.dataDir) / aspect.name).string();
        auto options = GameOptionsFrom(o, scratch);
        if (!options) {
            report["failures"].push_back(options.error());
            continue;
        }
        ErrorTally tally;
        {
            HeadlessRun run(*options, tally);
            if (auto started = run.Start(); !started) {
                report["failures"].push_back(std::string(aspect.name) + ": " + started.error());
                continue;
            }
            Shooter(run, dir, aspect, report).Run();
            // Every text the pictures asked for has an English text, and one in the language shown.
            if (auto* texts = engine::Localization::Current()) {
                for (auto& key : texts->Missing())
                    report["missingTexts"].push_back(key);
                for (auto& key : texts->Untranslated())
                    report["missingTexts"].push_back(key);
            }
            run.Quit();
        }
        for (auto& text : tally.UnexpectedTexts())
            report["failures"].push_back(std::string(aspect.name) + ": logged: " + text);
        errors += tally.Unexpected();
    }
    // The same fault at every aspect is listed once for each.
    for (const char* kind : {"overflows", "cutOff", "overlaps", "empty", "missingTexts"}) {
        std::vector<std::string> list = report[kind];
        if (std::string(kind) == "missingTexts")
            std::sort(list.begin(), list.end()); // the same keys at each aspect
        list.erase(std::unique(list.begin(), list.end()), list.end());
        report[kind] = list;
    }
    ok = errors == 0 && report["failures"].empty() && report["overflows"].empty() &&
         report["cutOff"].empty() && report["overlaps"].empty() && report["empty"].empty() &&
         report["missingTexts"].empty();
    report["ok"] = ok;
    report["errors"] = errors;
    return report;
}

} // namespace playtest
