// The stops after a guest's last order and after check-out, built from their real templates: the
// souvenir stall with its refill crate, the float storage and the taxi stand with its car. Their lines
// of guests, the assistant's work there, what a service pays and where the guest goes next, the magic
// hat, guests out of patience, and the end of a level in the middle of it all.
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/world_text.h"
#include "foundation/anim/animation_controllers.h"
#include "offscreen.h"
#include "simulation/characters/hand_anchor.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/register.h"
#include "simulation/stations/float_storage.h"
#include "simulation/stations/souvenir_stall.h"
#include "simulation/stations/taxi_stand.h"
#include "staff_support.h"
#include "templates.h"

#include <cstdlib>
#include <map>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

// The stations' items in the hotel's tables for these tests (Paris has none of them), in its thousand.
constexpr int kStall = 1910, kTaxiStand = 1920, kFloatStorage = 1930;
constexpr int kReceiptTable = 1800; // Paris's front desk: 12 s of green at level 1
constexpr float kDeskGreen = 12;
constexpr int kSouvenir = 2700, kSouvenirBox = 2710, kTaxi = 2600, kFloat = 4700;
constexpr int kCoffee = 1100; // the test taxi and float are worth one coffee: 6 coins at level 1
constexpr int kRideReward = 6;
constexpr float kStallWork = 3, kTaxiWork = 2.5f, kFloatWork = 2; // seconds at level 1
constexpr int kStallStock = 4;                                    // units at level 1
constexpr int kGreenBonus =
    60; // the pass helper's seconds onto green: guests served in these tests still like it

// The hotel's tables with the three stations added.
std::string HotelWithPostStations(const std::string& hotel) {
    auto station = [](int id, const char* name, const char* workTimes, const char* count) {
        return std::string("{\"id\": ") + std::to_string(id) + ", \"level\": 1, \"unlock\": 1, \"name\": \"" +
               name +
               "\", \"upgradePrices\": [0, 100, 300], \"upgradeGem\": [0, 5, 10, 0, 0], \"upgradeDuration\": "
               "[0, 10, 60], \"workTimes\": " +
               workTimes + ", \"count\": " + count + ", \"activeTimes\": [0, 0, 0, 0, 0]}, ";
    };
    std::string out = hotel;
    const std::string key = "\"machines\": [";
    const size_t at = out.find(key);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos)
        out.insert(at + key.size(),
                   station(kStall, "Souvenir Stall", "[3, 2.5, 2]", "[4, 5, 6]") +
                       station(kTaxiStand, "Taxi Stand", "[2.5, 2, 1.5]", "[1, 1, 1]") +
                       station(kFloatStorage, "Float Storage", "[2, 1.6, 1.2]", "[1, 1, 1]"));
    return out;
}

// The floor's links with what the guests ask of the front desk and the HUD.
class PostLinks : public TestLinks {
public:
    // Pictures for the items, where a test draws them.
    std::map<int, std::string> pictures = {{kTaxi, "items/taxi_ticket"},
                                           {kFloat, "items/float_ring"},
                                           {kSouvenir, "items/souvenir"},
                                           {kSouvenirBox, "items/souvenir_box"}};
    engine::Object* SpawnFoodById(int id, engine::Object& parent) override {
        return Dress(TestLinks::SpawnFoodById(id, parent), id, 0.6f, 0);
    }
    engine::Object* SpawnProductById(int id, engine::Object& parent) override {
        return Dress(TestLinks::SpawnProductById(id, parent), id, 0.56f, 52);
    }
    engine::Object* Dress(engine::Object* item, int id, float size, int order) {
        auto* sprite = item->GetComponent<engine::SpriteRenderer>();
        if (auto it = pictures.find(id); it != pictures.end() && sprite) {
            sprite->sprite = it->second;
            sprite->size = {size, size};
            sprite->sortingOrder = order;
        }
        return item;
    }
    std::vector<std::string> gone;                    // guests that have left the floor, by name
    std::optional<glm::vec2> exit = glm::vec2(9, -4); // the walk out at a level's end
    void DisposeCustomer(CustomerController& c) override { gone.push_back(c.GetObject().name); }
    std::shared_ptr<MoveCommand> GetMoveOutCommand() override {
        return exit ? std::make_shared<MoveCommand>(*exit) : nullptr;
    }
};

// Hears the orders the lines announce.
struct OrderTap : engine::Component, IMessageHandle {
    COMPONENT(OrderTap, engine::Component)
public:
    std::vector<int> orders; // the item of each OnCustomerOrder
    void OnEnable() override { MessageManager::Instance()->AddSubcriber(KMT::OnCustomerOrder, this); }
    void OnDisable() override { MessageManager::Instance()->RemoveSubcriber(KMT::OnCustomerOrder, this); }
    void Handle(const Message& m) override {
        if (!m.data.empty())
            if (auto* ids = std::any_cast<std::vector<int>>(&m.data[0]); ids && !ids->empty())
                orders.push_back(ids->front());
    }
};

// A floor with the level controller, the front desk, the assistant, the stations from their templates
// and guests built as their template builds them.
struct PostFloor : FloorAssets, Floor {
    PostLinks post;
    LevelData level;
    GameController* game = nullptr;
    CustomerFactory* desk = nullptr;
    AssistantCharacter* a = nullptr;
    OrderTap* orders = nullptr;
    std::vector<MachineBase*> stations;
    std::vector<std::string> sounds;

    PostFloor() {
        assets.patches["HotelsData/hotel_1"] = HotelWithPostStations(*assets.Load("HotelsData/hotel_1"));
        HotelDataController::Instance()->LoadTables();
        for (int id : {kStall, kTaxiStand, kFloatStorage})
            DataController::Required().gameData().items.push_back(ItemState{id, 1, 0});
        ConnectFloorLinks(&post);
        post.pool = links.pool;
        post.help.greenTimePlus = kGreenBonus;
        brellow::Floor().playSfx = [this](const std::string& clip) { sounds.push_back(clip); };
        EXPECT_TRUE(library->Install(engine));
        a = &MakeAssistant({0, -3.5f});
        game = floor->CreateRoot("Game")->AddComponent<GameController>();
        orders = floor->CreateRoot("Orders")->AddComponent<OrderTap>();
        MakeDesk();
        MakeProducts();
        UseLevel(3);
    }
    ~PostFloor() { ClearFloor(); }

    void MakeDesk() {
        auto* root = floor->CreateRoot("Desk");
        root->SetActive(false);
        auto point = [&](const char* name, glm::vec2 at) {
            auto* p = root->AddChild(name);
            p->transform.localPosition = {at.x, at.y, 0};
            return engine::Ref<engine::Object>(p);
        };
        desk = root->AddComponent<CustomerFactory>();
        desk->receiptTableId = kReceiptTable;
        desk->spawnPos = point("Spawn", {-9, -4});
        desk->disposePos = point("Out", {9, -4});
        desk->targetPos = point("CheckIn", {-1, -4});
        desk->targetOutPos = point("CheckOut", {1, -4});
        desk->clerkPos = point("Clerk", {0, -4.5f});
        root->SetActive(true);
    }
    // The test taxi, float and souvenir, each worth a coffee.
    void MakeProducts() {
        auto* root = floor->CreateRoot("Products");
        root->SetActive(false);
        auto* templates = root->AddChild("Templates");
        templates->SetActive(false);
        auto* factory = root->AddComponent<ProductFactory>();
        for (int id : {kTaxi, kFloat, kSouvenir}) {
            auto* p = templates->AddChild("Product" + std::to_string(id))->AddComponent<HotelProduct>();
            p->foodBase = FoodBaseScriptableObject{id, {kCoffee}, FoodType::None};
            factory->foodPrefabs.emplace_back(p);
        }
        root->SetActive(true);
    }

    // Paris level `id` (from the third on, waits run out), with nothing to reach, an hour to play and
    // one guest of the desk's own who comes far too late to matter.
    void UseLevel(int id) {
        auto& levels = *LevelDataController::Instance();
        level = *levels.GetLevelData(1, id);
        level.objectiveId = static_cast<int>(ObjectiveKind::Coins);
        level.objective = 0;
        level.limitTime = 3600;
        level.conditions = {};
        level.customers = {CustomerData{1e6f, 1010}};
        levels.currentLevel = &level;
    }
    // The stations readied for the level, as the level controller readies them; then play.
    void StartLevel() {
        for (auto* s : stations)
            s->InitMachine();
        BeginPlay(*game, level);
    }
    // Time runs out: the level ends.
    void EndLevel() {
        RunOutOfTime(*game);
        Run(GameController::RESULT_DELAY + 0.1); // on to the result screen
    }

    // A station from its template, at `at`, worked by the assistant.
    template <class S>
    S& Station(const char* name, int id, glm::vec2 at) {
        auto* holder = floor->CreateRoot(std::string(name) + "Holder");
        holder->transform.localPosition = {at.x, at.y, 0};
        engine::Object* copy = engine.Instantiate(*library->FindTemplate(name), holder);
        auto* s = copy->GetComponent<S>();
        s->id = id;
        s->character = a;
        stations.push_back(s);
        return *s;
    }
    SouvenirStall& Stall(glm::vec2 at = {-3, 1}) {
        auto& s = Station<SouvenirStall>("souvenir_stall", kStall, at);
        s.refiller->character = a;
        stations.push_back(s.refiller.Get());
        return s;
    }
    TaxiMachine& TaxiStand(glm::vec2 at = {3, 1}) {
        return Station<TaxiMachine>("taxi_stand", kTaxiStand, at);
    }
    FloatStorage& Floats(glm::vec2 at = {-4, 1}) {
        return Station<FloatStorage>("float_storage", kFloatStorage, at);
    }

    // A guest as its template makes it, in route stage `state`.
    CustomerController& Guest(glm::vec2 at, CustomerState state) {
        auto& c = MakeGuest(at);
        c.state = state;
        return c;
    }

    bool RunUntil(const std::function<bool()>& done, double seconds) {
        for (double t = 0; t < seconds; t += step) {
            if (done())
                return true;
            engine.Frame(step);
        }
        return done();
    }
    static bool InLine(IQueueMachine& s, const CustomerController& c) {
        auto& line = s.QueueCustomers();
        return std::find(line.begin(), line.end(), &c.GetObject()) != line.end();
    }
    // The target of the guest's queued walk (the first move in its ring).
    static std::optional<glm::vec2> WalkTarget(const CustomerController& c) {
        std::optional<glm::vec2> out;
        c.ForEachQueued([&](const Command& cmd) {
            if (auto* move = dynamic_cast<const MoveCommand*>(&cmd); move && !out)
                out = move->target;
        });
        return out;
    }
    // The guest runs or has queued a command of kind C.
    template <class C>
    static bool Has(const CustomerController& c) {
        bool found = dynamic_cast<const C*>(c.activeCommand.get()) != nullptr;
        c.ForEachQueued([&](const Command& cmd) { found = found || dynamic_cast<const C*>(&cmd); });
        return found;
    }
    int Coins() const { return game->coinGain; }
    // The guest shows the request of item `id` over its head.
    static bool AsksFor(const CustomerController& c, int id) {
        for (auto& child : c.GetObject().children())
            if (auto* item = child->GetComponent<TestItem>();
                item && item->foodId == id && child->activeSelf())
                return true;
        return false;
    }
    static bool Near(glm::vec2 a, glm::vec2 b, float d = 1e-4f) { return glm::distance(a, b) < d; }
};

// --- the taxi car

TEST(TaxiCar, ItNeverStepsPastItsPointSoASlowFrameStillBringsItToItsStop) {
    struct Case {
        glm::vec3 from, to;
        float speed, dt;
        glm::vec3 expected;
    };
    for (auto c : {Case{{0, 0, 0}, {5, 0, 0}, 6, 0.1f, {0.6f, 0, 0}},    // an ordinary frame
                   Case{{0, 0, 0}, {5, 0, 0}, 6, 0.5f, {1, 0, 0}},       // at most one unit a frame
                   Case{{0, 0, 0}, {0.5f, 0, 0}, 6, 0.5f, {0.5f, 0, 0}}, // mended: not past the point
                   Case{{4.8f, 0, 0}, {5, 0, 0}, 6, 1.0f / 20, {5, 0, 0}},
                   Case{{1, 1, 0}, {1, 1, 0}, 6, 1, {1, 1, 0}}})
        EXPECT_LT(glm::distance(DriveStep(c.from, c.to, c.speed, c.dt), c.expected), 1e-5f)
            << c.from.x << " -> " << c.to.x << " at " << c.dt;

    // A whole run, at 144 frames a second down to frames of a tenth of a second, the slowest the engine
    // lets through: on its 0.6 unit steps the old car swung round a stop 6.35 units off for ever.
    for (double frame : {1.0 / 144, 1.0 / 20, 0.1}) {
        SCOPED_TRACE(std::to_string(frame) + " s a frame");
        PostFloor f;
        f.step = frame;
        f.StartLevel();
        auto& passenger = f.Guest({0.35f, -2}, CustomerState::Done);
        passenger.AddCommand(std::make_shared<WaitConditionCommand>(passenger));
        passenger.AddCommand(std::make_shared<DisposeCommand>());
        auto* stop = f.floor->CreateRoot("Stop");
        stop->transform.localPosition = {0.35f, -2, 0};
        auto* away = f.floor->CreateRoot("Away");
        away->transform.localPosition = {8.3f, -2, 0};
        auto* road = f.floor->CreateRoot("Road");
        road->transform.localPosition = {-6, -2, 0};
        engine::Ref<engine::Object> car = f.engine.Instantiate(*f.library->FindTemplate("taxi"), road);
        auto* taxi = car->GetComponent<Taxi>();
        taxi->target = stop;
        taxi->disposePoint = away;
        taxi->currentCustomer = &passenger;
        engine::Ref<CustomerController> rider = &passenger;

        ASSERT_TRUE(f.RunUntil([&] { return !rider || rider->conditionWait; }, 10)) << "it reaches its stop";
        EXPECT_LT(glm::distance(car->Position(), glm::vec3(0.35f, -2, -0.01f)), 1e-5f)
            << "exactly on the stop, just in front of it";
        EXPECT_EQ(car->transform.localYaw, 180) << "it came from the left, facing right";
        EXPECT_EQ(taxi->animator->currentState(), Taxi::COMPLETED);
        EXPECT_EQ(f.sounds, std::vector<std::string>{"sound/effects/taxi_horn"}) << "it honks as it pulls up";
        ASSERT_TRUE(f.RunUntil([&] { return !rider; }, 1)) << "its passenger goes with it";
        const double released = f.engine.time().time;
        ASSERT_TRUE(f.RunUntil([&] { return taxi->animator->currentState() == Taxi::WORK; }, 2));
        EXPECT_NEAR(f.engine.time().time - released, Taxi::STAND_SECONDS, frame + 1e-6);
        ASSERT_TRUE(f.RunUntil([&] { return !car; }, 10)) << "it drives off and removes itself";
    }
}

// --- the taxi stand

TEST(TaxiStand, AServedGuestPaysItsTaxiWalksToTheStopAndLeavesWithItsCar) {
    for (int fps : {20, 60, 144}) {
        SCOPED_TRACE(std::to_string(fps) + " frames a second");
        PostFloor f;
        f.step = 1.0 / fps;
        auto& stand = f.TaxiStand();
        f.StartLevel();
        EXPECT_FLOAT_EQ(stand.workDuration, kTaxiWork);
        auto& first = f.Guest({0, -1}, CustomerState::AfterCheckOut);
        auto& second = f.Guest({0, -2}, CustomerState::AfterCheckOut);
        stand.TakeCustomer(first.GetObject());
        stand.TakeCustomer(second.GetObject());
        const glm::vec2 head(stand.queueTarget->Position());
        EXPECT_TRUE(f.Near(*f.WalkTarget(first), head + glm::vec2(0.01f, 0)));
        EXPECT_TRUE(f.Near(*f.WalkTarget(second), head + glm::vec2(1.01f, 0)));
        EXPECT_EQ(first.waitTimes, (std::array<float, 3>{0, 0, 0}));

        // Both queue and wait with the station patience; the head asks for its taxi.
        ASSERT_TRUE(f.RunUntil([&] { return f.InLine(stand, second) && f.AsksFor(first, kTaxi); }, 10));
        EXPECT_EQ(first.waitTimes,
                  (std::array<float, 3>{kDeskGreen + kGreenBonus, CustomerFactory::STATION_YELLOW,
                                        CustomerFactory::STATION_RED}));
        EXPECT_EQ(stand.QueueCustomers()[0].Get(), &first.GetObject());
        EXPECT_EQ(first.clock, first.clockFront) << "the head shows its front clock";
        EXPECT_FALSE(f.AsksFor(second, kTaxi));

        // The assistant walks over and works the stand; the first guest handed over is served.
        const int tip = first.GetTip(0);
        stand.OnSelect();
        ASSERT_TRUE(f.RunUntil([&] { return first.state == CustomerState::Done; }, 15));
        EXPECT_LT(glm::distance(f.a->GetObject().Position(), stand.target->Position()), ARRIVE_DISTANCE);
        EXPECT_EQ(f.Coins(), kRideReward + tip) << "the taxi and its green tip, once";
        EXPECT_EQ(f.game->likeGain, 1);
        engine::Object* car = nullptr;
        for (auto& root : f.floor->roots())
            if (root->GetComponent<Taxi>())
                car = root.get();
        ASSERT_NE(car, nullptr) << "a car is called";
        EXPECT_EQ(car->GetComponent<Taxi>()->currentCustomer.Get(), &first);
        engine::Ref<engine::Object> taxiCar = car;

        // The guest walks to the stop and leaves the floor once its car has pulled up there.
        engine::Ref<CustomerController> rider = &first;
        glm::vec2 last(first.GetObject().Position());
        ASSERT_TRUE(f.RunUntil(
            [&] {
                if (rider)
                    last = glm::vec2(rider->GetObject().Position());
                return !rider;
            },
            15));
        EXPECT_LT(glm::distance(last, glm::vec2(stand.taxiWaitPos->Position())), ARRIVE_DISTANCE);
        ASSERT_TRUE(taxiCar) << "the car stands a second at the stop after its passenger has gone";
        EXPECT_LT(glm::distance(glm::vec2(taxiCar->Position()), glm::vec2(stand.taxiWaitPos->Position())),
                  1e-4f);
        ASSERT_FALSE(stand.QueueCustomers().empty());
        EXPECT_EQ(stand.QueueCustomers()[0].Get(), &second.GetObject())
            << "the served guest has left the line";
        EXPECT_EQ(f.Coins(), kRideReward + tip) << "nothing more is paid";

        // The second guest moves up and is the new head.
        ASSERT_TRUE(f.RunUntil([&] { return f.AsksFor(second, kTaxi); }, 10));
        EXPECT_EQ(stand.QueueCustomers().size(), 1u);
        EXPECT_EQ(f.orders->orders.size(), 3u) << "the first head twice (the line grew), then the second";
    }
}

TEST(TaxiStand, AHeadIsAnnouncedAtEachChangeOfTheLineAndOnlyWhileItWaitsForItsTaxi) {
    PostFloor f;
    auto& stand = f.TaxiStand();
    f.StartLevel();
    auto& head = f.Guest({4.3f, 0.5f}, CustomerState::AfterCheckOut);
    stand.TakeCustomer(head.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return f.AsksFor(head, kTaxi); }, 5));
    f.Step(60);
    EXPECT_EQ(f.orders->orders, std::vector<int>{kTaxi}) << "announced once while the line stays";
    EXPECT_EQ(head.SpineTransform()->transform.localYaw, 0) << "facing the floor's way";

    auto& next = f.Guest({5.3f, 0.5f}, CustomerState::AfterCheckOut);
    stand.TakeCustomer(next.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return stand.QueueCustomers().size() == 2; }, 5));
    f.Step(60);
    EXPECT_EQ(f.orders->orders, (std::vector<int>{kTaxi, kTaxi})) << "the same head, again";
    EXPECT_EQ(f.links.productsBack.size(), 0u) << "with no second prop";
    int props = 0;
    for (auto& child : head.GetObject().children())
        props += child->GetComponent<TestItem>() != nullptr;
    EXPECT_EQ(props, 1);

    // A head that is no longer waiting for a taxi is not announced.
    stand.line.totalCustomer = 0;
    head.state = CustomerState::Done;
    f.Step(60);
    EXPECT_EQ(f.orders->orders.size(), 2u);
}

// --- what the stations after check-out share

TEST(AfterCheckOut, TheMagicHatServesTheFirstGuestAtOnceAndTheRunningCycleTheNextOnItsNextFrame) {
    for (const char* kind : {"taxi_stand", "float_storage"}) {
        SCOPED_TRACE(kind);
        PostFloor f;
        RouteMachine& s =
            std::string(kind) == "taxi_stand" ? static_cast<RouteMachine&>(f.TaxiStand()) : f.Floats();
        f.StartLevel();
        auto& first = f.Guest({s.GetObject().Position().x - 1, -0.6f}, CustomerState::AfterCheckOut);
        auto& second = f.Guest({s.GetObject().Position().x + 1, -0.6f}, CustomerState::AfterCheckOut);
        auto* station = dynamic_cast<IAfterCheckOutMachine*>(&s);
        station->TakeCustomer(first.GetObject());
        station->TakeCustomer(second.GetObject());
        ASSERT_TRUE(f.RunUntil([&] { return first.IsWaiting() && second.IsWaiting(); }, 10));
        const int tips = first.GetTip(0) + second.GetTip(0);
        s.OnSelect();
        ASSERT_TRUE(f.RunUntil([&] { return s.timeRemain > 0 && s.timeRemain < s.workDuration / 2; }, 10));
        EXPECT_EQ(f.a->currentAnim, "Work");

        s.CompleteWork();
        EXPECT_EQ(first.state, CustomerState::Done) << "served at once";
        EXPECT_EQ(second.state, CustomerState::AfterCheckOut);
        EXPECT_EQ(f.a->currentAnim, "Idle");
        EXPECT_EQ(f.Coins(), kRideReward + first.GetTip(0));
        f.Step();
        EXPECT_EQ(second.state, CustomerState::Done) << "the cycle ends on its next frame";
        EXPECT_TRUE(s.isWorkDone);
        EXPECT_EQ(f.Coins(), 2 * kRideReward + tips) << "each paid once";
        s.CompleteWork();
        EXPECT_EQ(f.Coins(), 2 * kRideReward + tips) << "nobody is left to serve";
    }
}

TEST(RouteStations, AGuestOutOfPatienceCountsUnservedPaysNothingAndGoesOnItsWay) {
    for (const char* kind : {"taxi_stand", "float_storage", "souvenir_stall"}) {
        SCOPED_TRACE(kind);
        PostFloor f;
        f.post.help.greenTimePlus = 0;
        const std::string k(kind);
        RouteMachine& s = k == "taxi_stand"      ? static_cast<RouteMachine&>(f.TaxiStand())
                          : k == "float_storage" ? static_cast<RouteMachine&>(f.Floats())
                                                 : f.Stall();
        f.StartLevel();
        const auto stage = k == "souvenir_stall" ? CustomerState::AfterOrder : CustomerState::AfterCheckOut;
        auto& guest = f.Guest({s.GetObject().Position().x, -1.5f}, stage);
        guest.completedOrderIds = {kCoffee}; // what its room served
        if (k == "souvenir_stall")
            dynamic_cast<IAfterOrderMachine&>(s).TakeCustomer(guest.GetObject());
        else
            dynamic_cast<IAfterCheckOutMachine&>(s).TakeCustomer(guest.GetObject());
        ASSERT_TRUE(f.RunUntil([&] { return guest.IsWaiting(); }, 10));
        const float total = guest.waitTimes[0] + guest.waitTimes[1] + guest.waitTimes[2];
        EXPECT_FLOAT_EQ(total,
                        kDeskGreen + (k == "souvenir_stall"
                                          ? CustomerFactory::LINE_YELLOW + CustomerFactory::LINE_RED
                                          : CustomerFactory::STATION_YELLOW + CustomerFactory::STATION_RED))
            << "the stall keeps the front desk's patience";

        ASSERT_TRUE(f.RunUntil([&] { return !guest.IsWaiting(); }, total + 1));
        EXPECT_EQ(f.game->noServeCount, 1);
        EXPECT_EQ(f.game->guestOut, 0);
        EXPECT_EQ(f.Coins(), 0);
        EXPECT_TRUE(f.InLine(s, guest)) << "it stays in the line while it is angry";
        f.Run(CustomerController::MAD_SECONDS + 0.1);
        EXPECT_FALSE(f.InLine(s, guest));
        f.Step();
        if (k == "souvenir_stall") {
            EXPECT_EQ(guest.state, CustomerState::PreCheckOut) << "on to check-out without a souvenir";
            EXPECT_EQ(guest.completedOrderIds, std::vector<int>{kCoffee});
            EXPECT_TRUE(f.Has<MoveToQueueCommand>(guest)) << "handed to the front desk";
        } else {
            EXPECT_EQ(guest.state, CustomerState::Done);
        }
        EXPECT_EQ(f.Coins(), 0);
    }
}

// --- the float storage

TEST(FloatStorage, GuestsGatherOnBothSidesKeepToTheirSideAndTheHeadFacesTheCentre) {
    PostFloor f;
    auto& floats = f.Floats({-3, 1.5f});
    f.StartLevel();
    const glm::vec2 centre(floats.queueTarget->Position());
    std::vector<CustomerController*> guests;
    for (float x : {-2.5f, -3.5f, -2.0f, -4.0f})
        guests.push_back(&f.Guest({x, -2.5f}, CustomerState::AfterCheckOut));
    const float sides[] = {-1, 1, -2, 2};
    for (size_t i = 0; i < guests.size(); ++i) {
        floats.TakeCustomer(guests[i]->GetObject());
        EXPECT_TRUE(f.Near(*f.WalkTarget(*guests[i]), centre + glm::vec2(sides[i], 0))) << "guest " << i;
    }

    // Each keeps to its side: the first on each side one unit out, the next a quarter further.
    ASSERT_TRUE(f.RunUntil([&] { return floats.QueueCustomers().size() == 4; }, 10));
    f.Step(4);
    std::vector<glm::vec3> places;
    for (auto& g : floats.QueueCustomers())
        places.push_back(glm::vec3(g->GetComponent<engine::NavAgent>()->destination(), 0));
    for (size_t k = 0; k < places.size(); ++k) {
        const int side = floats.SideOf(*floats.QueueCustomers()[k]);
        EXPECT_TRUE(f.Near(glm::vec2(places[k]), glm::vec2(floats.SidePlace(k, side)))) << "place " << k;
    }
    EXPECT_TRUE(f.Near(glm::vec2(floats.SidePlace(0, -1)), centre + glm::vec2(-1, 0)));
    EXPECT_TRUE(f.Near(glm::vec2(floats.SidePlace(1, 1)), centre + glm::vec2(1.25f, 0)));

    // The head, on the left, faces right toward the centre once it stands at its place.
    CustomerController& head = *floats.QueueCustomers()[0]->GetComponent<CustomerController>();
    ASSERT_TRUE(f.RunUntil([&] { return f.AsksFor(head, kFloat); }, 10));
    EXPECT_EQ(floats.SideOf(head.GetObject()), -1);
    EXPECT_EQ(head.SpineTransform()->transform.localYaw, 180);
    f.Run(GuestQueue::ORDER_MESSAGE_DELAY);
    ASSERT_FALSE(f.orders->orders.empty());
    EXPECT_TRUE(std::all_of(f.orders->orders.begin(), f.orders->orders.end(), [](int id) {
        return id == kFloat;
    })) << "each announcement asks for a float";

    // A guest that crosses the centre takes a place on its new side.
    auto& crosser = *floats.QueueCustomers()[1]->GetComponent<CustomerController>();
    const int before = floats.SideOf(crosser.GetObject());
    crosser.GetObject().SetPosition(glm::vec3(centre.x - before * 0.5f, crosser.GetObject().Position().y, 0));
    f.Step(2);
    EXPECT_TRUE(f.Near(crosser.GetObject().GetComponent<engine::NavAgent>()->destination(),
                       glm::vec2(floats.SidePlace(1, -before))));

    // The side of the next hand-over carries over to the next level.
    const int next = floats.offsetQueue;
    f.EndLevel();
    EXPECT_TRUE(floats.QueueCustomers().empty());
    f.StartLevel();
    EXPECT_EQ(floats.offsetQueue, next);
}

TEST(FloatStorage, AServedGuestCarriesItsFloatPaysAndWalksOffToBeRemoved) {
    PostFloor f;
    auto& floats = f.Floats();
    f.StartLevel();
    EXPECT_FLOAT_EQ(floats.workDuration, kFloatWork);
    auto& guest = f.Guest({-5, -0.5f}, CustomerState::AfterCheckOut);
    floats.TakeCustomer(guest.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return f.AsksFor(guest, kFloat); }, 10));
    const int tip = guest.GetTip(0);
    floats.OnSelect();
    ASSERT_TRUE(f.RunUntil([&] { return guest.state == CustomerState::Done; }, 15));
    EXPECT_EQ(f.Coins(), kRideReward + tip);
    engine::Object* carry = guest.GetObject().Find("Float");
    ASSERT_NE(carry, nullptr);
    EXPECT_EQ(carry->transform.localPosition, FloatStorage::CARRY_AT);
    ASSERT_EQ(carry->children().size(), 1u);
    EXPECT_EQ(f.links.FoodId(*carry->children()[0]), kFloat);
    EXPECT_NE(carry->GetComponent<HandAnchor>(), nullptr) << "drawn in front of its guest";

    engine::Ref<CustomerController> leaving = &guest;
    glm::vec2 last(guest.GetObject().Position());
    ASSERT_TRUE(f.RunUntil(
        [&] {
            if (leaving)
                last = glm::vec2(leaving->GetObject().Position());
            return !leaving;
        },
        20));
    EXPECT_LT(glm::distance(last, glm::vec2(floats.disposePos->Position())), ARRIVE_DISTANCE);
    EXPECT_TRUE(floats.QueueCustomers().empty());
    EXPECT_EQ(f.Coins(), kRideReward + tip);
}

// --- the souvenir stall

TEST(SouvenirStall, ALevelStartsWithAnEmptyStallOneTapRefillsItAndTheNextSells) {
    PostFloor f;
    auto& stall = f.Stall();
    f.StartLevel();
    auto& stock = stall.items->children();
    ASSERT_GE(stock.size(), static_cast<size_t>(kStallStock));
    EXPECT_TRUE(std::none_of(stock.begin(), stock.end(), [](auto& u) { return u->activeSelf(); }));
    EXPECT_EQ(stall.itemLeft, 0);
    EXPECT_EQ(stall.itemMax, kStallStock);
    EXPECT_FLOAT_EQ(stall.workDuration, kStallWork);

    auto& guest = f.Guest({-4, -1.5f}, CustomerState::AfterOrder);
    stall.TakeCustomer(guest.GetObject());
    EXPECT_TRUE(f.Near(*f.WalkTarget(guest), glm::vec2(stall.queueTarget->Position())));
    ASSERT_TRUE(f.RunUntil([&] { return f.AsksFor(guest, kSouvenir); }, 10));
    f.Run(GuestQueue::ORDER_MESSAGE_DELAY);
    EXPECT_EQ(f.orders->orders, std::vector<int>{kSouvenir});

    // With nothing in stock a tap sells nothing and sends the assistant nowhere.
    const glm::vec3 home = f.a->GetObject().Position();
    stall.OnSelect();
    f.Run(1);
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), home), 0.01f);
    EXPECT_TRUE(guest.completedOrderIds.empty());

    // With the box of souvenirs in hand, one tap: the stall's own job is skipped (no stock yet when it
    // starts) and the assistant restocks at the crate.
    f.a->TakeItem(*f.Food(kSouvenirBox));
    stall.OnSelect();
    ASSERT_TRUE(f.RunUntil([&] { return stall.itemLeft > 0; }, 10));
    EXPECT_LT(glm::distance(f.a->GetObject().Position(), stall.refiller->target->Position()),
              ARRIVE_DISTANCE);
    EXPECT_FALSE(f.a->HaveItem(kSouvenirBox)) << "the box goes into the crate";
    EXPECT_EQ(stall.itemLeft, kStallStock);
    EXPECT_EQ(f.sounds, std::vector<std::string>{"sound/effects/crate_restock"}) << "the restock's sound";
    EXPECT_TRUE(std::all_of(stock.begin(), stock.end(), [](auto& u) { return u->activeSelf(); }))
        << "every picture shows, more than the stock holds";
    EXPECT_TRUE(guest.completedOrderIds.empty());

    // The next tap sells: the souvenir joins the guest's orders and one picture goes, from the end.
    ASSERT_TRUE(f.RunUntil([&] { return f.a->CanAddCommand() && stall.refiller->isWorkDone; }, 2));
    stall.OnSelect();
    ASSERT_TRUE(f.RunUntil([&] { return !guest.completedOrderIds.empty(); }, 15));
    EXPECT_EQ(guest.completedOrderIds, std::vector<int>{kSouvenir});
    EXPECT_EQ(guest.currentAnim, "Like");
    EXPECT_EQ(stall.itemLeft, kStallStock - 1);
    EXPECT_FALSE(stock.back()->activeSelf());
    EXPECT_TRUE(stock[stock.size() - 2]->activeSelf());
    EXPECT_EQ(f.Coins(), guest.GetTip(0)) << "the souvenir is billed at check-out, only the tip now";
    EXPECT_EQ(f.sounds, (std::vector<std::string>{"sound/effects/crate_restock", "sound/effects/gift_wrap",
                                                  "sound/effects/cash_register"}))
        << "the souvenir wrapped, then the sale rung up";

    // 1333 ms later it leaves the line and goes on to check-out.
    EXPECT_TRUE(f.InLine(stall, guest));
    f.Run(SouvenirStall::SERVED_DELAY_MS / 1000.0 + 0.1);
    EXPECT_FALSE(f.InLine(stall, guest));
    EXPECT_EQ(guest.state, CustomerState::PreCheckOut);
    EXPECT_TRUE(f.Has<MoveToQueueCommand>(guest)) << "handed to the front desk";
    EXPECT_TRUE(stall.pendingCheckOutCustomers.empty());
}

TEST(SouvenirStall, ACrateWalkWhoseJobFoundTheRingFullTakesItsNumberDownOnceTheAssistantIsDone) {
    PostFloor f;
    auto& stall = f.Stall();
    f.StartLevel();
    auto& guest = f.Guest({-4, -1.5f}, CustomerState::AfterOrder);
    stall.TakeCustomer(guest.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return f.AsksFor(guest, kSouvenir); }, 10));

    // One walk queued first: the stall's job takes two more slots, the crate's walk the last one and
    // its job is dropped.
    f.a->AddCommand(
        std::make_shared<MoveCommand>(glm::vec2(f.a->GetObject().Position()) + glm::vec2(0.5f, 0)));
    stall.OnSelect();
    engine::Object& crateTag = stall.refiller->indexTag->GetObject();
    EXPECT_TRUE(crateTag.activeSelf()) << "the crate's walk is queued, with its number";
    ASSERT_TRUE(f.RunUntil(
        [&] { return !f.a->CanPopCommand() && f.a->activeCommand && f.a->activeCommand->IsCompleted(); },
        10));
    f.Run(0.1);
    EXPECT_FALSE(crateTag.activeSelf()) << "no number over the crate once nothing is left to do";
    EXPECT_FALSE(stall.indexTag->GetObject().activeSelf());

    // The next tap numbers from 1 again and leaves no number behind either.
    f.a->TakeItem(*f.Food(kSouvenirBox));
    stall.OnSelect();
    ASSERT_TRUE(f.RunUntil([&] { return stall.itemLeft > 0; }, 10));
    f.Run(0.5);
    EXPECT_FALSE(crateTag.activeSelf());
}

TEST(SouvenirStall, KeptAsWrittenTheMagicHatSellsFromAnEmptyStall) {
    PostFloor f;
    auto& stall = f.Stall();
    f.StartLevel();
    auto& guest = f.Guest({-5, -0.6f}, CustomerState::AfterOrder);
    stall.TakeCustomer(guest.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return guest.IsWaiting(); }, 10));
    stall.CompleteWork();
    EXPECT_EQ(guest.completedOrderIds, std::vector<int>{kSouvenir});
    EXPECT_EQ(stall.itemLeft, -1);
    stall.Refill(0);
    EXPECT_EQ(stall.itemLeft, kStallStock);
}

TEST(SouvenirStall, GuestsGoOnToCheckOutOneAFrameAndAStallNotOnTheFloorSendsThemStraightThere) {
    PostFloor f;
    auto& stall = f.Stall();
    f.StartLevel();
    auto& one = f.Guest({-5, -0.6f}, CustomerState::AfterOrder);
    auto& two = f.Guest({-5.5f, -0.6f}, CustomerState::AfterOrder);
    stall.TakeCustomer(one.GetObject());
    stall.TakeCustomer(two.GetObject());
    EXPECT_TRUE(f.Near(*f.WalkTarget(two), glm::vec2(stall.queueTarget->Position()) + glm::vec2(-0.5f, 0)));
    ASSERT_TRUE(f.RunUntil([&] { return one.IsWaiting() && two.IsWaiting(); }, 10));
    f.Run(0.5);

    // Both done in one frame: the desk gets them on two frames in a row.
    one.completedOrderIds.push_back(kSouvenir);
    two.completedOrderIds.push_back(kSouvenir);
    stall.RemoveCustomerFromQueue(one.GetObject());
    stall.RemoveCustomerFromQueue(two.GetObject());
    EXPECT_EQ(stall.pendingCheckOutCustomers.size(), 2u);
    f.Step();
    EXPECT_TRUE(f.Has<MoveToQueueCommand>(one));
    EXPECT_FALSE(f.Has<MoveToQueueCommand>(two));
    f.Step();
    EXPECT_TRUE(f.Has<MoveToQueueCommand>(two));

    // A stall that is not on the floor passes guests straight on, in the check-out stage.
    stall.GetObject().SetActive(false);
    auto& three = f.Guest({-5, -0.6f}, CustomerState::AfterOrder);
    three.completedOrderIds.push_back(kCoffee);
    stall.TakeCustomer(three.GetObject());
    EXPECT_EQ(three.state, CustomerState::PreCheckOut);
    EXPECT_TRUE(f.Has<MoveToQueueCommand>(three));
    EXPECT_TRUE(stall.line.waitingCustomers.empty());
}

// --- the end of a level

TEST(RouteStations, ALevelEndedMidwayLeavesNothingBehindAndAGuestOfAnEndedLevelPaysNothing) {
    PostFloor f;
    auto& stall = f.Stall({-6, 1});
    auto& taxis = f.TaxiStand({4, 1});
    auto& floats = f.Floats({-1, 2});
    f.StartLevel();
    const LevelTicket first = f.game->Ticket();
    auto& shopper = f.Guest({-7, -1}, CustomerState::AfterOrder);
    auto& rider = f.Guest({3, -1}, CustomerState::AfterCheckOut);
    auto& swimmer = f.Guest({-1, -1}, CustomerState::AfterCheckOut);
    auto& late = f.Guest({4, -2}, CustomerState::AfterCheckOut);
    stall.TakeCustomer(shopper.GetObject());
    taxis.TakeCustomer(rider.GetObject());
    taxis.TakeCustomer(late.GetObject());
    floats.TakeCustomer(swimmer.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return rider.IsWaiting() && late.IsWaiting() && swimmer.IsWaiting(); }, 10));
    taxis.CompleteWork(); // a car is on the road
    floats.OnSelect();    // the assistant is on its way to the float storage
    f.Run(0.5);
    stall.RemoveCustomerFromQueue(shopper.GetObject()); // done here, waiting for the desk
    const int coins = f.Coins();

    f.EndLevel();
    for (IQueueMachine* s : std::initializer_list<IQueueMachine*>{&stall, &taxis, &floats})
        EXPECT_TRUE(s->QueueCustomers().empty());
    EXPECT_TRUE(stall.line.waitingCustomers.empty() && taxis.line.waitingCustomers.empty() &&
                floats.line.waitingCustomers.empty());
    engine::Ref<engine::Object> car;
    for (auto& root : f.floor->roots())
        if (root->GetComponent<Taxi>())
            car = root.get();
    ASSERT_TRUE(car);
    ASSERT_TRUE(f.RunUntil([&] { return !car; }, 15)) << "the car finishes its run";
    EXPECT_EQ(f.Coins(), coins);

    // The next level in the same scene: the guests are gone, the stations start clean.
    f.StartLevel();
    EXPECT_NE(f.game->Ticket(), first);
    EXPECT_EQ(f.game->coinGain, 0);
    f.Run(1);
    EXPECT_EQ(f.game->coinGain, 0) << "nothing of the ended level counts in this one";

    // A guest of the ended level that a station still serves pays into no level; one of this level
    // pays.
    for (bool ofThisLevel : {false, true}) {
        auto& g = f.Guest({3, -1}, CustomerState::AfterCheckOut);
        if (!ofThisLevel)
            g.ticket = first;
        taxis.TakeCustomer(g.GetObject());
        ASSERT_TRUE(f.RunUntil([&] { return g.IsWaiting(); }, 10));
        const int before = f.Coins();
        const int tip = g.GetTip(0);
        taxis.CompleteWork();
        EXPECT_EQ(f.Coins() - before, ofThisLevel ? kRideReward + tip : 0)
            << "of this level: " << ofThisLevel;
    }
}

// --- the templates

TEST(PostStationTemplates, EachCarriesItsLooksItsPointsItsClocksAndItsMovingParts) {
    PostFloor f;
    auto& stall = f.Stall();
    auto& taxis = f.TaxiStand();
    auto& floats = f.Floats();
    for (RouteMachine* s : std::initializer_list<RouteMachine*>{&stall, &taxis, &floats}) {
        SCOPED_TRACE(s->GetObject().name);
        auto& o = s->GetObject();
        ASSERT_GE(o.children().size(), 2u);
        EXPECT_EQ(o.children()[0]->name, "Locked");
        EXPECT_EQ(o.children()[1]->name, "Open");
        EXPECT_TRUE(s->target && s->queueTarget && s->workClockNormal && s->workClockBoost && s->indexTag &&
                    s->upgradeEffectPrefab && s->animationController);
        EXPECT_LT(s->target->Position().y, o.Position().y) << "the assistant stands in front";
        EXPECT_NE(o.GetComponent<engine::Collider2D>(), nullptr);
        auto* skeleton = s->animationController->GetObject().GetComponent<engine::SkeletonAnimation>();
        ASSERT_NE(skeleton, nullptr);
        // A look per upgrade level: InitMachine dresses the station in its level.
        for (int level : {1, 2, 3}) {
            DataController::Required().SetItemLevel(s->id, level);
            s->InitMachine();
            EXPECT_EQ(skeleton->skin, std::to_string(level));
            EXPECT_TRUE(o.children()[1]->activeSelf());
            EXPECT_FALSE(o.children()[0]->activeSelf());
        }
        for (const char* state : {"Idle", "Work", "Completed"})
            EXPECT_TRUE(s->animationController->animator->HasState(state)) << state;
    }
    EXPECT_EQ(stall.itemId, kSouvenir);
    EXPECT_EQ(taxis.itemId, kTaxi);
    EXPECT_EQ(floats.itemId, kFloat);
    EXPECT_TRUE(stall.animationController->animator->HasState(SouvenirStall::REFILL_STATE));
    EXPECT_GE(stall.items->children().size(), 6u) << "room for the largest stock";
    EXPECT_EQ(stall.refiller->refillMachine.Get(), &stall.GetObject());
    EXPECT_EQ(stall.refiller->itemId, kSouvenirBox);
    EXPECT_TRUE(stall.refiller->target && stall.refiller->indexTag);
    EXPECT_TRUE(taxis.taxiWaitPos && taxis.spawnPoint && taxis.finalPoint && floats.disposePos);
    ASSERT_TRUE(taxis.taxiPrefab);
    auto* taxi = taxis.taxiPrefab->GetComponent<Taxi>();
    ASSERT_NE(taxi, nullptr);
    ASSERT_TRUE(taxi->animator);
    EXPECT_TRUE(taxi->animator->HasState(Taxi::WORK) && taxi->animator->HasState(Taxi::COMPLETED));
    EXPECT_FALSE(taxi->hornClip.empty());
}

// --- drawn from the baked art

// The stations' looks and a moment of play drawn on the offscreen screen. Set BRELLOW_SNAPSHOT_DIR to
// keep the pictures.
struct PostArt {
    PostFloor f;
    Offscreen screen{f.engine, false};
    engine::Color floorColour;

    PostArt() {
        if (!screen.ok())
            return;
        auto& camera = screen.AddCamera(*f.floor);
        floorColour = camera.background;
        camera.size = 8;
    }
    ~PostArt() {
        for (auto& root : f.floor->roots())
            f.engine.Destroy(root.get());
        f.engine.Frame(kStep);
    }
    engine::Image Shoot(const char* file) {
        engine::Image shot;
        EXPECT_TRUE(screen.Shoot(shot, file));
        return shot;
    }
    // Something is drawn within a unit of `p`.
    bool DrawnAround(const engine::Image& shot, glm::vec2 p) const {
        for (float dy = -1; dy <= 1; dy += 0.5f)
            for (float dx = -1; dx <= 1; dx += 0.5f)
                if (Drawn(shot, p + glm::vec2(dx, dy)))
                    return true;
        return false;
    }
    // The picture differs from the bare floor around the world point `p`.
    bool Drawn(const engine::Image& shot, glm::vec2 p) const {
        const float ppu = 1080.0f / 16;
        const int x = static_cast<int>(960 + p.x * ppu), y = static_cast<int>(540 - p.y * ppu);
        for (int dy = -6; dy <= 6; dy += 3)
            for (int dx = -6; dx <= 6; dx += 3) {
                const uint8_t* px = &shot.rgba[(size_t(y + dy) * shot.width + size_t(x + dx)) * 4];
                if (std::abs(px[0] - floorColour.r * 255) > 30 ||
                    std::abs(px[1] - floorColour.g * 255) > 30 || std::abs(px[2] - floorColour.b * 255) > 30)
                    return true;
            }
        return false;
    }
};

TEST(PostStationArt, EveryLookOfEveryStationIsDrawn) {
    PostArt art;
    ASSERT_TRUE(art.screen.ok());
    auto& f = art.f;
    // Rows: the stall, the float storage, the taxi stand; columns: locked, then levels 1 to 3.
    struct Row {
        float y;
        std::function<RouteMachine&(glm::vec2)> make;
        float width;
    } rows[] = {{3.4f, [&](glm::vec2 at) -> RouteMachine& { return f.Stall(at); }, 6.4f},
                {-1.6f, [&](glm::vec2 at) -> RouteMachine& { return f.Floats(at); }, 6.4f},
                {-6.6f, [&](glm::vec2 at) -> RouteMachine& { return f.TaxiStand(at); }, 6.4f}};
    std::vector<std::pair<RouteMachine*, int>> shown;
    for (auto& row : rows)
        for (int look = 0; look < 4; ++look)
            shown.push_back({&row.make({-11.5f + look * row.width, row.y}), look});
    for (auto& [s, look] : shown) {
        DataController::Required().SetItemLevel(s->id, std::max(look, 1));
        f.UseLevel(look == 0 ? 1 : 3);
        f.level.id = look == 0 ? 0 : 3; // before the stations' unlock level: locked
        s->InitMachine();
        if (auto* stall = dynamic_cast<SouvenirStall*>(s); stall && look > 0)
            stall->Refill(0);
    }
    f.Run(1); // the crates' lids have dropped shut again
    const engine::Image looks = art.Shoot("post_stations_looks.png");
    for (auto& [s, look] : shown)
        EXPECT_TRUE(art.DrawnAround(looks, glm::vec2(s->GetObject().Position()) + glm::vec2(0, 1.2f)))
            << s->GetObject().name << " look " << look;
}

TEST(PostStationArt, AMomentOfPlayAtTheThreeStations) {
    PostArt art;
    ASSERT_TRUE(art.screen.ok());
    auto& f = art.f;
    f.a->spineTransform->AddComponent<engine::SkeletonRenderer>();
    auto& stall = f.Stall({-9, 1.5f});
    auto& floats = f.Floats({0, 1.5f});
    auto& taxis = f.TaxiStand({7.5f, 1.5f});
    for (MachineBase* s : std::initializer_list<MachineBase*>{&stall, &floats, &taxis})
        DataController::Required().SetItemLevel(s->id, 2);
    // The whole view is floor, with the stations standing on it.
    auto* walkable = engine::NavSurface::Current();
    walkable->size = {28, 15};
    walkable->Rebuild();
    f.StartLevel();
    stall.Refill(0);
    std::vector<CustomerController*> shoppers, swimmers, riders;
    for (int i = 0; i < 3; ++i) {
        shoppers.push_back(&f.Guest({-12.0f + i, -3}, CustomerState::AfterOrder));
        stall.TakeCustomer(shoppers.back()->GetObject());
        swimmers.push_back(&f.Guest({-1.0f + i, -4}, CustomerState::AfterCheckOut));
        floats.TakeCustomer(swimmers.back()->GetObject());
        riders.push_back(&f.Guest({5.0f + i, -3.5f}, CustomerState::AfterCheckOut));
        taxis.TakeCustomer(riders.back()->GetObject());
    }
    auto asking = [&](RouteMachine& s, int id) {
        CustomerController* head = s.line.Head();
        return head && f.AsksFor(*head, id);
    };
    ASSERT_TRUE(f.RunUntil(
        [&] { return asking(stall, kSouvenir) && asking(taxis, kTaxi) && asking(floats, kFloat); }, 15));
    f.Run(1);
    stall.CompleteWork();
    floats.CompleteWork();
    taxis.CompleteWork();
    f.a->TakeItem(*f.post.SpawnFoodById(kSouvenirBox, *f.links.pool));
    f.a->GetObject().GetComponent<engine::NavAgent>()->SetDestination(
        glm::vec2(stall.refiller->target->Position()));
    f.Run(1.2);
    const engine::Image shot = art.Shoot("post_stations_play.png");
    for (MachineBase* s : std::initializer_list<MachineBase*>{&stall, &floats, &taxis})
        EXPECT_TRUE(art.DrawnAround(shot, glm::vec2(s->GetObject().Position()) + glm::vec2(0, 1.2f)));
    for (auto* g : {shoppers[1], riders[1], swimmers[1]})
        EXPECT_TRUE(art.DrawnAround(shot, glm::vec2(g->GetObject().Position()) + glm::vec2(0, 0.8f)))
            << "a guest in line";
}

} // namespace
} // namespace brellow::test
