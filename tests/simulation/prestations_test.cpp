// The stops before the front desk and before ordering, built from their templates on a small floor
// with the level controller, the front desk and a real assistant: the pre-check-in desk serving its
// line, the welcome gate letting guests through while it is open, the flower garden's flower billed
// at check-out, patience running out at each, the magic hat, the level's end, and guests that have
// gone or whose level has ended.
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/tables/hotel_data_controller.h"
#include "offscreen.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/level/level_parts.h"
#include "simulation/register.h"
#include "simulation/stations/flower_garden.h"
#include "simulation/stations/pre_check_in_machines.h"
#include "staff_support.h"
#include "templates.h"

#include <cstdlib>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

// The stations of later hotels, with their own table records for these tests.
// Ids of no hotel's table, so the real tables' stations never answer for these.
constexpr int kDesk = 9900, kDeskService = 9910; // the desk: 3, 2.5, 2 s; the service pays 5, 8, 12
constexpr int kGate = 9950, kGateService = 9960; // the gate: 2 s a cycle; open 6, 8, 10 s; pays 4, 6, 9
constexpr int kGarden = 9800;                    // 3, 2.5, 2 s a cycle
constexpr int kReceiptTable = 1800;              // Paris's front desk: 2 s of green at level 1
constexpr float kLongGreen = 60;                 // the pass helper's extra green, so every service is green

// Nobody comes in by itself: the tests hand the guests over.
struct NoGuests : engine::Component, IGuestSpawner {
    // The level controller needs a spawner in the scene, and this one satisfies the interface with
    // empty bodies. The floor therefore holds just the guests that MakeGuest builds, and a total
    // of 0 completed guests is reported whatever the tests do.
    COMPONENT(NoGuests, engine::Component)
public:
    void StartSpawn() override {}
    void SpawnCustomers(int) override {}
    int TotalCompletedCustomer() const override { return 0; }
    void ResetFactory() override {}
};

// Hears the order messages.
struct OrderLog : engine::Component, IMessageHandle {
    COMPONENT(OrderLog, engine::Component)
public:
    // Ids in the order they were announced. Nothing here clears the list, so a test that cares
    // about later messages compares sizes before and after.
    std::vector<int> ordered;
    // The message manager is handed a bare pointer to this component, so the subscription made on
    // enabling has to be undone on disabling. Otherwise a message sent after the component is gone
    // would reach a dead object.
    void OnEnable() override { MessageManager::Instance()->AddSubcriber(KMT::OnCustomerOrder, this); }
    void OnDisable() override { MessageManager::Instance()->RemoveSubcriber(KMT::OnCustomerOrder, this); }
    void Handle(const Message& m) override {
        // Keeps an announcement only when its first argument is a list of exactly one id: {9910}
        // is recorded as 9910, while an empty list, a list of two or an argument of another type
        // is passed over.
        if (auto* ids = m.Get<std::vector<int>>(0); ids && ids->size() == 1)
            ordered.push_back(ids->front());
    }
};

// The floor's links with the front desk's answers, as the hotel scene connects them.
class DeskLinks : public TestLinks {
public:
    // The link gets a plain object, so both the desk and the guest's controller are looked up at
    // the time of the call. With no desk on the floor, or an object that is no guest, the call
    // does nothing.
    void AddCustomerToQueue(engine::Object& o) override {
        if (auto* desk = CustomerFactory::Instance(); desk && o.GetComponent<CustomerController>())
            desk->AddCustomerToQueue(*o.GetComponent<CustomerController>());
    }
    void AddCustomerToWaiting(CustomerController& c) override {
        if (auto* desk = CustomerFactory::Instance())
            desk->AddCustomerToWaiting(c);
    }
    void DisposeCustomer(CustomerController& c) override {
        if (auto* desk = CustomerFactory::Instance())
            desk->DisposeCustomer(c);
    }
    // Without a desk there is no way out to offer, and the caller gets a null command.
    std::shared_ptr<MoveCommand> GetMoveOutCommand() override {
        auto* desk = CustomerFactory::Instance();
        return desk ? desk->GetMoveOutCommand() : nullptr;
    }
};

// The fixture for one small floor. It owns the table records and the level that global controllers
// point to, so its constructor registers them and its destructor takes the records out again. A
// test sets patience and item levels on it first, then makes stations, starts the level and hands
// over guests.
struct Route : FloorAssets, Floor {
    // Answers the floor's calls and also records them: tests read the clock faces, fills and
    // hidden clocks from here, and set the patience help on it.
    DeskLinks desk;
    // The global tables hold pointers to these members, not copies. A test may thus edit a record
    // after construction, as the locked garden does, provided it does so before the station is
    // readied.
    MachineData deskData, gateData, gardenData;
    IngredientData deskService, gateService;
    // A private copy of a real level, so that loosening its goals leaves the loaded level table as
    // it was.
    LevelData level;
    GameController* game = nullptr;
    CustomerFactory* factory = nullptr;
    AssistantCharacter* a = nullptr;
    OrderLog* orders = nullptr;
    std::vector<std::string> sounds;
    // Numbers the guests, so the objects are named Guest1, Guest2 and so on, and a failure message
    // can tell them apart.
    int made = 0;

    Route() {
        // The links are connected before any object is created, so whatever comes to life below
        // already finds this fixture's answers.
        ConnectFloorLinks(&desk);
        // Inside Route a bare Floor means the base class, hence the qualified name for the
        // services function. The hook captures this fixture, so it must not be called once the
        // fixture is gone.
        brellow::Floor().playSfx = [this](const std::string& clip) { sounds.push_back(clip); };
        AddTables();
        EXPECT_TRUE(library->Install(engine));
        // The game controller does not exist yet, so this call sets the level on the level data
        // alone. BeginPlay later receives the same record.
        UseLevel(3);
        floor->CreateRoot("Guests")->AddComponent<NoGuests>();
        game = floor->CreateRoot("Game")->AddComponent<GameController>();
        orders = floor->CreateRoot("Orders")->AddComponent<OrderLog>();
        auto* deskObject = floor->CreateRoot("FrontDesk");
        // The desk stays inactive while its table id and its five places are filled in, so it is
        // switched on complete and not with empty references.
        deskObject->SetActive(false);
        // Makes an empty child as a marker and returns a reference to it. The coordinates are
        // relative to the desk object.
        auto point = [&](const char* name, glm::vec2 p) {
            auto* o = deskObject->AddChild(name);
            o->transform.localPosition = {p.x, p.y, 0};
            return engine::Ref<engine::Object>(o);
        };
        factory = deskObject->AddComponent<CustomerFactory>();
        factory->receiptTableId = kReceiptTable;
        factory->spawnPos = point("Spawn", {-8, -3});
        factory->disposePos = point("Exit", {9, -4.5f});
        factory->targetPos = point("CheckIn", {-1, -3.5f});
        factory->targetOutPos = point("CheckOut", {2, -3.5f});
        factory->clerkPos = point("Clerk", {0.5f, -2.5f});
        deskObject->SetActive(true);
        a = &MakeAssistant({-3, -2});
    }
    ~Route() {
        // The floor is cleared first, while the records are still registered, so no station is
        // left that could look one up after its removal.
        ClearFloor();
        auto& hotels = *HotelDataController::Instance();
        // The tables are global and outlive the fixture. Pointers left in them would refer to
        // destroyed members as soon as the next test searched by id.
        for (auto* m : {&deskData, &gateData, &gardenData})
            std::erase(hotels.machinesData, m);
        for (auto* i : {&deskService, &gateService})
            std::erase(hotels.ingredientsData, i);
    }

    // Gives the stations their records, with one entry per level in each list. Level 2 takes the
    // second entry, so the desk works 2.5 s and the gate stays open 8 s.
    void AddTables() {
        auto machine = [](MachineData& m, int id, std::vector<float> work, std::vector<float> open) {
            m.id = id;
            // Low enough for the stations to be open on the level used here. The locked garden
            // test raises this to 99 instead.
            m.unlock = 1;
            m.upgradeDuration = {10, 20, 30};
            m.workTimes = std::move(work);
            m.count = {1, 1, 1};
            m.activeTimes = std::move(open);
        };
        machine(deskData, kDesk, {3, 2.5f, 2}, {0, 0, 0});
        // The gate is the one station with open times. The desk and the garden serve by finished
        // cycles, so theirs are zero.
        machine(gateData, kGate, {2, 2, 2}, {6, 8, 10});
        machine(gardenData, kGarden, {3, 2.5f, 2}, {0, 0, 0});
        // Prices of the pre-check-in services by level. The garden has no record here, because its
        // flower is an item of its own that comes with the template.
        auto service = [](IngredientData& i, int id, std::vector<int> golds) {
            i.id = id;
            i.upgradeDuration = {10, 20, 30};
            i.golds = std::move(golds);
        };
        service(deskService, kDeskService, {5, 8, 12});
        service(gateService, kGateService, {4, 6, 9});
        auto& hotels = *HotelDataController::Instance();
        for (auto* m : {&deskData, &gateData, &gardenData})
            hotels.machinesData.push_back(m);
        for (auto* i : {&deskService, &gateService})
            hotels.ingredientsData.push_back(i);
        auto& items = DataController::Required().gameData().items;
        // Stations and services start at level 1. A test that wants another level calls
        // SetItemLevel before the station is readied, since that is when the level takes effect.
        for (int id : {kDesk, kDeskService, kGate, kGateService, kGarden})
            items.push_back(ItemState{id, 1, 0});
    }
    // Paris level `id` with an hour to play and nothing to reach.
    void UseLevel(int id) {
        auto& levels = *LevelDataController::Instance();
        level = *levels.GetLevelData(1, id);
        // An objective of 0 counts as reached from the start, so running out of time is enough to
        // end the level, with no guest served.
        level.objective = 0;
        level.limitTime = 3600;
        level.conditions = {};
        levels.currentLevel = &level;
        // Null on the constructor's own call, when there is no controller to update yet.
        if (game)
            game->currentLevel = &level;
    }

    // A station from its template at `at`, worked by the assistant.
    template <class Station>
    Station& Make(const char* name, int id, int itemId, glm::vec2 at) {
        const engine::Object* t = library->FindTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        // The station hangs under a holder that carries the position, which leaves the template's
        // own offsets alone. Moving, hiding or destroying a station in the picture tests therefore
        // goes through its parent.
        auto* holder = floor->CreateRoot(std::string(name) + "Holder");
        holder->transform.localPosition = {at.x, at.y, 0};
        auto* s = engine.Instantiate(*t, holder)->GetComponent<Station>();
        // The id ties the instance to its table record and saved level. It has to be in place
        // before InitMachine, which StartLevel calls.
        s->id = id;
        // An item id of 0 means "keep the template's own", which is how the garden holds on to its
        // flower.
        if (itemId)
            s->itemId = itemId;
        s->character = a;
        return *s;
    }
    SimplePreCheckInMachine& MakeDesk() {
        return Make<SimplePreCheckInMachine>("pre_check_in_desk", kDesk, kDeskService, {0, 1.5f});
    }
    WelcomeGate& MakeGate() { return Make<WelcomeGate>("welcome_gate", kGate, kGateService, {0, 0.5f}); }
    FlowerGarden& MakeGarden() { return Make<FlowerGarden>("flower_garden", kGarden, 0, {-3, 1.5f}); }

    // What the level controller does at a level's start: the staff and the stations readied, then
    // the loop.
    void StartLevel(std::initializer_list<MachineBase*> stations) {
        // The order matters: the assistant is reset and the stations take up their levels and
        // locks before play begins. Item levels changed after this point need another InitMachine
        // to show.
        a->ResetState();
        for (auto* s : stations)
            s->InitMachine();
        BeginPlay(*game, level);
    }
    // Time runs out on a level whose objective is reached: it ends.
    void EndLevel() { RunOutOfTime(*game); }

    // A guest as its template makes it, spawned at the desk's spawn point.
    CustomerController& MakeGuest(CustomerState state = CustomerState::Start) {
        auto* root = floor->CreateRoot("Guest" + std::to_string(++made));
        // Built while inactive, so the controller is enabled only after its animator and both
        // clocks have been assigned.
        root->SetActive(false);
        root->transform.localPosition = factory->SpawnPos();
        root->AddComponent<engine::NavAgent>()->speed = 4;
        root->AddComponent<engine::Collider2D>();
        auto* figure = root->AddChild("Figure");
        figure->AddComponent<engine::SkeletonAnimation>()->skin = "guest_01";
        figure->AddComponent<engine::SkeletonRenderer>();
        auto* animator = figure->AddComponent<engine::Animator>();
        auto clock = [&](const char* name, float y) {
            auto* o = root->AddChild(name);
            o->transform.localPosition = {0, y, -0.3f};
            return o->AddComponent<RoundClockController>();
        };
        auto* c = root->AddComponent<CustomerController>();
        c->characterAnimator = animator;
        c->clockFront = clock("ClockFront", 2.2f);
        c->clockBack = clock("ClockBack", 2.1f);
        c->commandLength = 5;
        root->SetActive(true);
        // Set after activation, so the state the test asked for is the last one written, whatever
        // enabling did.
        c->state = state;
        // No spawner registers guests on this floor, so the guest is entered by hand in the front
        // desk's list of active customers.
        factory->activeCustomers.emplace_back(c);
        return *c;
    }
    // Runs frames until `done` holds; false when `seconds` of game time went by first.
    bool RunUntil(const std::function<bool()>& done, double seconds = 20) {
        // The condition is tested before each frame, so one that already holds costs no game time.
        // The budget is counted in frame steps and not in real time, which keeps the result
        // independent of the machine's speed.
        for (double t = 0; t < seconds; t += step) {
            if (done())
                return true;
            Step();
        }
        // One more look after the last frame, so a condition met exactly on the time limit still
        // counts.
        return done();
    }
    // The request props shown over a guest now.
    static int Requests(const CustomerController& c, int id) {
        // Counts visible children by name, for example Product9910 for the desk's service. A
        // count, rather than a yes or no, lets the tests notice a second prop stacked on the
        // first.
        int n = 0;
        for (auto& child : c.GetObject().children())
            n += child->activeSelf() && child->name == "Product" + std::to_string(id);
        return n;
    }
    static float Distance(const engine::Object& o, glm::vec3 p) {
        // Measured in the floor plane only. Depth is dropped because places in a line differ
        // slightly in z for drawing order.
        return glm::distance(glm::vec2(o.Position()), glm::vec2(p));
    }
    // The guests of a station's line, as objects.
    static std::vector<engine::Object*> Line(RouteMachine& s) {
        std::vector<engine::Object*> out;
        // A destroyed guest still in the line comes out as null. The raw pointers are meant for
        // comparing at once, not for keeping across frames.
        for (auto& g : s.QueueCustomers())
            out.push_back(g.Get());
        return out;
    }
    // Compares identities in the front desk's own queue, which is separate from the line of the
    // station the guest came from.
    bool OnCheckInLine(const CustomerController& c) const {
        for (auto& g : factory->queueCustomers)
            if (g.Get() == &c)
                return true;
        return false;
    }
    // Every service in green: the helper's extra seconds.
    void LongPatience() { desk.help.greenTimePlus = static_cast<int>(kLongGreen); }
    // 2 s of green: the desk's 12 at level 1, less 10.
    void ShortPatience() { desk.help.greenTimePlus = -10; }
};

// Desk and service are put at different levels so the price shows which one is read: 8 is the
// second price, for the desk's level 2, while the service's level 3 would have paid 12.
TEST(PreCheckInDesk, ServesTheEarliestGuestWhoPaysAtTheDesksLevelAndGoesOnToTheCheckInLine) {
    Route f;
    f.LongPatience();
    DataController::Required().SetItemLevel(kDesk, 2);        // 2.5 s a cycle; the service pays 8
    DataController::Required().SetItemLevel(kDeskService, 3); // the service's own level is not read
    auto& s = f.MakeDesk();
    f.StartLevel({&s});

    // A tap with nobody waiting: no walk, and the work ends at once.
    const glm::vec3 home = f.a->GetObject().Position();
    s.OnSelectPreMachine();
    // A few frames, enough for a wrongly queued walk or a failure sound to show up in the checks
    // below.
    f.Step(4);
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_FALSE(f.a->CanPopCommand());
    EXPECT_LT(Route::Distance(f.a->GetObject(), home), 1e-3f);
    EXPECT_TRUE(f.Sounds().empty()) << "no failure feedback";

    auto& first = f.MakeGuest();
    auto& second = f.MakeGuest();
    s.TakeCustomer(first.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return first.IsWaiting(); }));
    s.TakeCustomer(second.GetObject());
    // A station keeps two lists. This one counts guests still to be served and includes a guest
    // from the moment it is taken, while it is still walking; the one read through Line is waited
    // for below.
    EXPECT_EQ(s.line.waitingCustomers.size(), 2u);
    ASSERT_TRUE(f.RunUntil([&] { return Route::Line(s).size() == 2 && second.IsWaiting(); }));
    EXPECT_EQ(Route::Line(s), (std::vector<engine::Object*>{&first.GetObject(), &second.GetObject()}));
    // Time to settle into place and for repeated announcements to arrive before places and props
    // are checked.
    f.Run(0.5);
    EXPECT_LT(Route::Distance(first.GetObject(), s.QueuePlace(0)), 0.25f);
    // The line grows to the left, one unit per guest, with 0.01 more depth for the one behind.
    EXPECT_LT(Route::Distance(second.GetObject(), s.QueuePlace(0) + glm::vec3(-1, 0, 0.01f)), 0.25f);
    EXPECT_EQ(first.target.Get(), s.target.Get()) << "the desk's guests face the assistant's place";
    EXPECT_EQ(first.clock.Get(), first.clockFront.Get()) << "the head on its front clock";
    EXPECT_EQ(second.clock.Get(), second.clockBack.Get());
    EXPECT_EQ(Route::Requests(first, kDeskService), 1) << "one request, however often it is announced";
    EXPECT_EQ(Route::Requests(second, kDeskService), 0);
    ASSERT_FALSE(f.orders->ordered.empty());
    // The announcement carries the id of the service, 9910, and not the station's 9900.
    EXPECT_EQ(f.orders->ordered.front(), kDeskService);

    // A tap: the assistant walks over and works one cycle of 2.5 s.
    s.OnSelectPreMachine();
    // isWorkDone turns false when the cycle starts, which is after the walk, so the 2.5 s are
    // measured from here.
    ASSERT_TRUE(f.RunUntil([&] { return !s.isWorkDone; }));
    EXPECT_EQ(f.a->currentAnim, "Work");
    EXPECT_EQ(f.sounds.back(), "sound/effects/page_flip");
    // 0.2 s short of the cycle's end. A 2 s cycle, as at level 3, would already have served the
    // guest by now.
    f.Run(2.3);
    EXPECT_EQ(first.preCheckInCompleted, 0);
    // Read right before the service, so the differences below belong to this one guest.
    const int coinsBefore = f.game->coinGain, likesBefore = f.game->likeGain;
    ASSERT_TRUE(f.RunUntil([&] { return s.isWorkDone; }, 1));
    // Clock faces of other owners are recorded in the same list, so they are filtered by clock.
    // Whatever was shown on the work clock must be the progress face.
    for (auto& face : f.desk.faces)
        if (face.clock == s.workClock.Get())
            EXPECT_EQ(face.face, RouteMachine::PROGRESS_FACE);
    EXPECT_EQ(f.game->coinGain - coinsBefore, first.GetTip(0) + 8) << "the green tip and the service's price";
    EXPECT_EQ(f.game->likeGain - likesBefore, 1);
    EXPECT_EQ(first.preCheckInCompleted, 1);
    // Being served takes the guest off the waiting list at once, though it still stands at the
    // head of the line. The next cycle therefore cannot serve it twice.
    EXPECT_EQ(s.line.waitingCustomers.size(), 1u);
    EXPECT_EQ(Route::Line(s).front(), &first.GetObject()) << "it keeps the head until its wait has ended";

    // The happy pose does not start in the service's own frame but a moment later, so the check
    // waits 0.2 s.
    f.Run(0.2);
    EXPECT_EQ(first.currentAnim, "Like");
    EXPECT_EQ(first.state, CustomerState::PreCheckIn);
    ASSERT_TRUE(f.RunUntil([&] { return Route::Line(s).size() == 1; }, 1.5));
    EXPECT_EQ(Route::Line(s).front(), &second.GetObject());
    EXPECT_FALSE(f.OnCheckInLine(first)) << "it leaves the line before it goes to the desk";
    ASSERT_TRUE(f.RunUntil([&] { return f.OnCheckInLine(first); }, 0.5));
    ASSERT_TRUE(f.RunUntil([&] { return Route::Requests(second, kDeskService) == 1; }, 2))
        << "the next head is announced";
    // A guest that was served and has moved on is not counted among the lost ones.
    EXPECT_EQ(f.game->guestOut, 0);
}

// Nobody taps the desk here, so patience alone drives the whole course of events.
TEST(PreCheckInDesk, AGuestOutOfPatienceIsLostAndWalksOutWhileTheNextMovesUp) {
    Route f;
    f.ShortPatience();
    auto& s = f.MakeDesk();
    f.StartLevel({&s});
    auto& first = f.MakeGuest();
    s.TakeCustomer(first.GetObject());
    f.Run(6); // the second comes late enough to outlast the first's angry moment and walk out
    // A wait lasts 2 + 7 + 4 = 13 s. Starting about 6 s later, this guest still has roughly that
    // much left when the first gives up.
    auto& second = f.MakeGuest();
    s.TakeCustomer(second.GetObject());
    // 2 s of green, 7 of yellow, 4 of red.
    ASSERT_TRUE(f.RunUntil([&] { return f.game->guestOut == 1; }, 20));
    EXPECT_EQ(first.currentAnim, "Mad");
    // The reference turns empty when the guest is destroyed. From here on the plain variable may
    // dangle, so the test watches the guest through this one.
    engine::Ref<CustomerController> lost(&first);
    ASSERT_TRUE(f.RunUntil([&] { return !lost; }, 10)) << "it leaves the floor";
    EXPECT_FALSE(f.OnCheckInLine(second));
    ASSERT_TRUE(f.RunUntil([&] { return Route::Line(s).size() == 1; }, 2));
    EXPECT_EQ(Route::Line(s).front(), &second.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return Route::Distance(second.GetObject(), s.QueuePlace(0)) < 0.2f; }, 3));
    // The request prop belongs to the head alone, so its appearance shows that the second was
    // taken as the new head, not merely moved.
    ASSERT_TRUE(f.RunUntil([&] { return Route::Requests(second, kDeskService) == 1; }, 1)) << "it moved up";
    EXPECT_EQ(f.game->guestOut, 1);
}

TEST(PreCheckInDesk, TheMagicHatServesTheFirstAtOnceAndTheRunningCycleTheNext) {
    Route f;
    f.LongPatience();
    auto& s = f.MakeDesk();
    f.StartLevel({&s});
    auto& first = f.MakeGuest();
    auto& second = f.MakeGuest();
    s.TakeCustomer(first.GetObject());
    s.TakeCustomer(second.GetObject());
    // Both guests must be waiting before the cycle starts, since the test is about which of them
    // each of two services picks.
    ASSERT_TRUE(f.RunUntil([&] { return second.IsWaiting(); }));
    s.OnSelectPreMachine();
    ASSERT_TRUE(f.RunUntil([&] { return !s.isWorkDone; }));
    f.Run(0.5);
    // Called half a second into a 3 s cycle. The call itself serves the head and sends the
    // assistant to idle, but it leaves the cycle to finish on the following frame.
    s.CompleteWork();
    EXPECT_EQ(first.preCheckInCompleted, 1);
    EXPECT_EQ(f.a->currentAnim, "Idle");
    // One call serves one guest; without this check a hat that served both at once would pass too.
    EXPECT_EQ(second.preCheckInCompleted, 0);
    f.Step();
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_EQ(second.preCheckInCompleted, 1) << "the cycle ended on its next frame and served the next";
    // Nobody is left to serve, even though the two guests may still be standing in the line on
    // their way out.
    EXPECT_FALSE(s.line.HasWaiting());
}

TEST(PreCheckInStations, AStationNotInTheSceneSendsGuestsStraightToTheCheckInLine) {
    Route f;
    auto& desk = f.MakeDesk();
    auto& gate = f.MakeGate();
    f.StartLevel({&desk, &gate});
    // The rule lives in what the two pre-check-in stations share, so both are run through the same
    // steps by way of their common base.
    for (PreCheckInMachine* s :
         {static_cast<PreCheckInMachine*>(&desk), static_cast<PreCheckInMachine*>(&gate)}) {
        SCOPED_TRACE(s->GetObject().name);
        // The guest is handed over after the station's object is switched off. TakeCustomer then
        // changes the guest's state within the call and leaves the line untouched.
        s->GetObject().SetActive(false);
        auto& c = f.MakeGuest();
        s->TakeCustomer(c.GetObject());
        EXPECT_EQ(c.state, CustomerState::PreCheckIn);
        EXPECT_TRUE(s->line.waitingCustomers.empty());
        ASSERT_TRUE(f.RunUntil([&] { return f.OnCheckInLine(c); }, 5));
    }
}

TEST(WelcomeGate, WhileOpenEachGuestThatReachesTheHeadPassesAtOnceAndPays) {
    Route f;
    f.LongPatience();
    // Set before StartLevel, which readies the gate and so fixes both the open time of 8 s and the
    // price of 6.
    DataController::Required().SetItemLevel(kGate, 2); // open 8 s; the service pays 6
    auto& s = f.MakeGate();
    f.StartLevel({&s});
    // No time left means closed: a new gate lets nobody through until it has been worked once.
    EXPECT_EQ(s.timeLeft, 0);
    EXPECT_EQ(s.timeActiveMax, 8);
    EXPECT_EQ(s.gate->currentAnim, "Idle");

    // Closed: the head asks once and waits.
    auto& first = f.MakeGuest();
    s.TakeCustomer(first.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return Route::Requests(first, kGateService) == 1; }));
    EXPECT_EQ(first.target.Get(), s.queueTarget.Get()) << "the gate's guests face the head's place";
    auto& second = f.MakeGuest();
    s.TakeCustomer(second.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return second.IsWaiting(); }));
    // Long enough for the announcement that follows the second guest's arrival.
    f.Run(0.8);
    EXPECT_EQ(Route::Requests(first, kGateService), 1)
        << "a guest joining re-announces, without a second prop";
    // Two messages for one head: one when the first guest came up and one when the second joined
    // behind it.
    EXPECT_EQ(std::count(f.orders->ordered.begin(), f.orders->ordered.end(), kGateService), 2);
    EXPECT_EQ(first.preCheckInCompleted, 0);

    // A cycle of the assistant opens it: the chime, "Work", the open clock counting down.
    s.OnSelectPreMachine();
    ASSERT_TRUE(f.RunUntil([&] { return s.IsOpen(); }, 6));
    EXPECT_EQ(f.sounds.back(), "sound/effects/gate_chime");
    EXPECT_EQ(s.gate->currentAnim, "Work");
    // Taken after the gate has opened and before the frames in which the head passes, so the
    // difference holds one payment: the green tip plus 6.
    const int coinsBefore = f.game->coinGain;
    f.Step(2);
    EXPECT_EQ(first.preCheckInCompleted, 1) << "the head passes as soon as it is open";
    EXPECT_EQ(f.game->coinGain - coinsBefore, first.GetTip(0) + 6);
    EXPECT_EQ(second.preCheckInCompleted, 0) << "the next passes only once it has walked up";
    ASSERT_TRUE(f.RunUntil([&] { return second.preCheckInCompleted == 1; }, 4));
    // An open gate passes a guest once it is within this distance of the head's place, not when it
    // stands exactly on it.
    EXPECT_LT(Route::Distance(second.GetObject(), s.QueuePlace(0)), GuestQueue::HEAD_DISTANCE);
    ASSERT_TRUE(f.RunUntil([&] { return f.OnCheckInLine(first) && f.OnCheckInLine(second); }, 4));

    std::vector<float> open;
    // The links record fills for every clock, patience clocks included, so the gate's own samples
    // are picked out first.
    for (auto& fill : f.desk.fills)
        if (fill.clock == s.activeClock.Get())
            open.push_back(fill.fill);
    // A handful of samples would be sorted too easily, so a fair number is required before the
    // order says anything.
    ASSERT_GT(open.size(), 10u);
    // Read from the back the fills must rise, which is the same as falling over time.
    EXPECT_TRUE(std::is_sorted(open.rbegin(), open.rend())) << "the open clock counts down";
    ASSERT_TRUE(f.RunUntil([&] { return !s.IsOpen(); }, 8));
    // On closing, the clock gets one last full fill with cooking off and is then hidden, so the
    // next opening does not begin with the old remainder showing.
    EXPECT_EQ(f.desk.fills.back().clock, s.activeClock.Get());
    EXPECT_EQ(f.desk.fills.back().fill, 1);
    EXPECT_FALSE(f.desk.fills.back().isCooking) << "its last look";
    EXPECT_EQ(f.desk.hidden.back(), s.activeClock.Get());
    EXPECT_EQ(s.gate->currentAnim, "Idle");

    // The magic hat opens it at once, with nobody to walk over.
    s.CompleteWork();
    // The hat grants the full open time of the gate's level and needs neither a tap nor the
    // assistant.
    EXPECT_FLOAT_EQ(s.timeLeft, 8);
    EXPECT_EQ(s.gate->currentAnim, "Work");
}

// Unlike the two stations before check-in, the garden takes guests in the PreOrder state and puts
// the flower on their completed orders, leaving only the tip to be paid on the spot.
TEST(FlowerGarden, TheFlowerIsBilledAtCheckOutAndTheGuestOrdersAMomentLater) {
    Route f;
    f.LongPatience();
    auto& s = f.MakeGarden();
    f.StartLevel({&s});
    // Make was given item id 0, so this is the value the template itself brings.
    EXPECT_EQ(s.itemId, FlowerGarden::FLOWER);

    auto& first = f.MakeGuest(CustomerState::PreOrder);
    auto& second = f.MakeGuest(CustomerState::PreOrder);
    s.TakeCustomer(first.GetObject());
    s.TakeCustomer(second.GetObject());
    // They walk a little past their places, then keep their places.
    auto walk = [](CustomerController& c) {
        // Stays empty when the guest has no walk at all, which the test rules out before it reads
        // the value.
        std::optional<glm::vec2> to;
        // Looks at the waiting commands first and keeps the target of the first walk found; later
        // ones are skipped.
        c.ForEachQueued([&](Command& cmd) {
            if (auto* move = dynamic_cast<MoveCommand*>(&cmd); move && !to)
                to = move->target;
        });
        // The walk may already have left the queue and be under way, so the active command is the
        // second place to look.
        if (auto* move = dynamic_cast<MoveCommand*>(c.activeCommand.get()); move && !to)
            to = move->target;
        return to;
    };
    const glm::vec3 head = s.queueTarget->Position();
    ASSERT_TRUE(walk(first) && walk(second));
    EXPECT_LT(glm::distance(*walk(first), glm::vec2(head) + glm::vec2(0.2f, 0)), 0.05f);
    // The second place is 0.5 to the right of the head, and the walk aims 0.2 beyond it: 0.5 + 0.2
    // = 0.7. The first guest, with no offset, aims at 0.2.
    EXPECT_LT(glm::distance(*walk(second), glm::vec2(head) + glm::vec2(0.7f, 0.01f)), 0.05f);
    ASSERT_TRUE(f.RunUntil([&] { return second.IsWaiting(); }));
    f.Run(1);
    EXPECT_LT(Route::Distance(first.GetObject(), head), 0.2f);
    // After the overshoot the guests stand on their places again, 0.5 apart, so the extra 0.2 is
    // gone.
    EXPECT_LT(Route::Distance(second.GetObject(), head + glm::vec3(0.5f, 0, 0)), 0.2f);
    EXPECT_EQ(Route::Requests(first, FlowerGarden::FLOWER), 1);
    EXPECT_EQ(first.SpineTransform()->transform.localYaw, 0) << "the announced head faces the garden's way";

    const int coinsBefore = f.game->coinGain;
    s.OnSelectPreMachine();
    ASSERT_TRUE(f.RunUntil([&] { return !s.isWorkDone; }));
    EXPECT_EQ(f.sounds.back(), "sound/effects/watering");
    ASSERT_TRUE(f.RunUntil([&] { return s.isWorkDone; }, 4));
    // This list is what carries the flower to the bill, so the coin count below must not include
    // its price as well.
    EXPECT_EQ(first.completedOrderIds, std::vector<int>{FlowerGarden::FLOWER});
    EXPECT_EQ(f.game->coinGain - coinsBefore, first.GetTip(0)) << "only the tip: the flower is billed later";
    EXPECT_EQ(first.state, CustomerState::PreOrder);
    // The two hand-over steps fall at 100 and 200 ms. 120 ms lies between them, and the second run
    // of 120 ms brings the total to 240, past both.
    f.Run(0.12);
    EXPECT_EQ(Route::Line(s).front(), &second.GetObject()) << "it left the line 100 ms after serving";
    EXPECT_EQ(first.state, CustomerState::PreOrder);
    f.Run(0.12);
    EXPECT_EQ(first.state, CustomerState::Ordering) << "and orders 100 ms after that";

    // A head in any other state is not announced.
    f.Run(2);
    // The second guest heads the line by now. Its state is forced by hand, while it keeps its
    // place, to create a head that must not be announced.
    second.state = CustomerState::Ordering;
    auto& third = f.MakeGuest(CustomerState::PreOrder);
    // Counted after the second guest's own announcement has gone out, so any growth would come
    // from the third guest joining.
    const size_t ordered = f.orders->ordered.size();
    s.TakeCustomer(third.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return third.IsWaiting(); }));
    f.Run(1);
    EXPECT_EQ(f.orders->ordered.size(), ordered) << "the line grew, but its head is not here to order";
}

// At the garden an expired wait costs the flower but not the guest. It is counted in noServeCount,
// not in guestOut, and the guest still goes on to order.
TEST(FlowerGarden, OutOfPatienceTheGuestIsUnservedAndGoesOnToOrder) {
    Route f;
    f.ShortPatience();
    // Changed before the garden is readied, since that is when the lock is decided. The table
    // points at this very record, so nothing has to be registered again.
    f.gardenData.unlock = 99; // locked: nobody serves it, but it takes its guests
    auto& s = f.MakeGarden();
    f.StartLevel({&s});
    ASSERT_FALSE(s.isMachineUnlocked);
    // In the station templates the first child is the locked look and the second the open one.
    EXPECT_TRUE(s.GetObject().children()[0]->activeSelf()) << "the locked look";
    auto& c = f.MakeGuest(CustomerState::PreOrder);
    s.TakeCustomer(c.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return c.IsWaiting(); }));
    f.Run(1);
    EXPECT_EQ(Route::Requests(c, FlowerGarden::FLOWER), 0) << "a locked garden announces nobody";
    ASSERT_TRUE(f.RunUntil([&] { return f.game->noServeCount == 1; }, 20));
    EXPECT_EQ(f.game->guestOut, 0);
    EXPECT_EQ(c.state, CustomerState::PreOrder);
    ASSERT_TRUE(f.RunUntil([&] { return c.state == CustomerState::Ordering; }, 2));
    EXPECT_TRUE(s.line.waitingCustomers.empty());
    // Nothing was served, so nothing may turn up on the bill at check-out.
    EXPECT_TRUE(c.completedOrderIds.empty());
}

TEST(FlowerGarden, TheMagicHatDuringACycleServesBothWaitingGuests) {
    Route f;
    f.LongPatience();
    auto& s = f.MakeGarden();
    f.StartLevel({&s});
    auto& first = f.MakeGuest(CustomerState::PreOrder);
    auto& second = f.MakeGuest(CustomerState::PreOrder);
    s.TakeCustomer(first.GetObject());
    s.TakeCustomer(second.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return second.IsWaiting(); }));
    s.OnSelectPreMachine();
    ASSERT_TRUE(f.RunUntil([&] { return !s.isWorkDone; }));
    f.Run(0.3);
    // As at the desk, the head is served inside this call and the interrupted cycle finishes on
    // the next frame with the other guest.
    s.CompleteWork();
    EXPECT_EQ(first.completedOrderIds.size(), 1u);
    EXPECT_EQ(f.a->currentAnim, "Idle");
    f.Step();
    EXPECT_EQ(second.completedOrderIds.size(), 1u);
    EXPECT_TRUE(s.isWorkDone);

    // During the energy buff a cycle ends inside its Work call, with no clock.
    auto& third = f.MakeGuest(CustomerState::PreOrder);
    s.TakeCustomer(third.GetObject());
    f.desk.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {1});
    // A cycle that used a clock would add a face to the record, so an unchanged count shows that
    // none was started.
    const size_t faces = f.desk.faces.size();
    // Called directly, with no tap and no walk. By the time it returns the cycle has to be over
    // and the guest served.
    s.Work();
    EXPECT_TRUE(s.isWorkDone);
    EXPECT_EQ(third.completedOrderIds.size(), 1u);
    EXPECT_EQ(f.desk.faces.size(), faces);
}

// The level's end, in the middle of every wait at each station; then the next level in the same scene.
TEST(RouteStations, ALevelEndedMidWaitLeavesEveryLineEmptyAndTheNextLevelStartsClean) {
    Route f;
    auto& desk = f.MakeDesk();
    auto& gate = f.MakeGate();
    auto& garden = f.MakeGarden();
    f.StartLevel({&desk, &gate, &garden});
    // Held as references because the guests are destroyed on the way out, and the test has to ask
    // afterwards whether they are gone.
    std::vector<engine::Ref<CustomerController>> guests;
    for (RouteMachine* s : std::initializer_list<RouteMachine*>{&desk, &gate, &garden})
        for (int i = 0; i < 2; ++i) {
            // Guests go in by pairs in station order: 0 and 1 at the desk, 2 and 3 at the gate, 4
            // and 5 at the garden. The garden's pair must already be in PreOrder to be announced
            // there.
            auto& c = f.MakeGuest(s == &garden ? CustomerState::PreOrder : CustomerState::Start);
            dynamic_cast<IPreCheckInMachine*>(s)
                ? dynamic_cast<IPreCheckInMachine*>(s)->TakeCustomer(c.GetObject())
                : garden.TakeCustomer(c.GetObject());
            guests.emplace_back(&c);
        }
    desk.OnSelectPreMachine();
    // Picks a moment with a cycle running at the desk and its second guest waiting, so the end
    // cuts into both.
    ASSERT_TRUE(f.RunUntil([&] { return guests[1]->IsWaiting() && !desk.isWorkDone; }));
    f.EndLevel();
    for (RouteMachine* s : std::initializer_list<RouteMachine*>{&desk, &gate, &garden}) {
        // Checked without a frame in between: the lines are emptied by the level's end itself, not
        // by the guests walking off.
        EXPECT_TRUE(s->QueueCustomers().empty());
        EXPECT_TRUE(s->line.waitingCustomers.empty());
    }
    // Longer than the guests need to reach the exit, and time enough for leftover steps of the
    // cut-off waits to show in the tallies.
    f.Run(12);
    EXPECT_EQ(f.game->guestOut + f.game->noServeCount + f.game->coinGain + f.game->likeGain, 0)
        << "waits cut short by the end count nowhere";
    for (auto& g : guests)
        EXPECT_FALSE(g) << "every guest walked out";

    // The same station objects are used again, so state left over from the first level would show
    // up here.
    f.StartLevel({&desk, &gate, &garden});
    auto& next = f.MakeGuest();
    desk.TakeCustomer(next.GetObject());
    ASSERT_TRUE(f.RunUntil([&] { return Route::Requests(next, kDeskService) == 1; }))
        << "the new level's first head is announced";
    EXPECT_EQ(f.game->guestOut + f.game->coinGain, 0);
}

// A guest whose level has ended pays into no tally, of that level or the next.
TEST(RouteStations, AGuestOfALevelThatHasEndedPaysNothing) {
    Route f;
    f.LongPatience();
    auto& gate = f.MakeGate();
    f.StartLevel({&gate});
    // Made while the first level runs, which is what ties it to that level.
    auto& stale = f.MakeGuest();
    f.EndLevel();
    stale.ClearCommands(); // it lingers on into the next level
    // The end of the level sends guests out. Dropping the queued commands is not enough for this
    // one to stay, because the walk already under way is held separately.
    stale.activeCommand.reset();
    f.Run(2.5); // the result screen
    f.StartLevel({&gate});
    gate.TakeCustomer(stale.GetObject());
    gate.CompleteWork();
    // The gate still lets the guest through as usual; it is just the payment that is left out.
    ASSERT_TRUE(f.RunUntil([&] { return stale.preCheckInCompleted == 1; }));
    EXPECT_EQ(f.game->coinGain, 0);
}

// The hand-over's real-time steps after a service find the guest gone: they do nothing.
TEST(RouteStations, AServedGuestThatHasGoneIsNotHandedOn) {
    struct Case {
        // Names the station to build. A guest waits there, is served by the hat and is then
        // destroyed after the given delay.
        const char* station;
        double goneAfter; // real seconds after the service: before "Like", before the desk, before ordering
    } cases[] = {{"desk", 0.05}, {"desk", 0.5}, {"gate", 0.5}, {"garden", 0.15}};
    // A new floor for each case, so guests, timers and tallies of one cannot reach the next.
    for (auto c : cases) {
        SCOPED_TRACE(std::string(c.station) + " " + std::to_string(c.goneAfter));
        Route f;
        f.LongPatience();
        // Only the station under test is built, which is why the pointer to the common base is
        // chosen here and cast back where the stations differ.
        RouteMachine* s = std::string(c.station) == "desk"   ? static_cast<RouteMachine*>(&f.MakeDesk())
                          : std::string(c.station) == "gate" ? static_cast<RouteMachine*>(&f.MakeGate())
                                                             : static_cast<RouteMachine*>(&f.MakeGarden());
        f.StartLevel({s});
        auto& guest =
            f.MakeGuest(std::string(c.station) == "garden" ? CustomerState::PreOrder : CustomerState::Start);
        dynamic_cast<IPreCheckInMachine*>(s)
            ? dynamic_cast<IPreCheckInMachine*>(s)->TakeCustomer(guest.GetObject())
            : dynamic_cast<FlowerGarden*>(s)->TakeCustomer(guest.GetObject());
        ASSERT_TRUE(f.RunUntil([&] { return guest.IsWaiting(); }));
        if (auto* gate = dynamic_cast<WelcomeGate*>(s))
            gate->CompleteWork();
        else
            s->CompleteWork();
        // The desk and the garden serve within the call above, while the gate merely opens. This
        // frame lets it pass its head.
        f.Step();
        // At the desk 0.05 s falls before the happy pose and 0.5 s after it; at the garden 0.15 s
        // falls between leaving the line at 0.1 and ordering at 0.2.
        f.Run(c.goneAfter);
        f.engine.Destroy(&guest.GetObject());
        // Runs well past the remaining hand-over steps, so each one still pending finds its guest
        // missing.
        f.Run(2);
        EXPECT_TRUE(f.factory->queueCustomers.empty());
        // The line may be empty or still hold a reference that has gone empty; both mean that no
        // live guest is left. The emptiness test comes first because front must not be called on
        // an empty list.
        EXPECT_TRUE(s->QueueCustomers().empty() || !s->QueueCustomers().front());
    }
}

// Checks the templates themselves, without starting a level, so a missing part is reported by
// station name and not as a failure deep in play.
TEST(RouteTemplates, EachStationHasItsPartsAndALookPerLevel) {
    Route f;
    auto& desk = f.MakeDesk();
    auto& gate = f.MakeGate();
    auto& garden = f.MakeGarden();
    for (RouteMachine* s : std::initializer_list<RouteMachine*>{&desk, &gate, &garden}) {
        SCOPED_TRACE(s->GetObject().name);
        for (auto* ref : {s->target.Get(), s->queueTarget.Get(), s->workClockNormal.Get(),
                          s->workClockBoost.Get(), s->upgradeEffectPrefab.Get()})
            EXPECT_NE(ref, nullptr);
        EXPECT_TRUE(s->indexTag);
        EXPECT_FALSE(s->workClip.empty());
        EXPECT_NE(s->GetComponent<engine::Collider2D>(), nullptr);
        ASSERT_TRUE(s->animationController);
        auto* skeleton = s->animationController->GetObject().GetComponent<engine::SkeletonAnimation>();
        ASSERT_NE(skeleton, nullptr);
        for (int level = 1; level <= 3; ++level) {
            DataController::Required().SetItemLevel(s->id, level);
            // The level is read when a station is readied, so each change needs another call
            // before the look follows. The skins are named after the levels: "1", "2" and "3".
            s->InitMachine();
            EXPECT_TRUE(s->GetObject().children()[1]->activeSelf());
            EXPECT_EQ(skeleton->skin, std::to_string(level));
        }
        auto* animator = s->animationController->GetObject().GetComponent<engine::Animator>();
        ASSERT_NE(animator, nullptr);
        // A length above zero shows that the pose has an animation behind it; both poses are
        // needed, since the stations switch between them.
        EXPECT_GT(animator->StateLength("Work"), 0);
        EXPECT_GT(animator->StateLength("Idle"), 0);
    }
    EXPECT_TRUE(gate.activeClock && gate.gate);
    // The gate's leaf doubles as its animated figure, so both references must lead to the same
    // component.
    EXPECT_EQ(gate.animationController.Get(), gate.gate.Get());
    // The assistant and the first guest need separate spots, or one would stand on the other.
    EXPECT_NE(desk.target->Position().x, desk.queueTarget->Position().x);
}

} // namespace
} // namespace brellow::test

namespace brellow::test {
namespace {

// The three stations drawn from the baked art: each in its three levels and locked (top row), and at
// work (bottom row: the page turned, the lanterns swung, the can tipped). Set BRELLOW_SNAPSHOT_DIR to
// keep the pictures.
TEST(RouteArt, EveryLookAndTheWorkPoseIsDrawn) {
    Route f;
    // The assistant would otherwise stand in the picture and could be mistaken for part of a
    // drawing.
    f.a->GetObject().SetActive(false);
    Offscreen screen(f.engine, false);
    ASSERT_TRUE(screen.ok());
    {
        auto& camera = screen.AddCamera(*f.floor);
        // The background colour serves as the measure of "nothing drawn here" in the pixel check
        // below.
        const engine::Color cream = camera.background;
        const float columns[] = {-7.2f, -2.4f, 2.4f, 7.2f};
        const float top = 0.9f, bottom = -4.6f; // the two rows' ground lines
        struct Kind {
            const char* name;
            // Returns a reference to the base, so the loop can treat the three station types
            // alike. The lambdas spell out that return type, as they would otherwise return a
            // copy.
            std::function<RouteMachine&(glm::vec2)> make;
        } kinds[] = {
            {"pre_check_in_desk",
             [&](glm::vec2 at) -> RouteMachine& {
                 return f.Make<SimplePreCheckInMachine>("pre_check_in_desk", kDesk, kDeskService, at);
             }},
            {"welcome_gate",
             [&](glm::vec2 at) -> RouteMachine& {
                 return f.Make<WelcomeGate>("welcome_gate", kGate, kGateService, at);
             }},
            {"flower_garden",
             [&](glm::vec2 at) -> RouteMachine& {
                 return f.Make<FlowerGarden>("flower_garden", kGarden, 0, at);
             }},
        };
        for (auto& kind : kinds) {
            SCOPED_TRACE(kind.name);
            std::vector<engine::Object*> shown;
            for (int col = 0; col < 4; ++col)
                for (int row = 0; row < 2; ++row) {
                    // A locked station does no work, so the fourth column has no lower picture:
                    // seven stations per kind.
                    if (row == 1 && col == 3)
                        continue;
                    RouteMachine& s = kind.make({columns[col], row == 0 ? top : bottom});
                    // The holder is kept rather than the station, so that destroying it removes
                    // both.
                    shown.push_back(s.GetObject().parent());
                    if (col == 3) { // as a locked station shows itself
                        s.GetObject().children()[0]->SetActive(true);
                        s.GetObject().children()[1]->SetActive(false);
                        continue;
                    }
                    // The stations of one kind share an id and thus one saved level. It is set
                    // right before each is readied, and those already placed keep the look they
                    // took.
                    DataController::Required().SetItemLevel(s.id, col + 1);
                    s.InitMachine();
                    if (row == 1) {
                        // An open gate plays its "Work" pose by itself, so the hat is used on it.
                        // The other two are simply told to play the pose.
                        if (auto* gate = dynamic_cast<WelcomeGate*>(&s))
                            gate->CompleteWork();
                        else
                            s.animationController->PlayAnimation("Work");
                    }
                }
            f.Run(0.3);
            engine::Image shot;
            ASSERT_TRUE(screen.Shoot(shot, std::string(kind.name) + ".png"));
            // Each look puts its drawing a little above its ground line, where the cream floor would be.
            auto pixel = [&](float x, float y) {
                // 100 pixels to a unit, with the origin at (960, 540) and y turned over, because
                // image rows run downwards. The point (-7.2, 0.9) falls at about (240, 450), and
                // the four bytes per pixel give the offset below.
                const size_t px = size_t(960 + x * 100), py = size_t(540 - y * 100);
                return &shot.rgba[(py * shot.width + px) * 4];
            };
            for (float x : columns)
                for (float ground : {top, bottom}) {
                    // The one empty cell of the grid, where bare floor is expected.
                    if (ground == bottom && x == columns[3])
                        continue;
                    bool drawn = false;
                    // Scans a box 2.6 wide and about 1 high in steps of 0.05, or 5 pixels, and
                    // stops at the first pixel that differs.
                    for (float dy = 0.1f; dy < 1.0f && !drawn; dy += 0.05f)
                        for (float dx = -1.3f; dx <= 1.3f && !drawn; dx += 0.05f) {
                            const uint8_t* p = pixel(x + dx, ground + dy);
                            // The differences of red, green and blue are added and must exceed 90.
                            // A shift of 30 in each channel just fails and one of 31 passes, which
                            // keeps slight blending from counting as a drawing.
                            drawn = std::abs(p[0] - cream.r * 255) + std::abs(p[1] - cream.g * 255) +
                                        std::abs(p[2] - cream.b * 255) >
                                    90;
                        }
                    EXPECT_TRUE(drawn) << "at " << x << " " << ground;
                }
            // The next kind uses the same places, so these have to go first or its check could be
            // passed by the old drawings.
            for (auto* o : shown)
                f.engine.Destroy(o);
            f.Step();
        }
        f.engine.Destroy(&camera.GetObject());
        f.Step();
    }
}

} // namespace
} // namespace brellow::test

namespace brellow::test {
namespace {

// Each station in use: a line of three guests at their places and the assistant at work. The line
// stands clear of the station, so it hides nothing and every tap on the station reaches it. Set
// BRELLOW_SNAPSHOT_DIR to keep the pictures.
TEST(RouteArt, ALineOfGuestsStandsClearOfItsStation) {
    Route f;
    f.LongPatience();
    Offscreen screen(f.engine, false);
    ASSERT_TRUE(screen.ok());
    {
        auto& camera = screen.AddCamera(*f.floor);
        // The three stations exist together from the start, but each is shown alone: it is moved
        // to the origin and the others are hidden through their holders.
        std::vector<RouteMachine*> stations{&f.MakeDesk(), &f.MakeGate(), &f.MakeGarden()};
        for (RouteMachine* s : stations) {
            SCOPED_TRACE(s->GetObject().name);
            s->GetObject().parent()->transform.localPosition = {0, 0, 0};
            for (RouteMachine* other : stations)
                other->GetObject().parent()->SetActive(other == s);
            f.StartLevel({s});
            std::vector<CustomerController*> line;
            for (int k = 0; k < 3; ++k) {
                auto& c = f.MakeGuest(dynamic_cast<FlowerGarden*>(s) ? CustomerState::PreOrder
                                                                     : CustomerState::Start);
                // Put straight onto its place before it is handed over, so the test does not
                // depend on the walk from the spawn point.
                c.GetObject().GetComponent<engine::NavAgent>()->Warp(glm::vec2(s->QueuePlace(k)));
                dynamic_cast<IPreCheckInMachine*>(s)
                    ? dynamic_cast<IPreCheckInMachine*>(s)->TakeCustomer(c.GetObject())
                    : dynamic_cast<FlowerGarden*>(s)->TakeCustomer(c.GetObject());
                // Waits for each guest before making the next, so the line forms in the same order
                // as the places.
                ASSERT_TRUE(f.RunUntil([&] { return c.IsWaiting(); }, 3));
                line.push_back(&c);
            }
            s->OnSelect();
            ASSERT_TRUE(f.RunUntil([&] { return !s->isWorkDone; }, 6));
            // Lets the work pose get under way, so the picture shows the station in use.
            f.Run(0.4);
            auto* box = s->GetComponent<engine::Collider2D>();
            for (auto* c : line) {
                // A guest's figure: 0.6 wide, 1.7 tall from its feet.
                const glm::vec2 feet(c->GetObject().Position());
                bool clear = true;
                // Samples a grid within the figure, 0.05 apart across and 0.1 up. Half the width
                // is 0.3, so stopping at 0.25 leaves a narrow margin for guests that stand close
                // by.
                for (float x = -0.25f; x <= 0.25f; x += 0.05f)
                    for (float y = 0; y <= 1.7f; y += 0.1f)
                        clear = clear && !box->Contains(feet + glm::vec2(x, y));
                EXPECT_TRUE(clear) << c->GetObject().name << " stands over the station";
            }
            engine::Image shot;
            ASSERT_TRUE(screen.Shoot(shot, s->GetObject().name + "_in_use.png"));
            f.EndLevel();
            // Destroyed here instead of being left to walk out, so nobody strays into the next
            // station's picture.
            for (auto* c : line)
                f.engine.Destroy(&c->GetObject());
            // The ended level gets its closing moments before StartLevel is called again for the
            // next station.
            f.Run(2.5);
        }
        f.engine.Destroy(&camera.GetObject());
        f.Step();
    }
}

} // namespace
} // namespace brellow::test
