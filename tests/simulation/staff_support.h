#pragma once
// A small hotel floor for the simulation's tests: the foundation's world (engine, tables, save), the
// person skeleton, a walkable floor, an assistant and guests built as their templates build them, and
// links to the floor's other owners that record what they were asked.
#include "../foundation/support.h"
#include "engine/anim/animation_library.h"
#include "engine/anim/animator.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/nav/navigation.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/text/world_text.h"
#include "foundation/audio/audio_controller.h"
#include "simulation/characters/assistant_character.h"
#include "simulation/characters/command_index_tag.h"
#include "simulation/clocks/round_clock_controller.h"
#include "simulation/floor/floor_links.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/stations/pattern_machine.h"

#include <cmath>
#include <memory>

namespace brellow::test {

// A carried item or a request prop as the tests make them: an object with its item id.
class TestItem : public engine::Component {
    COMPONENT(TestItem, engine::Component)
public:
    int foodId = 0;
};

class TestLinks : public FloorLinks {
public:
    int thrown = 0;
    float energyBuff = 1;
    PassHelp help;
    struct Fill {
        engine::Object* clock;
        float fill;
        bool isCooking;
    };
    std::vector<Fill> fills;
    struct Face {
        engine::Object* clock;
        float fill;
        int face;
    };
    std::vector<Face> faces;             // the index form
    std::vector<engine::Object*> hidden; // clocks asked to hide
    std::vector<engine::Object*> queued; // guests added to the spawner's line
    std::vector<engine::Object*> productsBack;
    engine::Object* pool = nullptr; // where disposed foods wait

    void CountThrownItem() override { ++thrown; }
    float EnergyBuff() override { return energyBuff; }
    PassHelp GetHelperData(int) override { return help; }
    int FoodId(const engine::Object& food) override {
        auto* item = food.GetComponent<TestItem>();
        return item ? item->foodId : -1;
    }
    engine::Object* SpawnFoodById(int id, engine::Object& parent) override {
        return Make(id, parent, "Food");
    }
    void DisposeFood(engine::Object& food) override {
        food.SetParent(pool);
        food.SetActive(false);
    }
    engine::Object* SpawnProductById(int id, engine::Object& parent) override {
        return Make(id, parent, "Product");
    }
    void DisposeProduct(engine::Object& product) override {
        productsBack.push_back(&product);
        product.SetParent(pool);
        product.SetActive(false);
    }
    void SetWorkFill(engine::Object& clock, float fill, bool isCooking) override {
        fills.push_back({&clock, fill, isCooking});
    }
    void SetClockFill(engine::Object& clock, float fill, int face) override {
        faces.push_back({&clock, fill, face});
    }
    void HideClock(engine::Object& clock) override { hidden.push_back(&clock); }
    void AddCustomerToQueue(engine::Object& customer) override { queued.push_back(&customer); }

    static engine::Object* Make(int id, engine::Object& parent, const char* kind) {
        auto* o = parent.AddChild(std::string(kind) + std::to_string(id));
        o->AddComponent<TestItem>()->foodId = id;
        o->AddComponent<engine::SpriteRenderer>()->sprite = "items/croissant";
        return o;
    }
};

inline constexpr double kStep = 1.0 / 60;

struct Floor : World {
    double step = kStep; // seconds of one frame
    TestLinks links;
    platform::RecordingAudio audio;
    platform::RecordingVibration vibration;
    engine::Scene* floor = nullptr;
    AssistantCharacter* assistant = nullptr;
    int guestsMade = 0;

    Floor() {
        std::string error;
        if (!engine::AnimationLibrary::Current().LoadFolder((SourceDir() / "assets/animations").string(),
                                                            error))
            ADD_FAILURE() << error;
        ConnectFloorLinks(&links);
        AudioController::Connect({&audio, &vibration});
        auto navigation = std::make_shared<engine::NavigationSystem>(engine);
        engine.OnPhase(engine::Phase::Navigation, [navigation] { navigation->Step(); });
        Boot();
        engine.LoadScene("Lobby");
        engine.RegisterScene("Floor", [](engine::Scene& s) {
            s.CreateRoot("Audio")->AddComponent<AudioController>();
            s.CreateRoot("Walkable")->AddComponent<engine::NavSurface>()->size = {20, 10};
        });
        floor = engine.LoadScene("Floor");
        links.pool = floor->CreateRoot("Pool");
        SetLevel(1);
    }
    ~Floor() {
        for (auto& root : floor->roots())
            engine.Destroy(root.get());
        engine.Frame(kStep);
        ConnectFloorLinks(nullptr);
        AudioController::Connect({});
    }

    // Everything on the floor gone, its own links and services back: for a fixture whose parts must go
    // before its members do.
    void ClearFloor() {
        for (auto& root : floor->roots())
            engine.Destroy(root.get());
        engine.Frame(kStep);
        ConnectFloorLinks(&links);
        ResetFloorServices();
    }

    // The level the play button starts: Paris level `number`.
    void SetLevel(int number) {
        auto& levels = *LevelDataController::Instance();
        levels.currentLevel = levels.GetLevelData(1, number);
    }
    void Send(KivMessageType type, std::vector<std::any> data = {}) {
        auto* bus = MessageManager::Instance();
        data.empty() ? bus->SendMessage(Message(type)) : bus->SendMessage(Message(type, std::move(data)));
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine.Frame(step);
    }
    void Run(double seconds) { Step(static_cast<int>(std::lround(seconds / step))); }

    // The stations readied for the level, then the level starts and plays, as the bus tells them.
    void ReadyAndPlay(std::initializer_list<MachineBase*> stations) {
        for (auto* s : stations)
            s->InitMachine();
        Send(KivMessageType::OnGameStart);
        Send(KivMessageType::OnGamePlay);
    }
    // The controller's own start on `level`, as the play button starts it: in play two frames on.
    void BeginPlay(GameController& game, LevelData& level) {
        game.ResetGame();
        game.currentLevel = &level;
        game.StartGameLoop();
        Step(2);
        ASSERT_TRUE(game.InPlay());
    }
    // Time runs out: the level ends two frames on.
    void RunOutOfTime(GameController& game) {
        game.startTimeStamp = -1e9;
        Step(2);
        ASSERT_FALSE(game.InPlay());
    }
    std::vector<std::string> Sounds() const {
        std::vector<std::string> out;
        for (auto& p : audio.played())
            if (!p.music)
                out.push_back(p.id);
        return out;
    }

    // What a station's template gives it besides its looks: the stand point, the task tag, a collider to
    // tap, the two work clocks, and `worker` to work it.
    void FitStation(engine::Object& o, PatternMachine& s, AssistantCharacter* worker) {
        auto* stand = o.AddChild("Stand");
        stand->transform.localPosition = {0, -1.2f, 0};
        auto* tagObject = o.AddChild("Tag");
        auto* tag = tagObject->AddComponent<CommandIndexTag>();
        tag->indexTag = tagObject->AddChild("Number")->AddComponent<engine::WorldText>();
        o.AddComponent<engine::Collider2D>()->size = {2, 1.5f};
        s.character = worker;
        s.target = stand;
        s.workClockNormal = o.AddChild("ClockNormal");
        s.workClockBoost = o.AddChild("ClockBoost");
        s.indexTag = tag;
    }

    // An assistant as its template makes it: agent, figure with skeleton and animator, two hands on the
    // figure's hand bones, a bubble anchor with the four bubble templates, trails, and a home point.
    AssistantCharacter& MakeAssistant(glm::vec2 at = {0, 0}, const std::string& tag = "",
                                      const std::function<void(AssistantCharacter&)>& setup = {}) {
        auto* root = floor->CreateRoot(tag.empty() ? "Assistant" : tag);
        root->tag = tag;
        root->SetActive(false);
        root->transform.localPosition = {at.x, at.y, 0};
        root->AddComponent<engine::NavAgent>()->speed = 4;
        auto* figure = root->AddChild("Figure");
        auto* skeleton = figure->AddComponent<engine::SkeletonAnimation>();
        skeleton->skin = "assistant_0";
        skeleton->animation = "Idle";
        auto* animator = figure->AddComponent<engine::Animator>();
        animator->AddState("Greet", "Greet", false, "Idle");
        std::vector<engine::Ref<engine::Object>> hands;
        for (auto bone : {"hand_f", "hand_b"}) {
            auto* hand = figure->AddChild(bone);
            hands.push_back(hand);
        }
        auto* anchor = root->AddChild("Bubble");
        anchor->transform.localPosition = {0, 2.1f, 0};
        anchor->AddComponent<engine::SpriteRenderer>()->sprite = "ui/bubble";
        anchor->SetActive(false);
        auto* prefabs = root->AddChild("Prefabs");
        prefabs->SetActive(false);
        std::vector<engine::Ref<engine::Object>> bubbles;
        for (auto name : {"FullHand", "Working", "NoRoom", "NoRoomPair"})
            bubbles.push_back(prefabs->AddChild(name));
        auto* a = root->AddComponent<AssistantCharacter>();
        a->characterAnimator = animator;
        a->spineTransform = figure;
        a->hands = hands;
        a->bubble = anchor;
        a->bubbleObject = bubbles;
        a->FxBoostSpeed = root->AddChild("BoostTrail");
        a->fxEnergySpeed = root->AddChild("EnergyTrail");
        a->fxWarp = root->AddChild("Warp");
        a->skins = {"assistant_0", "assistant_1", "assistant_2"};
        a->errorHandClip = "sfx/error";
        a->originNavSpeed = 4;
        if (setup)
            setup(*a);
        root->SetActive(true);
        return *a;
    }

    // A guest as its template makes it: agent, collider, figure, two clocks, the happy icon, the coin
    // number, and its effect and prop templates under a hidden holder. `setup` runs before it wakes.
    CustomerController& MakeGuest(glm::vec2 at = {0, 0},
                                  const std::function<void(CustomerController&)>& setup = {}) {
        auto* root = floor->CreateRoot("Guest" + std::to_string(++guestsMade));
        root->SetActive(false);
        root->transform.localPosition = {at.x, at.y, 0};
        root->AddComponent<engine::NavAgent>()->speed = 3;
        root->AddComponent<engine::Collider2D>();
        auto* figure = root->AddChild("Figure");
        figure->AddComponent<engine::SkeletonAnimation>()->skin = "guest_01";
        figure->AddComponent<engine::SkeletonRenderer>();
        auto* animator = figure->AddComponent<engine::Animator>();
        auto clockAt = [&](const char* name, glm::vec3 p) {
            auto* o = root->AddChild(name);
            o->transform.localPosition = p;
            return o->AddComponent<RoundClockController>();
        };
        auto* front = clockAt("ClockFront", {-0.2f, 2.2f, -0.3f});
        auto* back = clockAt("ClockBack", {0, 2.1f, 0});
        auto* happy = root->AddChild("Happy");
        auto* text = root->AddChild("CoinNumber")->AddChild("Text");
        text->AddComponent<engine::WorldText>();
        auto* prefabs = root->AddChild("Prefabs");
        prefabs->SetActive(false);
        auto prefab = [&](const char* name) { return engine::Ref<engine::Object>(prefabs->AddChild(name)); };
        auto* c = root->AddComponent<CustomerController>();
        c->characterAnimator = animator;
        c->clockFront = front;
        c->clockBack = back;
        c->happyStatus = happy;
        c->coinTextObj = text;
        c->likeEffectPrefab = prefab("Like");
        c->happyEffectPrefab = prefab("HappyPop");
        c->coinEffectPrefab = prefab("Coins");
        c->thankEffectPrefab = prefab("Thanks");
        c->clickEffectPrefab = prefab("Click");
        c->targetProps = {prefab("CoinsProp"), prefab("LikesProp"), prefab("HappyProp"), prefab("RoomProp")};
        c->commandLength = 5;
        if (setup)
            setup(*c);
        root->SetActive(true);
        return *c;
    }
    engine::Object* Food(int id) { return TestLinks::Make(id, *links.pool, "Food"); }
};

} // namespace brellow::test
