// The guest spawner and the front desk, built from the desk's template on a small floor with real
// guests: guests come in on their delays while the check-in line has room, pairs with a companion,
// bonus runs after a second chance; the two lines and their order; the room highlight of a check-in;
// the check-out with its payment items and its clock; the clerk's greeting; and the receipt table.
#include "engine/anim/skeleton_animation.h"
#include "engine/physics/collider.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/world_text.h"
#include "engine/ui/pointer.h"
#include "foundation/anim/animation_controllers.h"
#include "simulation/energy/energy_buff_controller.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/guests/follower_controller.h"
#include "simulation/guests/order_payment_item.h"
#include "simulation/help/pass_helper_controller.h"
#include "simulation/level/floor_services.h"
#include "simulation/level/game_controller.h"
#include "simulation/register.h"
#include "simulation/stations/virtual_machine.h"
#include "staff_support.h"
#include "templates.h"

#include <optional>

namespace brellow::test {
namespace {

using KMT = KivMessageType;

constexpr int kCoffee = 1100, kCroissant = 1110;
constexpr int kRoom1 = 1010, kRoom2 = 1020;
constexpr float kNever = 1e6f; // an appear delay that never comes in a test

// The floor's links, with the spawner's and the desk's own answers to the guests.
class DeskLinks : public TestLinks {
public:
    // The guest's calls go through the game's own links to the real desk, while everything else
    // keeps the recording answers of TestLinks.
    LevelFloorLinks level;
    void AddCustomerToQueue(engine::Object& c) override { level.AddCustomerToQueue(c); }
    void AddCustomerToWaiting(CustomerController& c) override { level.AddCustomerToWaiting(c); }
    void DisposeCustomer(CustomerController& c) override { level.DisposeCustomer(c); }
    std::shared_ptr<MoveCommand> GetMoveOutCommand() override { return level.GetMoveOutCommand(); }
    int GetQueueIndex(const CustomerController& c) override { return level.GetQueueIndex(c); }
};

// A guest room as the desk sees it.
class TestRoom : public engine::Component, public IDeskRoom {
    COMPONENT(TestRoom, engine::Component)
public:
    // The tests set the first two by hand to stage a full or a fitting room; `focus` keeps the
    // last highlight the desk asked for.
    bool free = true, isDouble = false, focus = false;
    bool IsFree() const override { return free; }
    bool IsDoubleTable() const override { return isDouble; }
    void ShowFocusEffect(bool visible) override { focus = visible; }
};

// `follow` set to 1 makes the guest one of a pair, and the delay counts from the guest before.
CustomerData Record(int roomId, float delay = 1, int follow = 0) {
    CustomerData d;
    d.appearDelay = delay;
    d.roomId = roomId;
    d.follow = follow;
    d.totalOrder = 1;
    return d;
}

// A floor with the level controller, the front desk copied from its template, three guest looks, the
// Paris items, two rooms (a single and a double) and the assistant.
struct Desk : FloorAssets, Floor {
    DeskLinks deskLinks;
    LevelData level;
    GameController* game = nullptr;
    CustomerFactory* desk = nullptr;
    VirtualMachine* table = nullptr;
    AssistantCharacter* a = nullptr;
    AssistantCharacter* clerk = nullptr;
    engine::Object* looks = nullptr;
    TestRoom* single = nullptr;
    TestRoom* pair = nullptr;
    std::vector<std::string> sounds;
    int made = 0;

    // The order matters. The library is installed before any template is looked up, the controller
    // exists before UseLevel hands it the level, and the assistant and the looks exist before the
    // desk's copy is set up with them.
    Desk() : FloorAssets({"floor", "items", "staff", "fx", "guests"}) {
        EXPECT_TRUE(library->Install(engine));
        deskLinks.pool = links.pool;
        ConnectFloorLinks(&deskLinks);
        // Sounds are written down instead of played, so a test can count how often a clip was
        // asked for.
        brellow::Floor().playSfx = [this](const std::string& clip) { sounds.push_back(clip); };
        floor->CreateRoot("Help")->AddComponent<PassHelperController>();
        engine.Instantiate(*library->FindTemplate("paris_items"), floor->CreateRoot("Items"));
        game = floor->CreateRoot("Game")->AddComponent<GameController>();
        // The one guest of this level has a delay that is never reached, so a test that places its
        // own guests isn't disturbed by the spawner.
        UseLevel({Record(kRoom1, kNever)});
        a = &MakeAssistant({2, 1});
        MakeLooks();
        single = floor->CreateRoot("Room1")->AddComponent<TestRoom>();
        pair = floor->CreateRoot("Room2")->AddComponent<TestRoom>();
        pair->isDouble = true;
        auto* holder = floor->CreateRoot("Desk");
        holder->transform.localPosition = {0, -2, 0};
        // The copy is wired inside the callback: it gets the guest looks, spawn and exit points
        // that fit this small floor, and the assistant for its table.
        engine::Object* copy =
            engine.Instantiate(*library->FindTemplate("front_desk"), holder, [&](engine::Object& o) {
                auto* d = o.GetComponent<CustomerFactory>();
                for (auto& look : looks->children())
                    d->customerPrefabs.emplace_back(look.get());
                o.Find("SpawnPos")->transform.localPosition = {-7, -1, 0};
                o.Find("DisposePos")->transform.localPosition = {-8, -1, 0};
                o.Find("ReceiptTable")->GetComponent<VirtualMachine>()->character = a;
            });
        desk = copy->GetComponent<CustomerFactory>();
        table = copy->Find("ReceiptTable")->GetComponent<VirtualMachine>();
        clerk = desk->clerkCharacter.Get();
        // The surface is rebuilt once the desk and the rooms are on the floor and before anyone
        // walks.
        engine::NavSurface::Current()->Rebuild();
        Step();
    }
    // The body runs before the members are destroyed, so the floor is cleared while the links and
    // the level it points to still exist. The energy buff is a static value and would carry over
    // into the next test, so it goes back to 1, meaning off.
    ~Desk() {
        ClearFloor();
        EnergyBuffController::EnergyBuff = 1;
    }

    // Three guest looks from their templates, under a hidden holder as a hotel scene keeps them.
    void MakeLooks() {
        looks = floor->CreateRoot("Looks");
        looks->SetActive(false);
        for (const char* look : {"guest_01", "guest_02", "guest_03"})
            engine.Instantiate(*library->FindTemplate(look), looks);
    }
    // Starts from a copy of a real level and changes what would get in the way: no objective, no
    // conditions, and an hour on the clock so that time never runs out by itself. Both the level
    // data and the controller point to this struct's own `level`, so calling this again changes
    // the level they already hold.
    void UseLevel(std::vector<CustomerData> guests, int maxQueue = 10) {
        auto& levels = *LevelDataController::Instance();
        level = *levels.GetLevelData(1, 3);
        level.customers = std::move(guests);
        level.maxQueueCount = maxQueue;
        level.objective = 0;
        level.limitTime = 3600;
        level.conditions = {};
        levels.currentLevel = &level;
        game->currentLevel = &level;
    }
    void StartLevel() { BeginPlay(*game, level); }
    // Time runs out on a level with nothing to reach: it ends, won.
    void EndLevel() { RunOutOfTime(*game); }
    // Counts simulated seconds. The condition is tested before each step, so one that already
    // holds costs no frame, and once more after the last step.
    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        for (double t = 0; t < seconds; t += step) {
            if (done())
                return true;
            Step();
        }
        return done();
    }

    glm::vec2 Point(const engine::Ref<engine::Object>& p) const { return glm::vec2(p->Position()); }
    glm::vec2 CheckInHead() const { return Point(desk->targetPos); }
    glm::vec2 CheckOutHead() const { return Point(desk->targetOutPos); }

    // A guest put on the desk route at `at`, as the tutorial's set-up and the rooms hand guests over.
    CustomerController& Guest(glm::vec2 at, CustomerState state, CustomerData data = Record(kRoom1),
                              std::vector<int> orders = {}) {
        // The looks are used in turn, so guests made one after another differ.
        const engine::Object& look = *looks->children()[static_cast<size_t>(made++ % 3)];
        CustomerController* c = nullptr;
        Instantiate(look, at, [&](CustomerController& copy) { c = &copy; });
        c->customerData = data;
        c->state = state;
        c->completedOrderIds = std::move(orders);
        // The guest is listed as active, and as unchecked if it is checking in, before
        // TakeCustomer puts it in a line. This stands in for what the spawner would have done, so
        // the desk's later bookkeeping finds the guest.
        desk->activeCustomers.emplace_back(c);
        if (state == CustomerState::PreCheckIn)
            desk->AddCustomerToUnchecked(*c);
        desk->TakeCustomer(*c);
        return *c;
    }
    void Instantiate(const engine::Object& look, glm::vec2 at,
                     const std::function<void(CustomerController&)>& got) {
        // The looks sit under an inactive holder, so the copy is made under an active object, then
        // set free and placed inside the callback. It therefore stands at its own spot before the
        // guest's data is filled in.
        engine::Object* o = engine.Instantiate(look, floor->CreateRoot("Holder"), [&](engine::Object& copy) {
            copy.SetParent(nullptr);
            copy.SetPosition({at.x, at.y, 0});
        });
        got(*o->GetComponent<CustomerController>());
    }
    // Guests waiting at the head of their line, in order.
    void WaitInLine(const std::vector<CustomerController*>& guests) {
        // A failed ASSERT leaves only this helper and not the test that called it, so the checks
        // after it still run. The guest's name tells which one never arrived.
        for (auto* g : guests)
            ASSERT_TRUE(RunUntil([g] { return g->IsWaiting(); })) << g->GetObject().name;
    }

    // Items whose rise has ended may still be children for a moment; they are skipped, so the list
    // holds the items still on show in the order of the bill.
    std::vector<engine::Object*> PaymentItems() const {
        std::vector<engine::Object*> out;
        for (auto& c : desk->orderPaymentItemHolder->children())
            if (!c->destroyQueued() && c->GetComponent<OrderPaymentItem>())
                out.push_back(c.get());
        return out;
    }
    // The food is expected as the first child of the payment item; -1 means there is none, which
    // matches no id.
    static int ItemOf(const engine::Object& payment) {
        auto* food = payment.children().empty() ? nullptr : payment.children()[0]->GetComponent<TestItem>();
        return food ? food->foodId : -1;
    }
    // Measured from the holder, so the result doesn't depend on where the desk stands.
    float Rise(const engine::Object& payment) const {
        return payment.Position().y - desk->orderPaymentItemHolder->Position().y;
    }
    // Keeps two cases apart: "?" when the label itself is missing, and an empty string when it is
    // there but no value has been shown yet.
    static std::string ValueShown(const engine::Object& payment) {
        auto* p = payment.GetComponent<OrderPaymentItem>();
        return p && p->valueText ? p->valueText->text : "?";
    }
    static std::string Value(int itemId) {
        return std::to_string(FoodFactory::Instance()->GetFoodValue(itemId));
    }
    // The links record the fills of all clocks. Only those of the clock in use are returned, and
    // that can be the normal or the boosted one.
    std::vector<float> WorkFills() const {
        std::vector<float> out;
        for (auto& f : deskLinks.fills)
            if (desk->workClock && f.clock == &desk->workClock->GetObject())
                out.push_back(f.fill);
        return out;
    }
};

// The request over a guest's head, as the floor's links make it.
bool Request(const CustomerController& c, int productId) {
    return c.GetObject().Child("Product" + std::to_string(productId)) != nullptr;
}

// --- the spawner

TEST(DeskSpawner, GuestsComeOnTheirOwnDelaysAndHoldWhileTheLineIsFull) {
    {
        Desk f;
        // The guests are due at 5 s, then 2 s later, and then one frame after that, since each
        // delay starts when the guest before has come.
        f.UseLevel({Record(kRoom1, 5), Record(kRoom1, 2), Record(kRoom1, 0)});
        const double t0 = f.engine.time().time;
        f.desk->StartSpawn();
        std::vector<double> at;
        // Notes the time of each new guest. Two guests in the same frame would get the same time,
        // and the check of the third guest's gap would fail.
        for (int i = 0; i < 9 * 60 && at.size() < 3; ++i) {
            const int before = f.desk->totalSpawnedCustomer;
            f.Step();
            for (int k = before; k < f.desk->totalSpawnedCustomer; ++k)
                at.push_back(f.engine.time().time - t0);
        }
        ASSERT_EQ(at.size(), 3u);
        EXPECT_NEAR(at[0], 5, f.step * 1.01);
        EXPECT_NEAR(at[1] - at[0], 2, f.step * 1.01) << "a delay counts from the guest before";
        EXPECT_NEAR(at[2] - at[1], f.step, 1e-9) << "a delay of 0 still waits for the next frame";
        EXPECT_EQ(f.desk->activeCustomers.size(), 3u);
        EXPECT_EQ(f.desk->uncheckedCustomer.size(), 3u);
    }

    // The queue limit: the level's, unless the help for the player's streak sets its own.
    struct Case {
        // A helper limit of 0 leaves the level's limit in force; any other value replaces it, as 4
        // does for the level's 2.
        int levelLimit, helperLimit, held;
    } cases[] = {{2, 0, 2}, {2, 4, 4}, {4, 0, 4}};
    for (auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "level " << k.levelLimit << ", help " << k.helperLimit);
        Desk f;
        PassHelperController::Instance()->passHelpers.passHelpers = {HelperData{0, 0, k.helperLimit}};
        // Six guests are more than any limit in the table, and at 0.1 s apart they would all have
        // come within the 3 s if nothing held them back.
        std::vector<CustomerData> guests(6, Record(kRoom1, 0.1f));
        f.UseLevel(guests, k.levelLimit);
        f.StartLevel();
        f.Run(3);
        EXPECT_EQ(f.desk->totalSpawnedCustomer, k.held);
        // A guest checked in (its desk wait ends as served) frees its place; a guest in a room no longer
        // counts.
        auto first = f.desk->activeCustomers.front();
        ASSERT_TRUE(f.RunUntil([&] { return first->IsWaiting(); }));
        // Stands in for a check-in by a room: the wait ends as served and the guest moves on to
        // ordering. The state is what takes it out of the count of the check-in line.
        first->StopWaiting(0);
        first->state = CustomerState::Ordering;
        f.Run(1);
        // One place was freed, so exactly one more guest comes before the line is full again.
        EXPECT_EQ(f.desk->totalSpawnedCustomer, k.held + 1);
        EXPECT_FALSE(std::count(f.desk->uncheckedCustomer.begin(), f.desk->uncheckedCustomer.end(), first));
    }
}

TEST(DeskSpawner, APairComesWithACompanionOfAnotherLook) {
    Desk f;
    // Six pairs share only three looks, so a companion picked without regard to its guest would be
    // likely to match at least once.
    f.UseLevel(std::vector<CustomerData>(6, Record(kRoom2, 0.2f, 1)));
    f.StartLevel();
    ASSERT_TRUE(f.RunUntil([&] { return f.desk->totalSpawnedCustomer == 6; }));
    f.Step();
    for (auto& g : f.desk->activeCustomers) {
        ASSERT_TRUE(g);
        FollowerController* companion = g->Follower();
        ASSERT_NE(companion, nullptr);
        EXPECT_EQ(companion->MainCharacter(), g.Get());
        EXPECT_EQ(companion->GetComponent<CustomerController>(), nullptr) << "no guest logic of its own";
        // Looks are compared by the skin of the skeleton, which sits on a child object and not on
        // the guest itself.
        auto skin = [](const engine::Object& o) {
            return o.GetComponentInChildren<engine::SkeletonAnimation>()->skin;
        };
        EXPECT_NE(skin(companion->GetObject()), skin(g->GetObject()));
    }
    EXPECT_EQ(f.desk->activeCustomers.size(), 6u) << "companions are no guests";
}

TEST(DeskSpawner, ASecondChanceRunsBesideAHoldingRunAndStartsAgainFromTheFirstGuest) {
    Desk f;
    // With room for one guest in the line, the first record comes in and the run stops before the
    // second.
    f.UseLevel({Record(kRoom1, 0.1f), Record(kRoom2, 0.1f)}, 1);
    f.StartLevel();
    f.Run(1);
    ASSERT_EQ(f.desk->totalSpawnedCustomer, 1) << "the level's run holds with its second guest due";
    // More guests than the level has: the run starts again from its first guest.
    f.game->AddCustomerAndTime(3, 60);
    f.Run(1);
    EXPECT_EQ(f.desk->totalSpawnedCustomer, 1) << "both runs hold";

    // Each guest that waits at the desk is checked in (its desk wait ends as served).
    std::vector<int> rooms;
    ASSERT_TRUE(f.RunUntil(
        [&] {
            // Goes over a copy of the list, as checking a guest in can change the original during
            // the loop.
            for (auto& g : std::vector(f.desk->uncheckedCustomer))
                if (g && g->IsWaiting()) {
                    rooms.push_back(g->customerData.roomId);
                    g->StopWaiting(0);
                    g->state = CustomerState::Ordering;
                }
            // Two guests of the level and three of the bonus run make five.
            return rooms.size() == 5;
        },
        30));
    f.Run(1);
    EXPECT_EQ(f.desk->totalSpawnedCustomer, 5);
    // The first freed place lets both held runs go: the level's second guest and the bonus run's first.
    ASSERT_EQ(rooms.size(), 5u);
    EXPECT_EQ(rooms[0], kRoom1);
    std::vector<int> later(rooms.begin() + 1, rooms.end());
    // Which of the two held runs gets the free place first isn't fixed, so the order is taken out
    // of the comparison. What remains is the level's record 1 and the bonus records 0, 1 and 0:
    // two guests for each room.
    std::sort(later.begin(), later.end());
    EXPECT_EQ(later, (std::vector<int>{kRoom1, kRoom1, kRoom2, kRoom2}))
        << "the bonus guests take the records 0, 1 and 0 again";
}

TEST(DeskSpawner, NoGuestComesAfterTheLevelEndsAndGuestsLeavingThenCountForNoLevel) {
    Desk f;
    // The limit of 1 keeps the second guest back, so a run is still waiting for a place when the
    // level ends.
    f.UseLevel({Record(kRoom1, 0.1f), Record(kRoom1, 0.1f), Record(kRoom1, 0.1f)}, 1);
    f.StartLevel();
    ASSERT_TRUE(f.RunUntil(
        [&] { return !f.desk->activeCustomers.empty() && f.desk->activeCustomers[0]->IsWaiting(); }));
    // The reference goes empty once the guest is destroyed, which is how its departure is noticed
    // below.
    engine::Ref<CustomerController> first = f.desk->activeCustomers[0];
    f.EndLevel();
    EXPECT_TRUE(f.desk->activeCustomers.empty());
    ASSERT_TRUE(f.RunUntil([&] { return !first; })) << "the guest walks out and goes, freeing its place";
    // Two seconds are far more than the 0.1 s delay, so a run that was still alive would have used
    // the freed place by now.
    f.Run(2);
    EXPECT_EQ(f.desk->totalSpawnedCustomer, 1) << "the held run was stopped";
    EXPECT_EQ(f.desk->totalCompletedCustomer, 0) << "a guest of an ended level counts for none";
}

// --- the lines

TEST(DeskLines, GuestsStandInTheirSlotsAndTheOneWaitingFirstHeadsTheLine) {
    Desk f;
    f.StartLevel();
    const glm::vec2 in = f.CheckInHead(), out = f.CheckOutHead();
    // The second guest starts next to its slot and begins to wait before the first has arrived.
    auto& far = f.Guest(in + glm::vec2(-5, 1), CustomerState::PreCheckIn);
    auto& near = f.Guest(in + glm::vec2(-1, 0), CustomerState::PreCheckIn);
    ASSERT_TRUE(f.RunUntil([&] { return near.IsWaiting(); }));
    EXPECT_FALSE(far.IsWaiting());
    EXPECT_EQ(f.desk->GetQueueIndex(near), 0) << "reordered by the moment its wait began";
    EXPECT_EQ(f.desk->GetQueueIndex(far), 1);
    // The request appears a frame after the guest becomes the head of the line.
    f.Step();
    EXPECT_TRUE(Request(near, kRoom1)) << "the head shows the room it asks for";
    f.WaitInLine({&near, &far});
    auto& third = f.Guest(in + glm::vec2(-4, 1), CustomerState::PreCheckIn);
    f.WaitInLine({&third});
    f.Run(0.5);
    EXPECT_FALSE(Request(far, kRoom1)) << "only the head shows its request";
    // The check-in line grows to the left, one unit for each guest; the check-out line below grows
    // to the right by the same step.
    const glm::vec2 slots[] = {in, in + glm::vec2(-1, 0), in + glm::vec2(-2, 0)};
    const CustomerController* order[] = {&near, &far, &third};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(f.desk->queueCustomers[k], order[k]);
        EXPECT_LT(glm::distance(glm::vec2(order[k]->GetObject().Position()), slots[k]), 0.1f) << k;
    }

    // Both guests have an order on their bill, because a guest with nothing to pay would leave
    // without joining this line.
    auto& o1 = f.Guest(out + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    auto& o2 = f.Guest(out + glm::vec2(4, 1), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    f.WaitInLine({&o1, &o2});
    f.Run(0.5);
    EXPECT_LT(glm::distance(glm::vec2(o1.GetObject().Position()), out), 0.1f);
    EXPECT_LT(glm::distance(glm::vec2(o2.GetObject().Position()), out + glm::vec2(1, 0)), 0.1f)
        << "the check-out line runs the other way";
    EXPECT_TRUE(Request(o1, CustomerFactory::CHECKOUT_REQUEST_PRODUCT));
    EXPECT_FALSE(Request(o2, CustomerFactory::CHECKOUT_REQUEST_PRODUCT));
}

TEST(DeskLines, AGuestWithNothingToPayForWalksStraightOut) {
    Desk f;
    f.StartLevel();
    engine::Ref<CustomerController> g =
        &f.Guest(f.CheckOutHead() + glm::vec2(2, 1), CustomerState::PreCheckOut);
    // The default bill is empty. The guest must be destroyed after walking out, be gone from the
    // check-out line, and still count as completed.
    ASSERT_TRUE(f.RunUntil([&] { return !g; }));
    EXPECT_TRUE(f.desk->queueOutCustomers.empty());
    EXPECT_EQ(f.desk->totalCompletedCustomer, 1);
}

// --- check-in

TEST(DeskCheckIn, ALineTapHighlightsTheRoomsThatFitOrSaysThereIsNone) {
    // Two rules are kept apart. The highlight goes by the kind of room alone: a single guest
    // lights both rooms and a pair only the double, busy or not. The bubble goes by what is free:
    // in the third case a single room is free, yet the pair gets NoRoomPair because the double is
    // taken.
    struct Case {
        const char* name;
        int follow;
        bool singleFree, pairFree;
        const char* bubble; // the clerk's no-room bubble, or none
        bool singleShown, pairShown;
    } cases[] = {
        {"single, a room free", 0, true, false, nullptr, true, true},
        {"pair, the double free", 1, true, true, nullptr, false, true},
        {"pair, only a single free", 1, true, false, "NoRoomPair", false, true},
        {"single, every room busy", 0, false, false, "NoRoom", true, true},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        Desk f;
        f.single->free = k.singleFree;
        f.pair->free = k.pairFree;
        f.StartLevel();
        auto& g = f.Guest(f.CheckInHead() + glm::vec2(-0.5f, 0), CustomerState::PreCheckIn,
                          Record(kRoom1, 1, k.follow));
        f.WaitInLine({&g});
        f.desk->OnSelectCheckInLine();
        EXPECT_EQ(f.single->focus, k.singleShown);
        EXPECT_EQ(f.pair->focus, k.pairShown);
        EXPECT_EQ(f.desk->ActiveCustomer(), &g);
        // Both names are checked in every case, so a bubble of the wrong kind fails as well as a
        // missing one.
        for (const char* bubble : {"NoRoom", "NoRoomPair"})
            EXPECT_EQ(f.clerk->GetObject().Child(bubble) != nullptr,
                      k.bubble && std::string(k.bubble) == bubble)
                << bubble;
    }
}

TEST(DeskCheckIn, TheHighlightLastsTwoSecondsAndThenARoomTakesNobody) {
    Desk f;
    f.StartLevel();
    auto& g = f.Guest(f.CheckInHead() + glm::vec2(-0.5f, 0), CustomerState::PreCheckIn);
    f.WaitInLine({&g});
    f.desk->OnSelectCheckInLine();
    // The checks stand at 1.9 s and 2.1 s, close on either side of the two seconds. When the
    // highlight ends, the desk forgets the chosen guest as well, so a later tap on a room has
    // nobody to place.
    f.Run(1.9);
    EXPECT_EQ(f.desk->ActiveCustomer(), &g);
    EXPECT_TRUE(f.single->focus);
    f.Run(0.2);
    EXPECT_EQ(f.desk->ActiveCustomer(), nullptr);
    EXPECT_FALSE(f.single->focus);
    EXPECT_FALSE(f.pair->focus);
}

// --- check-out

TEST(DeskCheckOut, PaymentItemsRiseOneAfterAnotherAndTheGuestPaysWhenTheLastEnds) {
    Desk f;
    f.StartLevel();
    // The same item appears twice, so the bill must be shown and charged for each order and not
    // once for each id.
    const std::vector<int> orders{kCoffee, kCroissant, kCoffee};
    auto& g =
        f.Guest(f.CheckOutHead() + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), orders);
    f.WaitInLine({&g});
    ASSERT_FLOAT_EQ(f.desk->workTime, 2);
    const int coinsBefore = f.game->coinGain;
    f.desk->OnSelectCheckOutLine();
    ASSERT_TRUE(f.desk->CheckoutCoroutine);
    auto items = f.PaymentItems();
    ASSERT_EQ(items.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(f.ItemOf(*items[i]), orders[i]);
    // Payment items are destroyed one by one as they finish. These references go empty then, where
    // the plain pointers in `items` would be left dangling.
    std::vector<engine::Ref<engine::Object>> refs(items.begin(), items.end());

    // Each rises for 2/3 s, the next starting as the one before ends, and shows its value as it starts.
    struct Sample {
        double at;
        std::optional<float> rise[3]; // none: gone
        bool valueShown[3];
    } samples[] = {
        {0.3, {0.45f, 0.0f, 0.0f}, {true, false, false}},
        {1.0, {std::nullopt, 0.5f, 0.0f}, {false, true, false}},
        {1.6, {std::nullopt, std::nullopt, 0.4f}, {false, false, true}},
    };
    double now = 0;
    for (auto& s : samples) {
        f.Run(s.at - now);
        now = s.at;
        SCOPED_TRACE(testing::Message() << "at " << s.at << " s");
        for (int i = 0; i < 3; ++i) {
            engine::Object* item = refs[i].Get();
            if (!s.rise[i]) {
                // Right after its rise an item may be only marked for destruction, so both states
                // count as gone.
                EXPECT_TRUE(!item || item->destroyQueued()) << i;
                continue;
            }
            ASSERT_NE(item, nullptr) << i;
            EXPECT_NEAR(f.Rise(*item), *s.rise[i], 0.05f) << i;
            if (s.valueShown[i])
                EXPECT_EQ(f.ValueShown(*item), f.Value(orders[i])) << i;
            else
                EXPECT_EQ(f.ValueShown(*item), "") << i;
        }
    }
    EXPECT_EQ(g.state, CustomerState::PreCheckOut);
    ASSERT_FALSE(f.WorkFills().empty());
    // The clock covers the whole check-out and not a single item: 1.6 s of 2 s is 0.8.
    EXPECT_NEAR(f.WorkFills().back(), 1.6 / 2, 1e-3) << "the work clock shows the check-out";
    // Brings the total to 2.05 s, just past the end of the last rise. Before this the guest must
    // still be unpaid.
    f.Run(0.45);
    EXPECT_EQ(g.state, CustomerState::AfterCheckOut) << "paid at 2 s";
    EXPECT_FALSE(f.desk->CheckoutCoroutine);
    int bill = 0;
    for (int id : orders)
        bill += FoodFactory::Instance()->GetFoodValue(id);
    // The items' values are the least the guest pays; the coins gained may be more.
    EXPECT_GE(f.game->coinGain - coinsBefore, bill);
    EXPECT_TRUE(f.PaymentItems().empty());
    EXPECT_EQ(std::count(f.sounds.begin(), f.sounds.end(), f.desk->guestCheckOutClip), 1);
}

TEST(DeskCheckOut, ACheckOutRightAfterAnotherShowsItsOwnGuestsItems) {
    Desk f;
    f.StartLevel();
    auto& first =
        f.Guest(f.CheckOutHead() + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    // The second guest has two orders of another item, so neither the number nor the kind of the
    // payment items can be mistaken for the first guest's.
    auto& second = f.Guest(f.CheckOutHead() + glm::vec2(2.5f, 0), CustomerState::PreCheckOut, Record(kRoom1),
                           {kCroissant, kCroissant});
    f.WaitInLine({&first, &second});
    f.desk->OnSelectCheckOutLine();
    ASSERT_TRUE(f.RunUntil([&] { return !f.desk->CheckoutCoroutine; }));
    // The guest who just paid still heads the line for 1.3 s.
    f.Run(0.2);
    ASSERT_EQ(f.desk->queueOutCustomers.front(), &first);
    // The head of the line has already paid, so the tap must pass over it and take the guest
    // behind. Its bill is shown, with nothing left from the one before.
    f.desk->OnSelectCheckOutLine();
    auto items = f.PaymentItems();
    ASSERT_EQ(items.size(), 2u);
    for (auto* item : items)
        EXPECT_EQ(f.ItemOf(*item), kCroissant);
    f.Run(0.1);
    EXPECT_EQ(f.ValueShown(*items[0]), f.Value(kCroissant));
}

TEST(DeskCheckOut, TheBoostAndTheBuffShortenTheCheckOutAndPickTheClock) {
    // The time machine halves the 2 s to 1 and brings its own clock. An energy buff of 0 cuts the
    // time to nothing but keeps the normal clock.
    struct Case {
        const char* name;
        bool timeMachine;
        float energyBuff;
        float workTime;
        bool boostClock;
    } cases[] = {{"no boost", false, 1, 2, false},
                 {"time machine", true, 1, 1, true},
                 {"energy buff", false, 0, 0, false}};
    for (auto& k : cases) {
        SCOPED_TRACE(k.name);
        Desk f;
        f.StartLevel();
        if (k.timeMachine)
            LevelDataController::Instance()->boosts = {BoostType::WorkSpeed};
        f.Send(KMT::OnGamePlay);
        // The buff is set both in the static value and in the links' answer before the message
        // goes out, so whichever one the receiver reads is up to date.
        EnergyBuffController::EnergyBuff = k.energyBuff;
        f.deskLinks.energyBuff = k.energyBuff;
        f.Send(KMT::OnActivateEnergyBuff, {std::any(1)});
        EXPECT_FLOAT_EQ(f.desk->workTime, k.workTime);
        EXPECT_EQ(f.desk->workClock, k.boostClock ? f.desk->workClockBoost : f.desk->workClockNormal);

        auto& g = f.Guest(f.CheckOutHead() + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1),
                          {kCoffee});
        f.WaitInLine({&g});
        f.desk->OnSelectCheckOutLine();
        int frames = 0;
        // The limit of 300 frames makes a check-out that never ends fail the test instead of
        // hanging it.
        while (g.state != CustomerState::AfterCheckOut && frames < 300) {
            f.Step();
            ++frames;
        }
        // Even with a work time of 0 the guest pays only on the next frame, so the expected time
        // is never below one step.
        EXPECT_NEAR(frames * f.step, std::max(k.workTime, static_cast<float>(f.step)), f.step * 1.5);
        // With no time to fill, the clock gets a single value of 1 and no steps before it.
        if (k.workTime == 0)
            EXPECT_EQ(f.WorkFills(), std::vector<float>{1}) << "the clock shows full";
        // The boosts live in the shared level data and not in this floor, so they are emptied
        // before the next case.
        LevelDataController::Instance()->boosts = {};
    }
}

TEST(DeskCheckOut, ASecondTapDuringACheckOutDoesNothing) {
    Desk f;
    f.StartLevel();
    auto& first =
        f.Guest(f.CheckOutHead() + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    auto& second =
        f.Guest(f.CheckOutHead() + glm::vec2(2.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    f.WaitInLine({&first, &second});
    f.desk->OnSelectCheckOutLine();
    // The same routine id after the second tap shows that the check-out was neither started again
    // nor replaced.
    const engine::RoutineId running = f.desk->CheckoutCoroutine;
    f.Run(0.5);
    f.desk->OnSelectCheckOutLine();
    EXPECT_EQ(f.desk->CheckoutCoroutine, running);
    EXPECT_EQ(f.PaymentItems().size(), 1u);
    // Together with the 0.5 s above this makes 2.1 s, enough for one check-out of 2 s. The second
    // guest is still unpaid, so the extra tap wasn't kept for later either.
    f.Run(1.6);
    EXPECT_EQ(first.state, CustomerState::AfterCheckOut);
    EXPECT_EQ(second.state, CustomerState::PreCheckOut);
}

// --- the clerk

TEST(DeskClerk, GreetsFromItsPlaceButNotDuringACheckOut) {
    Desk f;
    f.StartLevel();
    // The clerk greets only from its own place, so the test first waits until it has walked there.
    ASSERT_TRUE(f.RunUntil([&] {
        return glm::distance(glm::vec2(f.clerk->GetObject().Position()), f.Point(f.desk->clerkPos)) < 0.1f;
    }));
    // Sends the notice with a position to face and looks for an animation in the clerk's queue at
    // once, before a frame can take it out. The short run afterwards clears the way for the next
    // call.
    auto greets = [&](KMT kind) {
        f.Send(kind, {std::any(glm::vec3(5, 0, 0))});
        bool queued = false;
        f.clerk->ForEachQueued([&](Command& c) { queued |= dynamic_cast<AnimateCommand*>(&c) != nullptr; });
        f.Run(0.1);
        return queued;
    };
    EXPECT_TRUE(greets(KMT::OnCustomerCheckin));
    EXPECT_TRUE(greets(KMT::OnCustomerBecameFirst));
    auto& g =
        f.Guest(f.CheckOutHead() + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    f.WaitInLine({&g});
    f.desk->OnSelectCheckOutLine();
    EXPECT_FALSE(greets(KMT::OnCustomerBecameFirst)) << "busy checking out";
    EXPECT_TRUE(greets(KMT::OnCustomerCheckin)) << "a check-in greets all the same";
    // Moves the clerk at once without a walk, so it is away from its place while the check-out
    // from above still runs.
    f.clerk->NavAgent()->Warp({5, 3});
    EXPECT_FALSE(greets(KMT::OnCustomerCheckin)) << "only from its place";
}

// --- the receipt table

TEST(ReceiptTable, ATapSendsTheAssistantAndTheWorkHoldsItWhileAGuestPays) {
    Desk f;
    f.StartLevel();
    auto& g =
        f.Guest(f.CheckOutHead() + glm::vec2(0.5f, 0), CustomerState::PreCheckOut, Record(kRoom1), {kCoffee});
    f.WaitInLine({&g});

    // The tap only queues: a walk to the table, then the work. The work itself taps the check-out
    // line through the table's event, so the test never calls the desk directly.
    f.table->OnSelectReceiptTable();
    std::vector<std::string> kinds;
    f.a->ForEachQueued([&](Command& c) { kinds.push_back(c.name); });
    EXPECT_EQ(kinds, (std::vector<std::string>{"Move", "Work"}));
    ASSERT_TRUE(f.RunUntil([&] { return bool(f.desk->CheckoutCoroutine); }, 10))
        << "the work taps the check-out line";
    // The table's work stays open for as long as the desk's check-out runs, which keeps the
    // assistant from going on to its next task.
    EXPECT_FALSE(f.table->isWorkDone) << "the assistant stays while the guest pays";
    ASSERT_TRUE(f.RunUntil([&] { return f.table->isWorkDone; }, 5));
    EXPECT_EQ(g.state, CustomerState::AfterCheckOut);

    // At the table already: no walk; with nobody to check out the work ends on the next frame.
    f.Run(0.5);
    // The walk is replaced by a null command, so a tap always queues a pair and the labels, which
    // count in pairs, stay right.
    f.table->OnSelectReceiptTable();
    kinds.clear();
    f.a->ForEachQueued([&](Command& c) { kinds.push_back(c.name); });
    EXPECT_EQ(kinds, (std::vector<std::string>{"", "Work"})) << "a null command, named when it runs";
    // Two frames pass with the work still open and the third ends it, as no guest is left to hold
    // it.
    f.Step(2);
    EXPECT_FALSE(f.table->isWorkDone);
    f.Step();
    EXPECT_TRUE(f.table->isWorkDone);

    f.EndLevel();
    f.table->OnSelectReceiptTable();
    EXPECT_FALSE(f.a->CanPopCommand()) << "no tap after the level's end";
}

TEST(ReceiptTable, TheUpgradePopPlaysOnce) {
    Desk f;
    auto* prefs = Services().preferences;
    // The value 1 arms the pop and 0 means it has been played. Reading with a default of -1 tells
    // a played pop from a key that was never written.
    prefs->SetInt(f.table->UpgradeKey(), 1);
    const glm::vec3 size = f.table->GetObject().transform.localScale;
    f.StartLevel();
    // The pop comes between 0.2 s and 0.3 s after the start, and the key is cleared at that moment
    // and not at the start of the level.
    f.Run(0.2);
    EXPECT_EQ(prefs->GetInt(f.table->UpgradeKey(), -1), 1) << "armed until the pop";
    f.Run(0.1);
    EXPECT_EQ(prefs->GetInt(f.table->UpgradeKey(), -1), 0);
    EXPECT_NE(f.engine.FindObject("UpgradePop"), nullptr);
    EXPECT_GT(f.table->GetObject().transform.localScale.x, size.x);
    // The scale must return to exactly its old value, or the table would grow a little with each
    // upgrade.
    f.Run(1.2);
    EXPECT_EQ(f.table->GetObject().transform.localScale, size);
    f.EndLevel();
    // The next level starts only after the result's delay, so the end of the first one is fully
    // played out.
    f.Run(GameController::RESULT_DELAY + 0.1);
    f.StartLevel();
    f.Run(0.5);
    EXPECT_EQ(f.table->GetObject().transform.localScale, size) << "no second pop";
}

// --- the template

TEST(FrontDeskTemplate, TheDeskIsWiredToItsLinesClerkAndTable) {
    Desk f;
    auto& root = f.desk->GetObject();
    EXPECT_EQ(f.desk->receiptTableId, f.table->id);
    for (const char* name : {"CheckInLine", "CheckOutLine"}) {
        auto* line = root.Child(name);
        ASSERT_NE(line, nullptr) << name;
        EXPECT_NE(line->GetComponent<engine::Collider2D>(), nullptr);
        ASSERT_NE(line->GetComponent<engine::ui::PointerEvents>(), nullptr);
        // Exactly one listener: with two, a single tap would be handled twice.
        EXPECT_EQ(line->GetComponent<engine::ui::PointerEvents>()->onPointerClick.ListenerCount(), 1u);
    }
    EXPECT_EQ(f.table->workEvent.ListenerCount(), 2u);
    for (auto [name, at] :
         {std::pair{"WaitPointIn", f.desk->targetPos}, std::pair{"WaitPointOut", f.desk->targetOutPos}}) {
        auto* point = root.Child(name);
        ASSERT_NE(point, nullptr);
        // The tag has to match the name, and the point must lie exactly where the head of the line
        // stands.
        EXPECT_EQ(point->tag, name);
        EXPECT_TRUE(point->GetComponent<engine::Collider2D>()->isTrigger);
        EXPECT_EQ(point->Position(), at->Position());
    }
    EXPECT_LT(f.desk->targetPos->Position().x, root.Position().x) << "check-in on the left";
    EXPECT_GT(f.desk->targetOutPos->Position().x, root.Position().x);
    ASSERT_NE(f.clerk, nullptr);
    EXPECT_TRUE(f.clerk->IsClerk());
    EXPECT_TRUE(f.desk->workClockNormal && f.desk->workClockBoost && f.desk->orderPaymentItemPrefab &&
                f.table->indexTag && f.table->upgradeEffectPrefab && f.table->target);
    ASSERT_NE(f.desk->orderPaymentItemPrefab->GetComponent<OrderPaymentItem>(), nullptr);
    EXPECT_TRUE(f.desk->orderPaymentItemPrefab->GetComponent<OrderPaymentItem>()->valueText);

    // The desk's look follows the table's level.
    ASSERT_EQ(f.table->levelLooks.size(), 3u);
    // Levels count from 1 and looks from 0, so level 2 shows the look at index 1 and hides the
    // other two. The change is seen only after InitMachine reads the level again.
    DataController::Required().SetItemLevel(f.table->id, 2);
    f.table->InitMachine();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(f.table->levelLooks[i]->activeSelf(), i == 1);
}

} // namespace
} // namespace brellow::test
