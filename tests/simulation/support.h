#pragma once
// A small hotel floor for the simulation's tests: the foundation's world (engine, tables, save) with a
// hotel scene built in code around the level controller, its two screen machines, the order schedule
// and the pass helper, plus stand-ins for the parts of the floor that the controller drives through
// its interfaces.
#include "../foundation/support.h"
#include "bus_log.h"
#include "engine/anim/animation_library.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/state_machine.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/save/save_file.h"
#include "simulation/help/pass_helper_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/level/level_parts.h"
#include "simulation/orders/order_factory.h"
#include "simulation/register.h"
#include "templates.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace brellow::test {

// The level's guests as a script: each arrives after its own delay (as the spawner brings them), is
// served `stay` seconds later and pays `coins` into the level's tally, with the ticket of the level it
// arrived in; then it leaves for good.
struct ScriptedGuests : engine::Component, IGuestSpawner {
    COMPONENT(ScriptedGuests, engine::Component)
public:
    double stay = 4;
    int coins = 10;
    int completed = 0, arrived = 0, resets = 0;
    std::vector<int> runs; // the totals asked for: -1 for the level's own run

    void StartSpawn() override {
        completed = arrived = 0;
        runs.push_back(-1);
        StartRoutine(Run(-1));
    }
    void SpawnCustomers(int total) override {
        runs.push_back(total);
        StartRoutine(Run(total));
    }
    int TotalCompletedCustomer() const override { return completed; }
    void ResetFactory() override {
        StopAllRoutines();
        completed = arrived = 0;
        ++resets;
    }

private:
    engine::Routine Run(int total) {
        const LevelData* level = LevelDataController::Instance()->currentLevel;
        const int n = static_cast<int>(level->customers.size());
        if (total <= 0)
            total = n;
        for (int i = 0; i < total; ++i) {
            co_await engine::GameSeconds(level->customers[std::min(i, n - 1)].appearDelay);
            StartRoutine(Guest());
        }
    }
    engine::Routine Guest() {
        const LevelTicket ticket = GameController::CurrentTicket();
        ++arrived;
        co_await engine::GameSeconds(stay);
        GameController::CountOn(&GameController::coinGain, coins, ticket);
        ++completed;
    }
};

// A station and a member of staff as the controller sees them. The station also hears OnGameStart,
// as stations do, and notes whether it had been readied for the level by then.
struct CountingStation : engine::Component, ILevelStation, IMessageHandle {
    COMPONENT(CountingStation, engine::Component)
public:
    int inits = 0;
    std::vector<int> initsWhenStarted; // `inits` at each OnGameStart it hears
    void OnEnable() override { MessageManager::Instance()->AddSubcriber(KivMessageType::OnGameStart, this); }
    void OnDisable() override {
        MessageManager::Instance()->RemoveSubcriber(KivMessageType::OnGameStart, this);
    }
    void InitMachine() override { ++inits; }
    void Handle(const Message&) override { initsWhenStarted.push_back(inits); }
};

struct CountingStaff : engine::Component, ILevelStaff {
    COMPONENT(CountingStaff, engine::Component)
public:
    int resets = 0;
    void ResetState() override { ++resets; }
};

// What the seams to the shell, screens and tracking server were asked.
struct SeamLog {
    std::vector<std::string> sounds, currency, tracked, analytics;
    std::vector<float> zoomIns, zoomOuts;
    bool videoSecondChance = false;
};

inline LevelData SimpleLevel() {
    LevelData level;
    level.chapter = 1;
    level.id = 1;
    level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
    level.objective = 30;
    level.limitTime = 60;
    for (float delay : {1.0f, 2.0f, 2.0f})
        level.customers.push_back(CustomerData{delay, 1010});
    level.orderInterval = 1.5f;
    level.orders = {OrderData{{1100}}, OrderData{{1100, 1110}}};
    return level;
}

struct FloorWorld : FloorAssets, World {
    LevelData level = SimpleLevel();
    SeamLog seams;
    GameController* game = nullptr;
    engine::ui::StateMachine* main = nullptr;
    engine::ui::StateMachine* popups = nullptr;
    ScriptedGuests* guests = nullptr;
    CountingStation* station = nullptr;
    CountingStaff* staff = nullptr;
    OrderFactory* orders = nullptr;
    BusLog* bus = nullptr;

    FloorWorld() {
        ResetFloorServices();
        auto& f = Floor();
        f.playSfx = [this](const std::string& clip) { seams.sounds.push_back(clip); };
        f.zoomIn = [this](float d) { seams.zoomIns.push_back(d); };
        f.zoomOut = [this](float d) { seams.zoomOuts.push_back(d); };
        f.changeCurrencyState = [this](const std::string& s, bool) { seams.currency.push_back(s); };
        f.shouldShowSecondChanceWithVideo = [this] { return seams.videoSecondChance; };
        f.trackLevel = [this](const std::string& name, const std::string& value, int num) {
            seams.tracked.push_back(name + " " + value + " " + std::to_string(num));
        };
        Services().logLevelEvent = [this](const std::string& e, const std::string& name) {
            seams.analytics.push_back(e + " " + name);
        };
        engine.RegisterScene("Hotel", [this](engine::Scene& scene) { BuildHotel(scene); });
    }
    ~FloorWorld() { ResetFloorServices(); }

    static engine::ui::StateMachine* Machine(engine::Object& root,
                                             std::initializer_list<const char*> states) {
        for (auto* s : states)
            root.AddChild(s);
        return root.AddComponent<engine::ui::StateMachine>();
    }

    void BuildHotel(engine::Scene& scene) {
        // The log joins the bus first, so it hears each kind after everyone else.
        bus = scene.CreateRoot("BusLog")->AddComponent<BusLog>();
        auto* screens = scene.CreateRoot("Screens");
        main = Machine(*screens->AddChild("Main"), {"LobbyState", "TargetState", "WinState", "LoseState"});
        popups = Machine(*screens->AddChild("Popups"),
                         {"Empty", "ViolateState", "SecondChanceState", "AdsSecondChanceState"});
        auto* controllers = scene.CreateRoot("Controllers");
        controllers->AddComponent<PassHelperController>()->keepAcrossScenes = false;
        game = controllers->AddComponent<GameController>();
        game->mainStateMachine = main;
        game->subStateMachine = popups;
        game->timeOutClip = "time_out";
        game->objectiveGainClip = "objective";
        game->endGameClip = "win";
        orders = controllers->AddComponent<OrderFactory>();
        // The floor's parts come after the controller, so they join the bus after it.
        auto* floor = scene.CreateRoot("Floor");
        guests = floor->AddChild("Guests")->AddComponent<ScriptedGuests>();
        station = floor->AddChild("Station")->AddComponent<CountingStation>();
        staff = floor->AddChild("Assistant")->AddComponent<CountingStaff>();
    }

    // Builds the floor's templates into the engine, with the clip sets they play.
    void InstallTemplates() {
        std::string error;
        ASSERT_TRUE(engine::AnimationLibrary::Current().LoadFolder(
            (SourceDir() / "assets" / "animations").string(), error))
            << error;
        ASSERT_TRUE(library->Install(engine));
    }
    // A copy of one of the floor's templates under `parent` (the hotel scene's root when none).
    engine::Object* Copy(const char* name, engine::Object* parent = nullptr) {
        const engine::Object* t = library->FindTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        if (!parent)
            parent = engine.FindScene("Hotel")->CreateRoot(std::string(name) + "Holder");
        return t ? engine.Instantiate(*t, parent) : nullptr;
    }

    // Boots the foundation, makes `level` the one to play and loads the hotel.
    void Open() {
        Boot();
        LevelDataController::Instance()->currentLevel = &level;
        engine.LoadScene("Hotel");
    }

    void Frames(double seconds, double step = 1.0 / 60) { World::Frames(seconds, step); }
    // Runs frames until `done` holds; false when `seconds` of real time went by first.
    bool RunUntil(const std::function<bool()>& done, double seconds = 120, double step = 1.0 / 60) {
        for (double t = 0; t < seconds; t += step) {
            if (done())
                return true;
            engine.Frame(step);
        }
        return done();
    }
    std::string MainState() const { return main->CurrentStateName(); }
    std::string Popup() const { return popups->CurrentStateName(); }
    // Presses play: the target screen, then the play screen's start of the loop.
    void Play(double step = 1.0 / 60) {
        game->StartGame();
        ASSERT_TRUE(RunUntil([&] { return MainState() == "TargetState"; }, 5, step));
        game->StartGameLoop();
    }
    GameData Saved() {
        GameData d;
        std::string error;
        EXPECT_TRUE(DecodeSaveFile(ReadSave(), "PlumRover", d, error)) << error;
        return d;
    }
};

} // namespace brellow::test
