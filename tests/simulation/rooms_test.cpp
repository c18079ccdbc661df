// The guest rooms and the housekeeping cart, built from their templates on a small floor with the level
// controller, the order schedule, the front desk, a real assistant and guests: check-in, the orders and
// their clocks, serving by phase, missed orders, the dirty room and its cleaning, the highlight and the
// tap rules, and a level ended in the middle of a stay.
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_renderer.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/world_text.h"
#include "foundation/anim/animation_controllers.h"
#include "offscreen.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/orders/order_factory.h"
#include "simulation/register.h"
#include "simulation/rooms/clean_room.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/rooms/room_tint.h"
#include "staff_support.h"
#include "templates.h"

#include <fmt/format.h>

#include <cstdlib>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

// Level 1 tests use kRoom3 whenever they need a room that is still locked, while kRoom1 and kRoom2
// serve as open ones.
constexpr int kRoom1 = 1010, kRoom2 = 1020, kRoom3 = 1030; // room 3 opens in level 3
constexpr int kCart = 1700, kTowels = 1710, kCoffee = 1100, kCroissant = 1110;
constexpr int kTipJar = 2001999, kTipJarLevel = 3;  // Paris pays 5 coins in green, 2 in yellow there
// The phases run one after the other: green up to 12 s, yellow up to 12 + 7 = 19 s, red up to 19 +
// 4 = 23 s. The tests below add these to find when a face changes or an order is missed.
constexpr float kGreen = 12, kYellow = 7, kRed = 4; // a level 1 room's order patience
// Indexed by cart level minus one, so level 1 reads 4 s and level 2 reads 2.7 s.
constexpr float kCartSeconds[] = {4, 2.7f};         // cleaning at cart levels 1 and 2

// The floor's links, with the front desk answering what a guest asks of it.
class DeskLinks : public TestLinks {
public:
    // Looked up anew on each call because these links are connected in RoomFloor's constructor
    // before the CustomerFactory is added. Until then the methods below find no desk and fall back
    // to doing nothing, nullptr or -1.
    static CustomerFactory* Desk() { return CustomerFactory::Instance(); }
    // The queue command passes a plain object, so the guest is found through its
    // CustomerController. An object without one is ignored, as is a call made before the desk
    // exists.
    void AddCustomerToQueue(engine::Object& c) override {
        if (auto* guest = c.GetComponent<CustomerController>(); guest && Desk())
            Desk()->AddCustomerToQueue(*guest);
    }
    void AddCustomerToWaiting(CustomerController& c) override {
        if (Desk())
            Desk()->AddCustomerToWaiting(c);
    }
    void DisposeCustomer(CustomerController& c) override {
        if (Desk())
            Desk()->DisposeCustomer(c);
    }
    std::shared_ptr<MoveCommand> GetMoveOutCommand() override {
        return Desk() ? Desk()->GetMoveOutCommand() : nullptr;
    }
    int GetQueueIndex(const CustomerController& c) override { return Desk() ? Desk()->GetQueueIndex(c) : -1; }
};

// Hears the bus: every kind, and the mission progress as [kind, amount].
struct Heard : engine::Component, IMessageHandle {
    COMPONENT(Heard, engine::Component)
public:
    std::vector<KMT> kinds;
    std::vector<std::pair<int, int>> missions;
    std::vector<std::vector<int>> orders; // OnCustomerOrder's item lists
    // Subscribes by counting through the enum's values from 0 to OnReceiveHappy. A kind with a
    // value beyond that one would not be heard, so the upper bound here and in OnDisable has to
    // follow the enum, and both loops must cover the same range.
    void OnEnable() override {
        for (int k = 0; k <= static_cast<int>(KMT::OnReceiveHappy); ++k)
            MessageManager::Instance()->AddSubcriber(static_cast<KMT>(k), this);
    }
    void OnDisable() override {
        for (int k = 0; k <= static_cast<int>(KMT::OnReceiveHappy); ++k)
            MessageManager::Instance()->RemoveSubcriber(static_cast<KMT>(k), this);
    }
    // Every message is kept by kind, in order of arrival. Mission progress must carry two ints and
    // an order a list of ints as its first argument, since the values are dereferenced without a
    // check.
    void Handle(const Message& m) override {
        kinds.push_back(m.type);
        if (m.type == KMT::OnProgressingMission)
            missions.emplace_back(*m.Get<int>(0), *m.Get<int>(1));
        if (m.type == KMT::OnCustomerOrder)
            orders.push_back(*m.Get<std::vector<int>>(0));
    }
    int Count(KMT kind) const { return static_cast<int>(std::count(kinds.begin(), kinds.end(), kind)); }
    // Looks at the kind alone, whatever the amount, and through everything heard since the floor
    // was built. A test that needs to know about one moment has to take a count before it, as the
    // OnCompleteOrder checks do.
    bool HasMission(int kind) const {
        return std::any_of(missions.begin(), missions.end(), [&](auto& m) { return m.first == kind; });
    }
};

// With the room, cart, clock, staff, effect, item and guest templates.
struct RoomFloor : FloorAssets, Floor {
    DeskLinks desk;
    // The fixture's own copy of the level. Both the LevelDataController and the GameController
    // keep a pointer to it, so it must stay in place while they are in use. UseLevel therefore
    // assigns into it and does not make a new one.
    LevelData level;
    GameController* game = nullptr;
    CustomerFactory* front = nullptr;
    AssistantCharacter* a = nullptr;
    Heard* heard = nullptr;
    std::vector<std::string> sounds;
    // Counts the people made so far, companions included, so that each takes the next look.
    int made = 0;

    RoomFloor() : FloorAssets({"floor", "staff", "fx", "items", "rooms", "guests"}) {
        ConnectFloorLinks(&desk);
        // Held asks the base floor's links for a food's id while some tests ask the desk links, so
        // both are given the same pool.
        desk.pool = links.pool;
        // The name needs its namespace here: inside this struct a bare Floor means the base class,
        // not the function that gives the floor's services. The callback captures this fixture, so
        // it may only be called while the fixture lives.
        brellow::Floor().playSfx = [this](const std::string& clip) { sounds.push_back(clip); };
        EXPECT_TRUE(library->Install(engine));
        engine.Instantiate(*library->FindTemplate("paris_items"), floor->CreateRoot("ItemsHolder"));
        // The level is chosen before the GameController exists, so this first call sets only the
        // LevelDataController's pointer. Later calls from the tests find game set and update both.
        UseLevel(1);
        // With this jar the tips differ by phase, 5 coins in green against 2 in yellow, so a
        // service paid by the wrong phase shows up in the coin checks.
        DataController::Required().SetItemLevel(kTipJar, kTipJarLevel);
        heard = floor->CreateRoot("Heard")->AddComponent<Heard>();
        auto* controllers = floor->CreateRoot("Game");
        controllers->AddComponent<OrderFactory>();
        game = controllers->AddComponent<GameController>();
        a = &MakeAssistant({0, -1.5f});
        auto* d = floor->CreateRoot("Desk");
        // Each point is a child of the Desk object, which itself is left where it was created. The
        // check-in side lies on the left and the check-out side on the right, so guests cross the
        // floor from the spawn at x = -9 towards the exit at x = 9.
        auto point = [&](const char* name, glm::vec2 p) {
            auto* o = d->AddChild(name);
            o->transform.localPosition = {p.x, p.y, 0};
            return engine::Ref<engine::Object>(o);
        };
        front = d->AddComponent<CustomerFactory>();
        front->receiptTableId = 1800;
        front->spawnPos = point("Spawn", {-9, -4});
        front->disposePos = point("Exit", {9, -4.5f});
        front->targetPos = point("CheckIn", {-2, -3.5f});
        front->targetOutPos = point("CheckOut", {2, -3.5f});
        front->clerkPos = point("Clerk", {0, -2.6f});
    }
    // A destructor's body runs before members and bases are destroyed, so the floor is cleared
    // while the desk links, the level and the sound list are all still there.
    ~RoomFloor() { ClearFloor(); }

    // Paris level `id`: nothing to reach, no conditions, an hour to play; its own guests never come
    // (the tests bring theirs), and the orders given.
    void UseLevel(int id, std::vector<OrderData> orders = {OrderData{{kCoffee}}}, float interval = 1.5f) {
        auto& levels = *LevelDataController::Instance();
        // Copied by value, so the changes below stay in this fixture and the controller's own
        // table keeps its data for the next test.
        level = *levels.GetLevelData(1, id);
        level.objective = 0;
        level.limitTime = 3600;
        level.conditions = {};
        // A million seconds of delay lies far beyond the 3600 s the level lasts, so the level's
        // own guests cannot mix with the ones a test brings.
        for (auto& c : level.customers)
            c.appearDelay = 1e6f;
        level.orders = std::move(orders);
        level.orderInterval = interval;
        levels.currentLevel = &level;
        // Null during the constructor's call; afterwards the game must be pointed at the same
        // level as the LevelDataController.
        if (game)
            game->currentLevel = &level;
    }
    void StartLevel() { BeginPlay(*game, level); }
    // Time runs out: the level ends (won: nothing was asked).
    void EndLevel() { RunOutOfTime(*game); }

    // A room from its template at `at`, with the assistant; the desk counts it among its rooms.
    RestRoom& MakeRoom(const char* kind = "guest_room", int id = kRoom1, glm::vec2 at = {3, 1}) {
        auto* o = engine.Instantiate(*library->FindTemplate(kind),
                                     floor->CreateRoot(std::string("Room") + std::to_string(id)));
        o->transform.localPosition = {at.x, at.y, 0};
        auto* room = o->GetComponent<RestRoom>();
        // The id, the place and the assistant are set before InitMachine, and the desk's
        // ResetFactory comes last so that it finds a room already set up. The id overrides the
        // template's, which lets one template stand for several rooms.
        room->id = id;
        room->character = a;
        room->InitMachine();
        front->ResetFactory();
        return *room;
    }
    CleanRoom& MakeCart(glm::vec2 at = {-4, 0}) {
        auto* o =
            engine.Instantiate(*library->FindTemplate("housekeeping_cart"), floor->CreateRoot("CartHolder"));
        o->transform.localPosition = {at.x, at.y, 0};
        auto* cart = o->GetComponent<CleanRoom>();
        // The cart keeps the id its template carries, kCart, so only the assistant is given here
        // before it is initialised.
        cart->character = a;
        cart->InitMachine();
        return *cart;
    }

    // A guest of the next look (with a companion for a pair) from its template, walking to the
    // check-in line.
    CustomerController& MakeGuest(CustomerData data) {
        // The guest's data is filled in during setup, before the figure is switched on. For a
        // pair, Person runs a second time and the new figure is tied to the guest already made, so
        // a pair uses up two looks.
        auto& c = Person([&](CustomerController& g) { g.customerData = data; });
        if (data.follow == 1)
            Person([&](CustomerController& g) {
                c.AssignFollower(*g.GetObject().AddComponent<FollowerController>());
            });
        // The state is set before the desk takes the guest over, so that TakeCustomer receives one
        // already on its way to check-in.
        c.state = CustomerState::PreCheckIn;
        front->TakeCustomer(c);
        return c;
    }
    CustomerController& Person(const std::function<void(CustomerController&)>& setup) {
        // The remainder is taken before the 1 is added, so the numbers run from 01 to 20 and then
        // repeat: made = 0 gives guest_01, 19 gives guest_20 and 20 gives guest_01 again.
        const std::string look = fmt::format("guest_{:02}", 1 + made++ % 20);
        CustomerController* guest = nullptr;
        engine::Object* o = engine.Instantiate(*library->FindTemplate(look), floor->CreateRoot("GuestHolder"),
                                               [&](engine::Object& copy) {
                                                   // Moved out of its holder first, so the position
                                                   // that follows is one on the floor itself. It lies
                                                   // four units left of the check-in point and at the
                                                   // same height, which gives the guest a short
                                                   // straight walk to the line.
                                                   copy.SetParent(nullptr);
                                                   copy.SetPosition({-6, -3.5f, 0});
                                                   guest = copy.GetComponent<CustomerController>();
                                                   setup(*guest);
                                               });
        EXPECT_NE(o, nullptr) << look;
        // Switched on only after the setup callback has run, so the guest starts with its data, or
        // the companion with its guest, already in place.
        o->SetActive(true);
        return *guest;
    }
    static CustomerData Stay(int roomId, int orders, int follow = 0) {
        CustomerData d;
        d.roomId = roomId;
        d.totalOrder = orders;
        d.follow = follow;
        return d;
    }

    // Counts simulated seconds, not real ones. The condition is asked before each frame and once
    // more after the last, so one that already holds costs no frame, and the caller continues on
    // the very frame in which it first became true. The timing checks rely on that.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        for (double t = 0; t < seconds; t += step) {
            if (done())
                return true;
            Step();
        }
        return done();
    }
    // The guest waits at the desk: in the check-in line unless another is given.
    bool Waiting(CustomerController& c,
                 const std::vector<engine::Ref<CustomerController>>* line = nullptr) const {
        if (!line)
            line = &front->waitingCustomers;
        return std::any_of(line->begin(), line->end(), [&](auto& r) { return r.Get() == &c; });
    }
    // The guest waits at the head of the check-in line, the line is tapped, then the room.
    void CheckIn(CustomerController& c, RestRoom& room) {
        // A failed ASSERT leaves only this helper, not the test that called it. The two taps below
        // must keep their order: the tap on the line chooses the guest, and a tap on a free room
        // with no guest chosen does nothing.
        ASSERT_TRUE(RunUntil([&] { return Waiting(c); })) << "the guest reaches the line";
        front->OnSelectCheckInLine();
        room.OnSelectRoom();
    }
    // The guest sits down in the room and its orders begin.
    void Seat(CustomerController& c, RestRoom& room) {
        CheckIn(c, room);
        // Both conditions are needed, as a room can have its guest before that guest sits. The
        // guest stands up again when it calls for its order, so isSitting is a passing state that
        // has to be caught frame by frame. On return the clock reads the moment of sitting down.
        ASSERT_TRUE(RunUntil([&] { return room.CurrentGuest() == &c && c.isSitting; })) << "it sits down";
    }
    // Runs until the room's guest waits for its next order (not the one that has just ended); returns it.
    int NextOrder(RestRoom& room, double seconds = 30) {
        // currentActiveOrder is negative between orders and holds the item's id during one.
        // Waiting for the gap first keeps a call made right after a miss from returning the order
        // that is just ending. Each of the two waits has the full time limit to itself.
        EXPECT_TRUE(RunUntil([&] { return room.currentActiveOrder < 0; }, seconds));
        EXPECT_TRUE(RunUntil([&] { return room.currentActiveOrder > 0; }, seconds)) << "an order comes";
        return room.currentActiveOrder;
    }
    // Hands are numbered 0 and 1; an empty one gives 0, which is none of the item ids used here.
    int Held(int hand) {
        auto* item = a->HandItem(hand);
        return item ? links.FoodId(*item) : 0;
    }
    int Queued() const {
        int n = 0;
        a->ForEachQueued([&](Command&) { ++n; });
        return n;
    }
    // The assistant's last feedback bubble shows `name` under it (an item's picture: "Product<id>").
    bool Showing(const std::string& name) const {
        // Pictures already queued for removal or switched off are passed over, so what an earlier
        // bubble left behind does not count as showing. Only direct children of the assistant are
        // searched.
        for (auto& c : a->GetObject().children())
            if (c->name == name && !c->destroyQueued() && c->activeSelf())
                return true;
        return false;
    }
    int Roots(const std::string& name) const {
        int n = 0;
        for (auto& r : floor->roots())
            n += r->name == name && !r->destroyQueued();
        return n;
    }
    std::vector<int> Faces(const engine::Object* clock) const {
        std::vector<int> out;
        // Runs of the same face are folded into one: 0, 0, 1, 1, 2 becomes 0, 1, 2, while a return
        // to an earlier face is kept. The record goes on growing, so a test clears desk.faces
        // before it looks at a single order.
        for (auto& f : desk.faces)
            if (f.clock == clock && (out.empty() || out.back() != f.face))
                out.push_back(f.face);
        return out;
    }
    bool Hidden(const engine::Object* clock) const {
        // True once the clock has been hidden at any time since the floor was made, even if it has
        // been shown again since.
        return std::find(desk.hidden.begin(), desk.hidden.end(), clock) != desk.hidden.end();
    }
};

float Yaw(const engine::Object* figure) {
    // A missing figure gives -1, so a comparison with an expected yaw of 0 fails instead of
    // reading through a null pointer.
    return figure ? figure->transform.localYaw : -1;
}

// --- check-in

TEST(RoomCheckIn, ASingleGuestTakesAnyFreeRoomAPairOnlyADoubleOne) {
    struct Case {
        int follow;
        const char* room;
        int asked; // the room the guest asked for
        bool taken;
    } cases[] = {{0, "guest_room", kRoom1, true},
                 {0, "guest_room_double", kRoom2, true},
                 {1, "guest_room", kRoom1, false},
                 {1, "guest_room_double", kRoom1, true}};
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.room) + (k.follow ? " pair" : " single"));
        RoomFloor f;
        // Each case builds its room under the default id kRoom1, the double one too. So the second
        // case, which asks for kRoom2, is the one where a guest takes a room it did not ask for,
        // and the fourth is a pair getting the room it wanted.
        auto& room = f.MakeRoom(k.room);
        f.StartLevel();
        auto& guest = f.MakeGuest(RoomFloor::Stay(k.asked, 1, k.follow));
        f.CheckIn(guest, room);
        // The third case: the pair asked for this very room, but it has one seat only, and size
        // decides before the wish. Nothing may change on either side, so that the player can still
        // choose another room.
        if (!k.taken) {
            EXPECT_EQ(room.state, RoomState::Idle);
            EXPECT_FALSE(room.bookedSign->activeSelf());
            EXPECT_TRUE(guest.IsWaiting()) << "it keeps waiting at the desk";
            EXPECT_EQ(f.game->servedGain, 0);
            continue;
        }
        EXPECT_EQ(room.state, RoomState::Occupied);
        EXPECT_FALSE(room.IsFree());
        EXPECT_TRUE(room.bookedSign->activeSelf()) << "booked until the guest sits";
        EXPECT_FALSE(room.fxBorder->activeSelf()) << "the highlight goes";
        EXPECT_FALSE(guest.IsWaiting()) << "its desk wait ends at the tap";
        EXPECT_EQ(f.heard->Count(KMT::OnCustomerCheckin), 1);
        // Taking any suitable room is allowed, but only the one asked for adds to servedGain and
        // to the mission: the first and fourth cases give 1, the second gives 0.
        const bool matched = k.asked == room.id;
        EXPECT_EQ(f.game->servedGain, matched ? 1 : 0);
        EXPECT_EQ(f.heard->HasMission(RestRoom::MISSION_ROOM_ASKED_FOR), matched);
        EXPECT_NE(std::find(f.sounds.begin(), f.sounds.end(), "sound/effects/room_take"), f.sounds.end());

        ASSERT_TRUE(f.RunUntil([&] { return room.CurrentGuest() == &guest && guest.isSitting; }));
        EXPECT_EQ(guest.state, CustomerState::Ordering);
        EXPECT_FALSE(room.bookedSign->activeSelf());
        EXPECT_LT(glm::distance(glm::vec2(guest.GetObject().Position()),
                                glm::vec2(room.arrayTarget[0]->Position())),
                  0.25f);
        EXPECT_FALSE(guest.navAgent->enabled()) << "a seated guest neither walks nor takes taps";
        EXPECT_FLOAT_EQ(Yaw(guest.SpineTransform()), RestRoom::GUEST_SEATED_YAW);
        if (k.follow) {
            FollowerController* companion = guest.Follower();
            ASSERT_NE(companion, nullptr);
            // The companion walks in on its own and may sit down after the guest, so it gets a
            // wait of its own.
            ASSERT_TRUE(f.RunUntil([&] { return companion->state == FollowerState::Sit; }, 10));
            EXPECT_LT(glm::distance(glm::vec2(companion->GetObject().Position()),
                                    glm::vec2(room.arrayTarget[1]->Position())),
                      0.25f);
            EXPECT_FLOAT_EQ(Yaw(companion->SpineTransform()), 0) << "the pair face each other";
            EXPECT_EQ(companion->characterAnimator->currentState(), "SitLoop");
        }
    }
}

// --- the orders

TEST(RoomOrders, OneAfterAnotherEachOnItsClockAMissIsMadAndAServiceInGreenALike) {
    RoomFloor f;
    f.UseLevel(3, {OrderData{{kCoffee}}, OrderData{{kCroissant}}}); // past the levels where none runs out
    auto& room = f.MakeRoom();
    f.StartLevel();
    auto& guest = f.MakeGuest(RoomFloor::Stay(kRoom2, 2));
    f.Seat(guest, room);
    const double sat = f.engine.time().time;

    // No level passed yet: the first order comes 0.1 s and the 1 s "Read" after sitting.
    EXPECT_EQ(f.NextOrder(room), kCoffee);
    // 0.1 s and 1 s make 1.1 s. A few frames are allowed on top because each pause can only end on
    // a frame.
    EXPECT_NEAR(f.engine.time().time - sat, RestRoom::ORDER_SHOW_DELAY + RestRoom::READ_SECONDS, 3 * f.step);
    EXPECT_EQ(guest.currentAnim, "Call");
    EXPECT_FALSE(guest.isSitting) << "it stands to call";
    ASSERT_TRUE(room.activeProp);
    EXPECT_EQ(room.activeProp->parent(), &room.GetObject());
    EXPECT_EQ(f.desk.FoodId(*room.activeProp), kCoffee);
    // The order's picture shares the clock's place but has a z lower by PROP_DEPTH, so the two do
    // not lie at the same depth.
    EXPECT_EQ(room.activeProp->Position(), room.clock->Position() - glm::vec3(0, 0, RestRoom::PROP_DEPTH));
    EXPECT_EQ(room.waitTimes, (std::array<float, 3>{kGreen, kYellow, kRed}));
    f.Run(RestRoom::ORDER_MESSAGE_DELAY + 2 * f.step);
    EXPECT_EQ(f.heard->orders, (std::vector<std::vector<int>>{{kCoffee}}));

    // The clock goes green, yellow, red; nobody serves it: a miss, "Mad", and the guest stays.
    const double shown = f.engine.time().time;
    ASSERT_TRUE(f.RunUntil([&] { return guest.currentAnim == "Bored"; }, kGreen + kYellow + 1));
    // The red begins 12 + 7 = 19 s after the order appears, but shown was read only after the run
    // above had waited for the order message. The measured time is shorter by that wait, hence the
    // wide tolerance of 0.6 s.
    EXPECT_NEAR(f.engine.time().time - shown, kGreen + kYellow, 0.6) << "bored as the red begins";
    EXPECT_FALSE(guest.isLike);
    EXPECT_EQ(f.game->noServeCount, 0);
    ASSERT_TRUE(f.RunUntil([&] { return f.game->noServeCount == 1; }, kRed + 1));
    // The wait is counted right up to 12 + 7 + 4 = 23 s before the miss, which separates a true
    // timeout from an order ended early.
    EXPECT_NEAR(room.timeWaitEslapse, kGreen + kYellow + kRed, 2 * f.step);
    EXPECT_EQ(f.Faces(room.clock.Get()), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(guest.currentAnim, "Mad");
    EXPECT_FALSE(room.activeProp) << "the order's picture goes back";
    EXPECT_TRUE(f.Hidden(room.clock.Get()));
    EXPECT_FALSE(guest.isHappy) << "a miss spoils the stay";
    const double missed = f.engine.time().time;

    // The next order follows after 0.66 s, 3 s, 0.1 s and the 1 s "Read"; served in green.
    f.desk.faces.clear();
    EXPECT_EQ(f.NextOrder(room), kCroissant);
    // The pauses add up to 0.66 + 3 + 0.1 + 1 = 4.76 s. Four pauses in a row can each end a little
    // late, so more frames are allowed than for the first order's two.
    EXPECT_NEAR(f.engine.time().time - missed,
                RestRoom::MAD_PAUSE + RestRoom::AFTER_ORDER_PAUSE + RestRoom::ORDER_SHOW_DELAY +
                    RestRoom::READ_SECONDS,
                5 * f.step);
    const int likes = f.game->likeGain, coins = f.game->coinGain; // the desk's wait served its own
    const int completed = f.heard->Count(KMT::OnCompleteOrder);
    // The croissant is put straight into the assistant's hand, so that only the tap, the walk and
    // the service are tested and no food station is needed.
    f.a->TakeItem(*f.Food(kCroissant));
    room.OnSelectRoom();
    ASSERT_TRUE(f.RunUntil([&] { return room.ordersRecord[1]; }, 5)) << "the assistant brings it";
    EXPECT_EQ(f.game->likeGain - likes, 1);
    EXPECT_EQ(f.game->coinGain - coins, guest.GetTip(0));
    // Without this the coin check above would also pass if the tip were 0 and nothing had been
    // paid.
    EXPECT_GT(guest.GetTip(0), 0);
    // The list holds the croissant alone: the coffee that was missed is not billed.
    EXPECT_EQ(guest.completedOrderIds, std::vector<int>{kCroissant}) << "billed at check-out";
    EXPECT_EQ(f.Held(0), 0);
    EXPECT_TRUE(f.heard->HasMission(RestRoom::MISSION_FOOD));
    EXPECT_EQ(f.heard->Count(KMT::OnCompleteOrder) - completed, 1);
    f.Step(2);
    EXPECT_FALSE(room.activeProp) << "a served order ends on the next frame";
    EXPECT_EQ(f.Faces(room.clock.Get()), std::vector<int>{0});

    // Its stay over, the guest goes to check-out and leaves the room dirty.
    ASSERT_TRUE(f.RunUntil([&] { return room.state == RoomState::Dirt; }, 10));
    EXPECT_TRUE(room.trash->activeSelf());
    EXPECT_FALSE(room.CurrentGuest());
    EXPECT_EQ(guest.state, CustomerState::PreCheckOut);
    EXPECT_TRUE(guest.navAgent->enabled());
    EXPECT_EQ(f.game->noServeCount, 1);
    EXPECT_TRUE(f.RunUntil([&] { return f.Waiting(guest, &f.front->waitingOutCustomers); }))
        << "it waits in the check-out line";
}

// A level is marked as passed so that a pause before the first order would normally be due. The
// room's ShouldTimeRed flag must take that pause away and start the clock in the red, for one
// order only.
TEST(RoomOrders, AnOrderSetToStartRedDoesSoOnceWithoutThePauseBeforeIt) {
    RoomFloor f;
    f.UseLevel(3, {OrderData{{kCoffee}}}, 0);
    DataController::Required().CompleteLevel(*LevelDataController::Instance()->GetLevelData(1, 1));
    auto& room = f.MakeRoom();
    f.StartLevel();
    auto& guest = f.MakeGuest(RoomFloor::Stay(kRoom1, 2));
    // Set before the guest sits, because the first order reads it. That order clears it again,
    // which is checked once the order is there.
    room.ShouldTimeRed = true;
    f.Seat(guest, room);
    const double sat = f.engine.time().time;
    ASSERT_EQ(f.NextOrder(room), kCoffee);
    EXPECT_NEAR(f.engine.time().time - sat, RestRoom::ORDER_SHOW_DELAY + RestRoom::READ_SECONDS, 3 * f.step)
        << "no pause before the first order, though a level was passed";
    EXPECT_FALSE(room.ShouldTimeRed);
    f.Step();
    EXPECT_EQ(f.Faces(room.clock.Get()), std::vector<int>{2}) << "its clock starts red";
    const double shown = f.engine.time().time;
    ASSERT_TRUE(f.RunUntil([&] { return f.game->noServeCount == 1; }, kRed + 1));
    // Only the 4 s of red are left of the full 23, so the miss comes 4 s after the order appears.
    EXPECT_NEAR(f.engine.time().time - shown, kRed, 3 * f.step);

    f.desk.faces.clear();
    EXPECT_EQ(f.NextOrder(room), kCoffee);
    // The clock reports its first face on the frame after the order appears, so one step is needed
    // before the faces are read.
    f.Step();
    EXPECT_EQ(f.Faces(room.clock.Get()), std::vector<int>{0}) << "the next order starts green";
}

// As the guests' other waits there, an order in Paris's first two levels stays in the red a second
// short of its end: the guest waits to be served for as long as it takes, and can still be served.
TEST(RoomOrders, InTheFirstTwoLevelsOfTheFirstHotelAnOrderNeverRunsOut) {
    // Level 3 is the counter-case: the same steps there must end in a miss, which shows that the
    // run below is long enough to cause one.
    for (int id : {1, 2, 3}) {
        SCOPED_TRACE(id);
        RoomFloor f;
        f.UseLevel(id);
        auto& room = f.MakeRoom();
        f.StartLevel();
        auto& guest = f.MakeGuest(RoomFloor::Stay(kRoom1, 1));
        f.Seat(guest, room);
        ASSERT_EQ(f.NextOrder(room), kCoffee);
        // 23 s of patience and 10 more, so an order that can run out has surely done so.
        f.Run(kGreen + kYellow + kRed + 10);
        EXPECT_EQ(f.game->noServeCount, id <= 2 ? 0 : 1);
        if (id > 2)
            continue;
        EXPECT_TRUE(room.activeProp) << "the order still shows";
        // The wait is held a second short of its end, at 23 - 1 = 22 s. One frame is allowed for
        // the step that reaches that limit and a hair for rounding.
        EXPECT_LE(room.timeWaitEslapse, kGreen + kYellow + kRed - 1 + f.step + 1e-4f);
        const int completed = f.heard->Count(KMT::OnCompleteOrder);
        f.a->TakeItem(*f.Food(kCoffee));
        room.OnSelectRoom();
        ASSERT_TRUE(f.RunUntil([&] { return room.ordersRecord[0]; }, 5)) << "served at last";
        EXPECT_EQ(f.heard->Count(KMT::OnCompleteOrder) - completed, 1);
    }
}

TEST(RoomOrders, AServiceCountsByThePhaseItCameIn) {
    // The waits lie on the edges of the phases, and an edge belongs to the earlier one: exactly 12
    // s is still green with a like and the first tip, exactly 19 s is still yellow with the second
    // tip, and 19.01 s is red, with neither.
    struct Case {
        float waited;
        int likes, coinsIndex; // GetTip index, -1: none
        bool servedRed;
    } cases[] = {
        {kGreen, 1, 0, false}, {kGreen + kYellow, 0, 1, false}, {kGreen + kYellow + 0.01f, 0, -1, true}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.waited);
        RoomFloor f;
        auto& room = f.MakeRoom();
        f.StartLevel();
        auto& guest = f.MakeGuest(RoomFloor::Stay(kRoom1, 1));
        f.Seat(guest, room);
        ASSERT_EQ(f.NextOrder(room), kCoffee);
        const int servedBefore = f.game->servedGain;
        const int likes = f.game->likeGain, coins = f.game->coinGain; // the desk's wait served its own
        f.a->TakeItem(*f.Food(kCoffee));
        room.timeWaitEslapse = k.waited;
        // Work is called directly instead of through a tap, so no frame passes between setting the
        // wait and serving. A walk would add time and push the edge cases into the next phase.
        room.Work();
        EXPECT_TRUE(room.isWorkDone) << "a service takes no time";
        EXPECT_EQ(f.game->likeGain - likes, k.likes);
        EXPECT_EQ(f.game->coinGain - coins, k.coinsIndex < 0 ? 0 : guest.GetTip(k.coinsIndex));
        EXPECT_EQ(f.heard->HasMission(RestRoom::MISSION_SERVED_RED), k.servedRed);
        EXPECT_TRUE(f.heard->HasMission(RestRoom::MISSION_DRINK));
        // Serving moves the wait to its full length, which is how the order comes to an end on the
        // next frame.
        EXPECT_FLOAT_EQ(room.timeWaitEslapse, room.TotalWait());

        // Served already: another try fails with the order's picture, and changes nothing.
        f.a->TakeItem(*f.Food(kCoffee));
        // No frame has run since the service, so the order is still the current one, and only its
        // record as served can turn this second attempt away.
        room.Work();
        f.Step();
        EXPECT_FALSE(room.isWorkDone);
        EXPECT_TRUE(f.Showing("Product" + std::to_string(kCoffee)));
        f.Run(RestRoom::SERVE_FAIL_HOLD + 2 * f.step);
        EXPECT_TRUE(room.isWorkDone);
        // The second coffee stays in the hand: a failed service must not use up the item.
        EXPECT_EQ(f.Held(0), kCoffee);
        EXPECT_EQ(f.game->likeGain - likes, k.likes);
        // The starting value was read before the first service, so this also shows that serving an
        // order does not add to servedGain; a matching check-in does.
        EXPECT_EQ(f.game->servedGain, servedBefore);
        EXPECT_EQ(guest.completedOrderIds, std::vector<int>{kCoffee});
    }
}

// --- cleaning

TEST(RoomCleaning, TheCartGivesOneTowelATapAndTheRoomCleansInTheCartsTime) {
    for (int cartLevel : {1, 2}) {
        SCOPED_TRACE(cartLevel);
        RoomFloor f;
        // The cart's level is stored before the machines are made and initialised.
        DataController::Required().SetItemLevel(kCart, cartLevel);
        auto& room = f.MakeRoom();
        auto& cart = f.MakeCart();
        f.StartLevel();
        room.MakeRoomDirty();
        EXPECT_FALSE(room.IsFree());

        // Without towels the assistant stays put and shows what it lacks; the room stays dirty.
        const glm::vec3 start = f.a->GetObject().Position();
        // The tap is accepted even without towels, but ends in a failed work: the picture of the
        // missing item, a hold, then isWorkDone.
        room.OnSelectRoom();
        f.Step(3);
        EXPECT_TRUE(f.Showing("Product" + std::to_string(kTowels)));
        EXPECT_LT(glm::distance(f.a->GetObject().Position(), start), 1e-3f);
        f.Run(RestRoom::SERVE_FAIL_HOLD + 2 * f.step);
        EXPECT_TRUE(room.isWorkDone);
        EXPECT_EQ(room.state, RoomState::Dirt);

        // Each tap on the cart puts one stack of towels into a free hand.
        cart.OnSelectRoom();
        ASSERT_TRUE(f.RunUntil([&] { return f.Held(0) == kTowels; }, 10));
        EXPECT_EQ(f.Held(1), 0);
        EXPECT_LT(glm::distance(glm::vec2(f.a->GetObject().Position()), glm::vec2(cart.target->Position())),
                  0.3f);

        room.OnSelectRoom();
        // timeRemain rises above 0 only when the work itself starts, so this skips the walk and
        // began marks the start of the cleaning.
        ASSERT_TRUE(f.RunUntil([&] { return room.timeRemain > 0; }, 10)) << "it walks to the room and cleans";
        const double began = f.engine.time().time;
        // The work is the room's, but its length comes from the cart's level, as the two passes of
        // the loop show.
        EXPECT_FLOAT_EQ(room.workDuration, kCartSeconds[cartLevel - 1]);
        EXPECT_EQ(f.a->currentAnim, "Work");
        EXPECT_FALSE(f.a->HaveItem(kTowels)) << "the towels go into the room";
        ASSERT_TRUE(room.activeEffect);
        EXPECT_EQ(room.activeEffect->name, "Clean");
        f.Run(1);
        EXPECT_EQ(f.Faces(room.workClock.Get()), std::vector<int>{1});
        ASSERT_TRUE(f.RunUntil([&] { return room.state == RoomState::Idle; }, 10));
        EXPECT_NEAR(f.engine.time().time - began, kCartSeconds[cartLevel - 1], 3 * f.step);
        EXPECT_FALSE(room.trash->activeSelf());
        EXPECT_TRUE(room.IsFree());
        EXPECT_FALSE(room.activeEffect);
        // The tidy effect stands among the floor's roots and not under the room, so it is counted
        // there and must go by itself after TIDY_SECONDS.
        EXPECT_EQ(f.Roots("Tidy"), 1);
        f.Run(RestRoom::TIDY_SECONDS + 2 * f.step);
        EXPECT_EQ(f.Roots("Tidy"), 0);
        EXPECT_EQ(f.Roots("Clean"), 0);
    }
}

// Three rules on one floor, each step using what the one before left behind: the towels that fill
// the second hand are later used for the cleaning that the buff cuts short, and that cleaning's
// tidy effect is the one counted before the magic hat is tried.
TEST(RoomCleaning, FullHandsGetNoTowelTheBuffCleansAtOnceAndTheMagicHatCleansADirtyRoomOnly) {
    RoomFloor f;
    auto& room = f.MakeRoom();
    auto& cart = f.MakeCart();
    f.StartLevel();

    // A paused level still hands towels out (the cart ignores the pause); full hands get none.
    f.Send(KMT::OnGamePause);
    // The coffee takes hand 0, so the towels go into hand 1 and the next tap on the cart meets two
    // full hands.
    f.a->TakeItem(*f.Food(kCoffee));
    cart.OnSelectRoom();
    ASSERT_TRUE(f.RunUntil([&] { return f.Held(1) == kTowels; }, 10));
    cart.OnSelectRoom();
    f.Step(3);
    EXPECT_TRUE(f.a->bubble->activeSelf());
    EXPECT_TRUE(f.Showing("FullHand"));
    // The two runs stop 0.1 s before and just after the end of the hold, which pins its length
    // from both sides.
    f.Run(PatternMachine::FAIL_HOLD - 0.1);
    EXPECT_FALSE(cart.isWorkDone) << "it stands for 1 s";
    f.Run(0.2);
    EXPECT_TRUE(cart.isWorkDone);
    EXPECT_EQ(f.Held(0), kCoffee);
    EXPECT_EQ(f.Held(1), kTowels);
    f.Send(KMT::OnGamePlay);

    // The energy buff ends a cleaning on its next frame.
    room.MakeRoomDirty();
    room.OnSelectRoom();
    ASSERT_TRUE(f.RunUntil([&] { return room.timeRemain > 0; }, 10));
    f.desk.energyBuff = 0;
    f.Send(KMT::OnActivateEnergyBuff, {std::any(1)});
    f.Step(2);
    EXPECT_EQ(room.state, RoomState::Idle);

    // The magic hat: a dirty room is clean at once; a clean one stays as it is.
    room.CompleteWork();
    // CompleteWork on a room that is not dirty must leave no trace. The one effect still standing
    // comes from the cleaning above, as only two frames have passed since.
    EXPECT_EQ(f.Roots("Tidy"), 1) << "only the cleaning's own";
    room.MakeRoomDirty();
    room.CompleteWork();
    EXPECT_EQ(room.state, RoomState::Idle);
    EXPECT_FALSE(room.trash->activeSelf());
    // No time has passed since the count above, so the earlier effect is still there and the hat's
    // own makes two.
    EXPECT_EQ(f.Roots("Tidy"), 2);
}

// CompleteWork frees the room while the assistant's cleaning is still going on. The guest who
// moves in before it ends must not lose the room when that late work finishes, so its end may only
// free a room that is still dirty.
TEST(RoomCleaning, ACleaningThatTheMagicHatCutShortLeavesAGuestWhoTookTheRoomSinceInIt) {
    RoomFloor f;
    auto& room = f.MakeRoom();
    f.StartLevel();
    auto& guest = f.MakeGuest(RoomFloor::Stay(kRoom1, 1));
    ASSERT_TRUE(f.RunUntil([&] { return f.Waiting(guest); }));

    room.MakeRoomDirty();
    f.a->TakeItem(*f.Food(kTowels));
    room.OnSelectRoom();
    ASSERT_TRUE(f.RunUntil([&] { return room.timeRemain > 0; }, 10)) << "the cleaning runs";
    room.CompleteWork();
    ASSERT_EQ(room.state, RoomState::Idle);
    f.front->OnSelectCheckInLine();
    room.OnSelectRoom();
    ASSERT_EQ(room.state, RoomState::Occupied);

    // The assistant's work is left to run to its end, and only then is the state read: this is the
    // moment at which the old cleaning could have set the room back to Idle.
    ASSERT_TRUE(f.RunUntil([&] { return room.isWorkDone; }, 10)) << "the cleaning ends";
    EXPECT_EQ(room.state, RoomState::Occupied) << "the room is still the guest's";
    EXPECT_FALSE(room.IsFree()) << "no second guest can be given it";
}

// --- the highlight and the taps

TEST(RoomHighlight, AFreeRoomShowsItsArrowAndFreeColourAnyOtherItsBusyColour) {
    RoomFloor f;
    auto& room = f.MakeRoom();
    auto& locked = f.MakeRoom("guest_room", kRoom3, {-3, 1});
    f.StartLevel();
    auto tint = [&] { return room.fxBorder->GetComponentInChildren<engine::SpriteRenderer>(true)->color; };

    struct Case {
        RoomState state;
        bool arrow;
        engine::Color colour;
    } cases[] = {{RoomState::Idle, true, room.idleColor},
                 {RoomState::Occupied, false, room.busyColor},
                 {RoomState::Dirt, false, room.busyColor}};
    for (auto& k : cases) {
        SCOPED_TRACE(static_cast<int>(k.state));
        // Written directly, without a guest or a cleaning, so that the highlight's choice is
        // tested by state alone.
        room.state = k.state;
        room.ShowFocusEffect(true);
        EXPECT_TRUE(room.fxBorder->activeSelf());
        EXPECT_EQ(room.arrowEffect->activeSelf(), k.arrow);
        EXPECT_EQ(tint(), k.colour);
        room.ShowFocusEffect(false);
        EXPECT_FALSE(room.fxBorder->activeSelf());
        EXPECT_FALSE(room.arrowEffect->activeSelf());
    }
    // The loop leaves the room dirty, and the desk's highlight and the check-in below need it
    // free.
    room.state = RoomState::Idle;
    // If both colours were the same, the colour checks in the loop would prove nothing.
    EXPECT_NE(room.idleColor, room.busyColor);

    // The desk's check-in tap highlights the open rooms for 2 s; a room not open yet takes no part.
    EXPECT_FALSE(locked.isMachineUnlocked);
    EXPECT_TRUE(locked.GetObject().children()[0]->activeSelf()) << "its locked look";
    EXPECT_FALSE(locked.IsFree());
    auto& guest = f.MakeGuest(RoomFloor::Stay(kRoom1, 1));
    ASSERT_TRUE(f.RunUntil([&] { return f.Waiting(guest); }));
    f.front->OnSelectCheckInLine();
    EXPECT_TRUE(room.fxBorder->activeSelf());
    EXPECT_TRUE(room.arrowEffect->activeSelf());
    EXPECT_FALSE(locked.fxBorder->activeSelf());
    locked.OnSelectRoom();
    EXPECT_EQ(locked.state, RoomState::Idle) << "a locked room takes nobody";
    f.Run(CustomerFactory::ROOM_FOCUS_SECONDS + 0.1);
    EXPECT_FALSE(room.fxBorder->activeSelf());

    // Too late: the room stays free, and says so: the clerk's "no", and the waiting guest hops.
    f.front->clerkCharacter = f.a;
    // The assistant stands in as the clerk, so the refusal plays its errorHandClip. The list is
    // emptied first so that it holds the refusals and nothing from the earlier steps.
    f.sounds.clear();
    engine::Object& figure = *guest.SpineTransform();
    const glm::vec3 scale = figure.transform.localScale;
    room.OnSelectRoom();
    EXPECT_EQ(room.state, RoomState::Idle);
    EXPECT_EQ(f.sounds, std::vector<std::string>{f.a->errorHandClip});
    EXPECT_FALSE(f.a->errorHandClip.empty());
    // Half a hop is about its highest point, where the figure must be more than 5% taller than
    // before.
    f.Run(CustomerController::NUDGE_SECONDS / 2);
    EXPECT_GT(figure.transform.localScale.y, scale.y * 1.05f);
    room.OnSelectRoom(); // a second tap mid-hop: one more "no", the hop is not stacked
    f.Run(2 * CustomerController::NUDGE_SECONDS + 0.1);
    // Compared exactly, because a second hop that started from the stretched size would leave the
    // guest a little larger after each tap.
    EXPECT_EQ(figure.transform.localScale, scale) << "it lands on its own size";
    EXPECT_EQ(f.sounds.size(), 2u);
    EXPECT_TRUE(guest.IsWaiting()) << "still at the desk, for the player to choose";

    // Chosen again, the same room takes it.
    f.front->OnSelectCheckInLine();
    room.OnSelectRoom();
    EXPECT_EQ(room.state, RoomState::Occupied);
}

// Each case sets up one reason for refusal on a fresh floor after the level has started. Every one
// is judged in the same way: no command joins the ring, the state stays as the case left it, and
// no booked sign appears.
TEST(RoomTaps, ATapThatBreaksARuleDoesNothing) {
    struct Case {
        const char* rule;
        std::function<void(RoomFloor&, RestRoom&)> set;
    } cases[] = {
        {"the level is paused",
         [](RoomFloor& f, RestRoom& r) {
             r.MakeRoomDirty();
             // The towels are in hand and the room is dirty, so the pause is the only thing left
             // to stop the tap.
             f.a->TakeItem(*f.Food(kTowels));
             f.Send(KMT::OnGamePause);
         }},
        {"a free room, no guest chosen at the desk", [](RoomFloor&, RestRoom&) {}},
        {"an occupied room waiting for no order",
         [](RoomFloor& f, RestRoom& r) {
             // Set by hand, so the room counts as occupied but has no order running. The coffee in
             // hand rules out a missing item as the reason.
             r.state = RoomState::Occupied;
             f.a->TakeItem(*f.Food(kCoffee));
         }},
        {"the assistant's ring has room for one command",
         [](RoomFloor& f, RestRoom& r) {
             r.MakeRoomDirty();
             // Three commands leave one of the ring's four slots free, and a task needs two, one
             // for the walk and one for the work. No frame runs before the tap, so the loop cannot
             // free another slot.
             f.a->AddCommand(std::make_shared<NullCommand>());
             f.a->AddCommand(std::make_shared<NullCommand>());
             f.a->AddCommand(std::make_shared<NullCommand>());
         }},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.rule);
        RoomFloor f;
        auto& room = f.MakeRoom();
        f.StartLevel();
        k.set(f, room);
        const RoomState before = room.state;
        const int queued = f.Queued();
        room.OnSelectRoom();
        EXPECT_EQ(f.Queued(), queued);
        EXPECT_EQ(room.state, before);
        EXPECT_FALSE(room.bookedSign->activeSelf());
    }
}

// --- the end of a level

TEST(RoomLevelEnd, AStayCutShortCountsNothingAndTheNextLevelFindsTheRoomCleanAndFree) {
    RoomFloor f;
    auto& room = f.MakeRoom();
    auto& other = f.MakeRoom("guest_room", kRoom2, {-3, 1});
    f.StartLevel();
    auto& seated = f.MakeGuest(RoomFloor::Stay(kRoom1, 2));
    f.Seat(seated, room);
    ASSERT_EQ(f.NextOrder(room), kCoffee);
    // 12 + 7 + 1 = 20 s, one second into the red. In level 1 an order does not run out, so it is
    // still open after the second guest has walked to the desk.
    f.Run(kGreen + kYellow + 1); // in the red
    auto& walking = f.MakeGuest(RoomFloor::Stay(kRoom2, 1));
    // The level thus ends with one guest seated and waiting for an order and another booked but
    // still walking, so both halves of a stay are cut short.
    f.CheckIn(walking, other);
    ASSERT_TRUE(other.bookedSign->activeSelf()) << "the second guest is on its way";

    f.EndLevel();
    EXPECT_FALSE(room.activeProp) << "the order's picture goes back at once";
    EXPECT_TRUE(f.Hidden(room.clock.Get()));
    // Read after the end of the level, so whatever the ending itself adds is not mistaken for
    // something the old stay did later.
    const int likes = f.game->likeGain, coins = f.game->coinGain;
    const size_t faces = f.desk.faces.size();
    // 4 + 3 + 2 = 9 s, longer than the red and the pause before another order together. A stay
    // still running would have changed the clock or shown a new order by then.
    f.Run(kRed + RestRoom::AFTER_ORDER_PAUSE + 2);
    EXPECT_EQ(f.desk.faces.size(), faces) << "the stay stopped with the level: no clock goes on";
    EXPECT_FALSE(room.activeProp) << "and no order follows";
    EXPECT_EQ(f.game->noServeCount, 0) << "the order that ran out after the end counts for nothing";
    EXPECT_EQ(f.game->likeGain, likes);
    EXPECT_EQ(f.game->coinGain, coins);

    // The next level in the same scene: both rooms clean, free and knowing no guest.
    f.StartLevel();
    for (RestRoom* r : {&room, &other}) {
        SCOPED_TRACE(r->id);
        EXPECT_EQ(r->state, RoomState::Idle);
        EXPECT_TRUE(r->IsFree());
        EXPECT_FALSE(r->CurrentGuest());
        EXPECT_FALSE(r->currentCustomer);
        EXPECT_EQ(r->currentActiveOrder, -1);
        EXPECT_FLOAT_EQ(r->timeWaitEslapse, 0);
        EXPECT_FALSE(r->activeProp);
        EXPECT_FALSE(r->trash->activeSelf());
        EXPECT_FALSE(r->bookedSign->activeSelf());
        EXPECT_FALSE(r->fxBorder->activeSelf());
    }
    // A tap on the room finds nothing left of the old order.
    f.a->TakeItem(*f.Food(kCoffee));
    room.OnSelectRoom();
    // With coffee in hand, a leftover coffee order would have brought a walk and a work into the
    // ring.
    EXPECT_EQ(f.Queued(), 0);

    // A new guest takes the room and orders anew; the old stay adds nothing to the new level.
    auto& next = f.MakeGuest(RoomFloor::Stay(kRoom1, 1));
    f.Seat(next, room);
    EXPECT_EQ(f.NextOrder(room), kCoffee);
    // Exactly one: the new guest took the room it asked for, and the matching check-ins of the
    // level before are not carried over.
    EXPECT_EQ(f.game->servedGain, 1);
    EXPECT_EQ(f.game->noServeCount, 0);
}

// --- the templates

TEST(RoomTemplates, EachRoomCarriesItsLooksPerLevelItsSeatsAndItsTapTarget) {
    RoomFloor f;
    // Stored before the rooms are made. Level 2 must show the second of the three looks, as the
    // list is indexed by level minus one.
    DataController::Required().SetItemLevel(kRoom1, 2);
    struct Case {
        const char* name;
        size_t seats;
        bool isDouble;
    } cases[] = {{"guest_room", 1, false}, {"guest_room_double", 2, true}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto& room = f.MakeRoom(k.name);
        engine::Object& o = room.GetObject();
        // The order of the children matters: other checks take the locked look as child 0 and the
        // open one as child 1.
        EXPECT_EQ(o.children()[0]->name, "Locked");
        EXPECT_EQ(o.children()[1]->name, "Open");
        EXPECT_TRUE(o.children()[1]->activeSelf()) << "room 1 is open in level 1";
        ASSERT_EQ(room.levelLooks.size(), 3u);
        EXPECT_FALSE(room.levelLooks[0]->activeSelf());
        EXPECT_TRUE(room.levelLooks[1]->activeSelf()) << "the look of the room's level";
        EXPECT_EQ(room.isDoubleTable, k.isDouble);
        EXPECT_EQ(room.arrayTarget.size(), k.seats);
        EXPECT_EQ(room.cleanRoomId, kCart);
        EXPECT_EQ(room.cleanItemId, kTowels);
        // These references are set in the template and not in code, so one lost there is caught
        // here and not in the middle of a stay.
        EXPECT_TRUE(room.clock && room.workClockNormal && room.workClockBoost && room.indexTag &&
                    room.target && room.arrowEffect && room.trash && room.cleanEffectPrefab &&
                    room.tidyEffectPrefab && room.upgradeEffectPrefab && room.bookedSign && room.fxBorder);
        engine::Object* tap = o.Child("RoomTap");
        ASSERT_NE(tap, nullptr);
        EXPECT_NE(tap->GetComponent<engine::Collider2D>(), nullptr);
        auto* tint = o.GetComponent<RoomTint>();
        ASSERT_NE(tint, nullptr);
        for (auto& r : tint->renderers) {
            ASSERT_TRUE(r);
            // The tint must already have reached every renderer it lists; the object's path in the
            // message tells which one was left out.
            EXPECT_EQ(r->color, tint->color) << r->GetObject().Path();
        }
        EXPECT_FALSE(room.trash->activeSelf());
        EXPECT_FALSE(room.fxBorder->activeSelf());
        EXPECT_LT(room.target->Position().y, o.Position().y) << "the assistant stands in front";
    }
    auto& cart = f.MakeCart();
    EXPECT_EQ(cart.id, kCart);
    EXPECT_EQ(cart.itemId, kTowels);
    EXPECT_TRUE(cart.GetObject().children()[1]->activeSelf());
    EXPECT_TRUE(cart.target && cart.indexTag && cart.upgradeEffectPrefab);
    EXPECT_EQ(cart.levelLooks.size(), 3u);
}

// --- the look

// The rooms drawn from the baked art in their states: free, highlighted free, highlighted busy with a
// guest seated and its order on the clock, dirty while being cleaned, locked; a pair in a double room,
// and the housekeeping cart. Set BRELLOW_SNAPSHOT_DIR to keep the picture.
TEST(RoomArt, EachStateShowsAndTheHighlightTakesTheFreeOrBusyColour) {
    RoomFloor f;
    Offscreen screen(f.engine);
    ASSERT_TRUE(screen.ok());
    {
        screen.AddCamera(*f.floor);
        // The assistant is not part of this picture and would stand in front of the rooms.
        f.a->GetObject().SetActive(false);

        // A seated figure at a room's seat, facing as the room turns it.
        auto sit = [&](const engine::Object& seat, const char* skin, float yaw) {
            auto* o = f.floor->CreateRoot(std::string("Sitting") + skin);
            // Kept off until the skeleton has its skin and animation and the figure its yaw, then
            // switched on once with everything set.
            o->SetActive(false);
            o->SetPosition(seat.Position());
            auto* figure = o->AddChild("Figure");
            auto* skeleton = figure->AddComponent<engine::SkeletonAnimation>();
            skeleton->skeleton = "person";
            skeleton->skin = skin;
            skeleton->animation = "SitLoop";
            figure->AddComponent<engine::SkeletonRenderer>();
            figure->transform.localYaw = yaw;
            o->SetActive(true);
        };
        auto clockOf = [](RestRoom& r) { return r.clock->GetComponent<RoundClockController>(); };

        const float top = 0.9f, bottom = -4.6f;
        auto& free = f.MakeRoom("guest_room", kRoom1, {-7.2f, top});
        auto& focusedFree = f.MakeRoom("guest_room", kRoom2, {-3.6f, top});
        // Ids are used twice because only rooms 1 and 2 are open in level 1; here the id decides
        // just whether a room is open. The five upper rooms stand 3.6 apart, centred on x = 0.
        auto& busy = f.MakeRoom("guest_room", kRoom1, {0, top});
        auto& dirty = f.MakeRoom("guest_room", kRoom2, {3.6f, top});
        auto& locked = f.MakeRoom("guest_room", kRoom3, {7.2f, top});
        auto& pair = f.MakeRoom("guest_room_double", kRoom1, {-5.4f, bottom});
        auto& cart = f.MakeCart({2.2f, bottom});
        (void)free;
        (void)cart;
        // The scene's part: each room's colour and number.
        for (auto* room : {&focusedFree, &dirty}) {
            auto* tint = room->GetObject().GetComponent<RoomTint>();
            engine::Color::Parse("#f59a3c", tint->color);
            tint->Apply();
            room->GetObject()
                .Child("Open")
                ->Child("Plaque")
                ->Child("Number")
                ->GetComponent<engine::WorldText>()
                ->text = "2";
        }
        // The level starts before the states are set, because starting one makes every room free
        // again and takes down its highlight and booked sign.
        f.StartLevel();

        focusedFree.ShowFocusEffect(true);
        busy.state = RoomState::Occupied;
        busy.ShowFocusEffect(true);
        sit(*busy.arrayTarget[0], "guest_03", RestRoom::GUEST_SEATED_YAW);
        clockOf(busy)->SetFillAmount(0.4f, 1);
        // No stay is running, so the order's picture is placed by hand, at the same spot in front
        // of the clock where a real order puts it.
        if (auto* order = ProductFactory::Instance()->SpawnFoodById(kCoffee, &busy.GetObject()))
            CentrePictureOn(order->GetObject(),
                            busy.clock->Position() - glm::vec3(0, 0, RestRoom::PROP_DEPTH));
        dirty.MakeRoomDirty();
        // The dirty room is not being cleaned by anyone, so the effect and the work clock's fill
        // are put there directly.
        SpawnEffect(*dirty.cleanEffectPrefab, dirty.GetObject(),
                    dirty.GetObject().Position() + glm::vec3(0, RestRoom::EFFECT_RISE, 0));
        dirty.workClockNormal->GetComponent<RoundClockController>()->SetFillAmount(0.6f, 1);
        pair.bookedSign->SetActive(true);
        sit(*pair.arrayTarget[0], "guest_07", RestRoom::GUEST_SEATED_YAW);
        sit(*pair.arrayTarget[1], "guest_12", 0);
        EXPECT_FALSE(locked.isMachineUnlocked);

        f.Run(0.6);
        engine::Image shot;
        ASSERT_TRUE(screen.Shoot(shot, "rooms.png"));
        // The highlight's frame along a room's left edge, halfway up: green round the free room, red
        // round the busy one, and no frame round the room nobody highlighted.
        auto edge = [](const RestRoom& r) {
            const glm::vec3 p = r.GetObject().Position();
            // The centre of the picture is pixel (960, 540), a unit is 100 pixels, and y runs
            // downwards in the image. For the highlighted free room at (-3.6, 0.9) this gives x =
            // 960 - 510 = 450 and y = 540 - 240 = 300.
            return glm::vec2(960 + (p.x - 1.5f) * 100, 540 - (p.y + 1.5f) * 100);
        };
        EXPECT_EQ(Hue(shot, edge(focusedFree)), 1);
        EXPECT_EQ(Hue(shot, edge(busy)), 0);
        EXPECT_NE(Hue(shot, edge(free)), 1);
        // The floor is emptied and one more frame is run while the screen still exists. The screen
        // was declared after the fixture and is destroyed before it, so leaving this to the
        // fixture's own clearing would be too late.
        for (auto& root : f.floor->roots())
            f.engine.Destroy(root.get());
        f.engine.Frame(0.016);
    }
}

} // namespace
} // namespace brellow::test
