#pragma once
// A whole hotel floor for the end-to-end tests, assembled in code from the real templates as a hotel
// scene places them: the level controller with its two screen machines, the order schedule, the pass
// helper and the floor's links, the items, the stations, the rooms and the housekeeping cart, the
// assistant, the front desk with its clerk and twenty guest looks, and, on the route floor, a station
// of every route role. The player drives it by taps: pointer events at the screen positions of named
// tap targets, through the camera and the UI's event system, as a finger would. What the screens will
// call (StartGame, StartGameLoop, the second chances, ShowLobbyState) the fixture calls as they would.
#include "bus_log.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/scene_library.h"
#include "engine/scene/type_registry.h"
#include "engine/text/font_library.h"
#include "engine/text/world_text.h"
#include "engine/ui/graphic.h"
#include "engine/ui/state_machine.h"
#include "engine/ui/ui_system.h"
#include "foundation/anim/animation_controllers.h"
#include "foundation/save/save_file.h"
#include "offscreen.h"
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
#include "simulation/orders/order_factory.h"
#include "simulation/register.h"
#include "simulation/rooms/clean_room.h"
#include "simulation/rooms/rest_room.h"
#include "simulation/rooms/room_tint.h"
#include "simulation/stations/float_storage.h"
#include "simulation/stations/flower_garden.h"
#include "simulation/stations/kitchen.h"
#include "simulation/stations/pre_check_in_machines.h"
#include "simulation/stations/souvenir_stall.h"
#include "simulation/stations/taxi_stand.h"
#include "simulation/stations/topping_machines.h"
#include "simulation/stations/virtual_machine.h"
#include "simulation/stations/water_stations.h"
#include "staff_support.h"
#include "templates.h"

#include <cmath>
#include <cstdlib>
#include <deque>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brellow::test {

namespace hotel {

// Paris's items and stations.
inline constexpr int kCoffee = 1100, kCroissant = 1110, kCake = 1120, kCakeCream = 1160, kDough = 1140;
inline constexpr int kTowels = 1710;
inline constexpr int kRoom1 = 1010, kRoom2 = 1020, kRoom3 = 1030, kRoom4 = 1040;
inline constexpr int kCoffeeMachine = 1200, kOven = 1300, kPantry = 1400, kCakeStand = 1500,
                     kCreamStation = 1600, kCart = 1700, kReceiptTable = 1800;
inline constexpr int kGreenTip = 3, kYellowTip = 1; // Paris's tip jar at level 1

// The route floor's stations, with table records of their own in Paris's thousand.
inline constexpr int kPreCheckInDesk = 1950, kDeskService = 1951; // 3 s a cycle; the service pays 5
inline constexpr int kWelcomeGate = 1960, kGateService = 1961;    // 2 s a cycle, open 6 s; pays 4
inline constexpr int kGarden = 1970;                              // 3 s a cycle
inline constexpr int kStall = 1910, kBoxShelf = 1940;             // 3 s a cycle, 4 in stock; 1 s
inline constexpr int kTaxiStand = 1920, kFloatStorage = 1930;     // 2.5 s and 2 s a cycle
inline constexpr int kFlower = 3600, kSouvenir = 2700, kSouvenirBox = 2710, kTaxi = 2600, kFloat = 4700;
// What the route's items are worth at level 1: each is one ingredient of its own.
inline constexpr int kFlowerValue = 7, kSouvenirValue = 8, kTaxiValue = 5, kFloatValue = 4;
inline constexpr int kDeskPrice = 5, kGatePrice = 4;

} // namespace hotel

// The stations of the guests' route that a floor has, one per role.
struct RoutePlan {
    enum class Before { None, Desk, Gate } beforeCheckIn = Before::None;
    bool garden = false, stall = false;
    enum class After { None, Floats, Taxi } afterCheckOut = After::None;
    bool Any() const {
        return beforeCheckIn != Before::None || garden || stall || afterCheckOut != After::None;
    }
};

// The lobby screen as the floor needs it: each time it shows, the way home (OnGoToHomeScreen) one
// second of game time later.
struct LobbyScreen : engine::Component {
    COMPONENT(LobbyScreen, engine::Component)
public:
    void OnEnable() override {
        if (auto* bus = MessageManager::Instance())
            bus->SendMessageWithDelay(Message(KivMessageType::OnGoToHomeScreen), 1);
    }
};

// One whole hotel floor. Paris's floor by default: the pantry, the oven with its two plates, the
// cream station, the cake stand, the coffee machine, four rooms (the second a double), the
// housekeeping cart and the front desk. The route floor keeps the coffee machine, the rooms, the cart
// and the desk, and puts the route's stations around them.
struct Hotel : FloorAssets, Floor {
    RoutePlan route;
    LevelData level;
    GameController* game = nullptr;
    engine::ui::StateMachine* main = nullptr;
    engine::ui::StateMachine* popups = nullptr;
    CustomerFactory* desk = nullptr;
    VirtualMachine* receiptTable = nullptr;
    AssistantCharacter* a = nullptr;
    BusLog* bus = nullptr;
    std::vector<RestRoom*> rooms; // Room1..Room4
    CleanRoom* cart = nullptr;
    WaterMachine* coffee = nullptr;
    WaterMachine* cakeStand = nullptr;
    KebabMachine* pantry = nullptr;
    Kitchen* kitchen = nullptr;
    ToppingMachine* cream = nullptr;
    SimplePreCheckInMachine* preDesk = nullptr;
    WelcomeGate* gate = nullptr;
    FlowerGarden* garden = nullptr;
    SouvenirStall* stall = nullptr;
    KebabMachine* boxShelf = nullptr;
    FloatStorage* floats = nullptr;
    TaxiMachine* taxi = nullptr;
    EnergyBuffController* energy = nullptr;
    engine::Camera* camera = nullptr;
    std::unique_ptr<engine::ui::UiSystem> ui;
    std::vector<std::string> sounds;
    std::deque<MachineData> machineRecords;
    std::deque<IngredientData> ingredientRecords;

    explicit Hotel(RoutePlan plan = {}, double frameStep = kStep)
        : FloorAssets({"floor", "items", "staff", "fx", "rooms", "guests"}), route(plan) {
        step = frameStep;
        EXPECT_TRUE(library->Install(engine));
        brellow::Floor().playSfx = [this](const std::string& clip) { sounds.push_back(clip); };
        if (route.Any())
            AddRouteTables();
        UseLevel(8);
        Build();
    }
    ~Hotel() {
        ui.reset();
        for (auto& root : floor->roots())
            engine.Destroy(root.get());
        engine.Frame(kStep);
        pictures.reset();
        auto& hotels = *HotelDataController::Instance();
        for (auto& m : machineRecords)
            std::erase(hotels.machinesData, &m);
        for (auto& i : ingredientRecords)
            std::erase(hotels.ingredientsData, &i);
        ResetFloorServices();
        EnergyBuffController::EnergyBuff = 1;
        engine::GameTime().timeScale = 1;
    }

    // --- the level

    // Paris level `id`'s record (its unlocks and its hotel), with the guests and orders a test gives.
    void UseLevel(int id) {
        auto& levels = *LevelDataController::Instance();
        level = *levels.GetLevelData(1, id);
        levels.currentLevel = &level;
    }
    // The player has passed `n` levels of Paris.
    void Passed(int n) { DataController::Required().gameData().levelsDoneByHotel.at(0) = n; }
    static CustomerData Guest(int roomId, int orders, float delay = 1, int follow = 0) {
        CustomerData d;
        d.appearDelay = delay;
        d.roomId = roomId;
        d.follow = follow;
        d.totalOrder = orders;
        return d;
    }

    // The play button, the target screen, then the play screen: the start of the loop and the energy
    // bar emptied for the level, until the level's start has gone round the floor.
    void Play() {
        game->StartGame();
        ASSERT_TRUE(RunUntil([&] { return main->CurrentStateName() == "TargetState"; }, 5));
        main->EnterState("PlayState");
        game->StartGameLoop();
        if (energy)
            energy->ResetEnergyBuff();
        const int starts = bus->Count(KivMessageType::OnGameStart);
        ASSERT_TRUE(RunUntil([&] { return bus->Count(KivMessageType::OnGameStart) > starts; }, 1));
    }
    // The energy bar, as the play screen makes it once the player has passed more than 13 levels.
    void MakeEnergyBar() {
        auto* root = floor->CreateRoot("EnergyBuff");
        root->SetActive(false);
        energy = root->AddComponent<EnergyBuffController>();
        auto* bar = root->AddChild("Bar");
        auto* mask = bar->AddChild("Mask")->AddComponent<engine::ui::RectTransform>();
        mask->sizeDelta = {400, 40};
        auto* highlight = bar->AddChild("Highlight");
        highlight->SetActive(false);
        auto* spark = root->AddChild("Spark");
        spark->SetActive(false);
        spark->AddComponent<engine::SpriteRenderer>();
        auto* glow = root->AddChild("Glow")->AddComponent<engine::ui::Image>();
        glow->GetObject().SetActive(false);
        energy->energyBuffProgressMask = mask;
        energy->energyBuffBarHighlight = highlight;
        energy->energyBuffProp = spark;
        energy->energyBuffBar = bar;
        energy->fxEnergy = glow;
        energy->PlayState = main->GetObject().Child("PlayState");
        energy->energyBuffClip = "sound/effects/energy";
        root->SetActive(true);
    }
    // The items rising over the register for the check-out running now.
    std::vector<int> PaymentItems() const {
        std::vector<int> out;
        if (auto* holder = desk->orderPaymentItemHolder.Get())
            for (auto& c : holder->children())
                if (auto* p = c->GetComponent<OrderPaymentItem>(); p && !c->destroyQueued())
                    out.push_back(p->itemId);
        return out;
    }
    // The win or the lose screen shows.
    bool Result() const {
        const std::string state = main->CurrentStateName();
        return state == "WinState" || state == "LoseState";
    }
    // The result screens' continue and retry: back to the lobby, which sends the way home a second later.
    void BackToLobby() {
        game->ShowLobbyState();
        Run(1.2);
    }
    // Time runs out now.
    void TimeRunsOut() { game->startTimeStamp = engine.time().time - level.limitTime - game->bonusTime - 1; }

    // A second-chance screen's choice, as the screens make it. Taken for gems: more guests and time
    // when they had run out, the broken conditions forgiven, and 250 ms later play resumes. Closed: the
    // loop is let go 250 ms later. Either way the popup closes then.
    enum class Chance { Close, Gems };
    void SecondChanceScreen(Chance choice) {
        if (choice == Chance::Gems) {
            if (game->LimitReach())
                game->AddCustomerAndTime(3, 60);
            if (game->IsConditionViolate())
                game->SecondChance();
        }
        RunReal(0.25);
        if (choice == Chance::Gems)
            MessageManager::Instance()->SendMessage(Message(KivMessageType::OnGamePlay));
        else
            game->OnPlayerCloseSecondChancePanel();
        popups->EnterState(0);
    }
    // Frames of real time while the game may stand still.
    void RunReal(double seconds) {
        for (double t = 0; t < seconds; t += step)
            engine.Frame(step);
    }

    // --- the player's taps

    // What a tap at the centre of `name` (a path, or the end of one) would reach now; nullopt when
    // nothing of that name can be tapped.
    std::optional<engine::ui::Tappable> Find(const std::string& name) const {
        std::optional<engine::ui::Tappable> found;
        for (auto& t : ui->events().Tappables()) {
            const bool match =
                t.name == name || (t.name.size() > name.size() &&
                                   t.name.compare(t.name.size() - name.size(), name.size(), name) == 0 &&
                                   t.name[t.name.size() - name.size() - 1] == '/');
            if (match && (!found || found->object == t.object))
                found = t;
            else if (match)
                ADD_FAILURE() << name << " is ambiguous: " << found->name << ", " << t.name;
        }
        return found;
    }
    // A press and release at the centre of `name`, a frame each; false when nothing of that name can be
    // tapped.
    [[nodiscard]] bool Tap(const std::string& name) {
        auto t = Find(name);
        if (!t) {
            ADD_FAILURE() << "nothing named " << name << " can be tapped";
            return false;
        }
        for (auto kind : {engine::PointerEvent::Kind::Down, engine::PointerEvent::Kind::Up}) {
            engine.input().Push(engine::PointerEvent{kind, 0, t->center, {}});
            Step();
        }
        return true;
    }

    // --- what the player does

    bool Holds(int item) const { return a->HaveItem(item); }
    int Held(int hand) const {
        auto* item = a->HandItem(hand);
        return item ? Links().FoodId(*item) : 0;
    }
    // Nothing queued, and the last task done.
    bool Idle() const {
        return (!a->activeCommand || a->activeCommand->IsCompleted()) && !a->CanPopCommand();
    }
    static int OrderOf(const RestRoom& room) { return room.currentActiveOrder; }
    static std::string RoomName(int i) { return "Rooms/Room" + std::to_string(i + 1); }

    // Fetches `item` by taps: the station that makes it, and the ones that make what it needs.
    [[nodiscard]] bool Fetch(int item) {
        using namespace hotel;
        auto take = [&](const char* station, int id) {
            if (Tap(station) && RunUntil([&] { return Holds(id); }, 30))
                return true;
            ADD_FAILURE() << "the assistant got no " << id << " at " << station << "; holds " << Held(0)
                          << ", " << Held(1) << "; does " << CommandName(a->activeCommand.get()) << " at "
                          << a->GetObject().Position().x << "," << a->GetObject().Position().y << " stopped "
                          << (a->NavAgent() ? a->NavAgent()->isStopped : false) << " anim " << a->currentAnim
                          << " ring " << a->CanPopCommand() << " playing "
                          << (coffee ? coffee->isPlaying : false);
            return false;
        };
        auto fromTray = [&](const char* station, WaterMachine* m, int id) {
            if (!RunUntil([&] { return !m->activeFoods.empty(); }, 30)) {
                ADD_FAILURE() << station << " has nothing ready";
                return false;
            }
            return take(station, id);
        };
        switch (item) {
        case kCoffee: return fromTray("Stations/CoffeeMachine", coffee, kCoffee);
        case kCake: return fromTray("Stations/CakeStand", cakeStand, kCake);
        case kCakeCream: return Fetch(kCake) && take("Stations/CreamStation", kCakeCream);
        case kDough: return take("Stations/Pantry", kDough);
        case kCroissant: {
            // The first plate: the dough set on it, cooked into a croissant, then taken.
            auto* plate = kitchen->kitchenSlots[0].Get();
            auto onPlate = [&](int id) {
                return plate->currentFood && Links().FoodId(*plate->currentFood) == id;
            };
            if (!onPlate(kCroissant) && !onPlate(kDough) &&
                !(Fetch(kDough) && Tap("Stations/Kitchen/Unlocked/Plate1")))
                return false;
            if (!RunUntil([&] { return onPlate(kCroissant); }, 30)) {
                ADD_FAILURE() << "the oven cooks nothing";
                return false;
            }
            return RunUntil([&] { return Idle(); }, 5) &&
                   take("Stations/Kitchen/Unlocked/Plate1", kCroissant);
        }
        case kTowels: return take("Stations/HousekeepingCart", kTowels);
        case kSouvenirBox: return take("Stations/BoxShelf", kSouvenirBox);
        }
        ADD_FAILURE() << "no station makes " << item;
        return false;
    }
    // The room's guest waits for an order; the player brings it and serves it.
    [[nodiscard]] bool Serve(int roomIndex) {
        RestRoom* room = rooms[static_cast<size_t>(roomIndex)];
        auto served = [room](size_t index) {
            return index < room->ordersRecord.size() && room->ordersRecord[index];
        };
        // An order waits that nobody has served yet (a served one shows until the next frame).
        if (!RunUntil(
                [&] { return OrderOf(*room) > 0 && !served(static_cast<size_t>(room->currentOrderIndex)); },
                30)) {
            ADD_FAILURE() << RoomName(roomIndex) << " asks for nothing";
            return false;
        }
        const int order = OrderOf(*room);
        const size_t index = static_cast<size_t>(room->currentOrderIndex);
        return RunUntil([&] { return Idle(); }, 10) && Fetch(order) && Tap(RoomName(roomIndex)) &&
               RunUntil([&] { return served(index); }, 30);
    }
    // The dirty room cleaned with the cart's towels.
    [[nodiscard]] bool Clean(int roomIndex) {
        RestRoom* room = rooms[static_cast<size_t>(roomIndex)];
        return RunUntil([&] { return room->state == RoomState::Dirt && Idle(); }, 60) &&
               Fetch(hotel::kTowels) && Tap(RoomName(roomIndex)) &&
               RunUntil([&] { return room->state == RoomState::Idle; }, 30);
    }
    // The guest at the head of the check-in line, once it waits there.
    CustomerController* CheckInHead(double seconds = 30) {
        CustomerController* head = nullptr;
        RunUntil(
            [&] {
                head = desk->waitingCustomers.empty() ? nullptr : desk->waitingCustomers.front().Get();
                return head && head->IsWaiting() && !desk->queueCustomers.empty() &&
                       desk->queueCustomers.front().Get() == head;
            },
            seconds);
        return head;
    }
    // The head of the check-in line taken to room `roomIndex`: the line's tap, then the room's.
    [[nodiscard]] CustomerController* CheckIn(int roomIndex) {
        CustomerController* guest = CheckInHead();
        if (!guest) {
            ADD_FAILURE() << "nobody waits to check in";
            return nullptr;
        }
        RestRoom* room = rooms[static_cast<size_t>(roomIndex)];
        if (!Tap("FrontDesk/CheckInLine") || !Tap(RoomName(roomIndex)) ||
            !RunUntil([&] { return room->state == RoomState::Occupied; }, 2))
            return nullptr;
        return guest;
    }
    // `guest` waits at the head of the check-out line; the line's tap, and it pays.
    [[nodiscard]] bool CheckOut(CustomerController* guest) {
        engine::Ref<CustomerController> g = guest;
        auto heads = [&] { return g && CheckOutHead() == g.Get() && !desk->CheckoutCoroutine; };
        if (!RunUntil(heads, 60)) {
            ADD_FAILURE() << "the guest never heads the check-out line: "
                          << (g ? fmt::format("state {} waiting {} at {},{}", static_cast<int>(g->state),
                                              g->IsWaiting(), g->GetObject().Position().x,
                                              g->GetObject().Position().y)
                                : std::string("gone"))
                          << " line " << desk->queueOutCustomers.size() << " waiting "
                          << desk->waitingOutCustomers.size();
            for (auto& q : desk->queueOutCustomers)
                if (q)
                    ADD_FAILURE() << q->GetObject().name << " state " << static_cast<int>(q->state)
                                  << " waiting " << q->IsWaiting() << " at " << q->GetObject().Position().x
                                  << "," << q->GetObject().Position().y << " command "
                                  << CommandName(q->activeCommand.get());
            return false;
        }
        return Tap("FrontDesk/CheckOutLine") &&
               RunUntil([&] { return !g || g->state != CustomerState::PreCheckOut; }, 10);
    }

    // `guest` stands in the station's line and waits there.
    static bool WaitsAt(RouteMachine* station, CustomerController* guest) {
        if (!station || !guest || !guest->IsWaiting())
            return false;
        auto& line = station->line.queueCustomers;
        return std::any_of(line.begin(), line.end(), [&](auto& g) { return g.Get() == &guest->GetObject(); });
    }
    // The station of the route that serves before check-in, and after check-out.
    RouteMachine* BeforeCheckIn() const { return preDesk ? static_cast<RouteMachine*>(preDesk) : gate; }
    RouteMachine* AfterCheckOut() const { return floats ? static_cast<RouteMachine*>(floats) : taxi; }
    // The tap target of a station: its object's path from the floor's holders.
    static std::string Named(const MachineBase* station) {
        const engine::Object& o = station->GetObject();
        return (o.parent() ? o.parent()->name + "/" : std::string()) + o.name;
    }

    static std::string CommandName(Command* c) {
        if (!c)
            return "none";
        const Command& command = *c;
        return typeid(command).name();
    }

    // --- frames

    bool RunUntil(const std::function<bool()>& done, double seconds = 30) {
        for (double t = 0; t < seconds; t += step) {
            if (done())
                return true;
            if (tapsCheckOut && CheckOutHead() && !desk->CheckoutCoroutine) {
                bills.push_back(CheckOutHead()->completedOrderIds);
                EXPECT_TRUE(Tap("FrontDesk/CheckOutLine"));
                continue;
            }
            Step();
        }
        return done();
    }
    // The player taps the check-out line whenever a guest waits at its head.
    bool tapsCheckOut = false;
    std::vector<std::vector<int>> bills; // what each guest checked out by the player had been served
    CustomerController* CheckOutHead() const {
        if (desk->waitingOutCustomers.empty() || desk->queueOutCustomers.empty())
            return nullptr;
        CustomerController* head = desk->waitingOutCustomers.front().Get();
        return head && head->IsWaiting() && desk->queueOutCustomers.front().Get() == head ? head : nullptr;
    }
    // The guests the desk has brought in, in order of arrival (empty references once gone).
    std::vector<engine::Ref<CustomerController>> arrivals;
    // The `n`th guest to arrive from the fixture's start (from 1), once it has.
    CustomerController* Arrival(size_t n, double seconds = 120) {
        RunUntil([&] { return arrivals.size() >= n; }, seconds);
        if (arrivals.size() < n) {
            ADD_FAILURE() << "guest " << n << " never came";
            return nullptr;
        }
        return arrivals[n - 1].Get();
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Floor::Step();
            for (auto& c : desk->activeCustomers)
                if (c && std::none_of(arrivals.begin(), arrivals.end(),
                                      [&](auto& r) { return r.Get() == c.Get(); }))
                    arrivals.push_back(c);
        }
    }
    void Run(double seconds) { Step(static_cast<int>(std::lround(seconds / step))); }
    std::vector<CustomerController*> Guests() const {
        std::vector<CustomerController*> out;
        for (auto* c : engine.FindObjectsOfType<CustomerController>())
            if (!c->IsFollower() && !c->GetObject().destroyQueued() && c->GetObject().activeInHierarchy() &&
                c->GetObject().parent() == nullptr)
                out.push_back(c);
        return out;
    }
    // The floor as the player sees it now, drawn from the baked art into `name`.png under
    // BRELLOW_SNAPSHOT_DIR; nothing without it.
    void Picture(const std::string& name) {
        if (!std::getenv("BRELLOW_SNAPSHOT_DIR"))
            return;
        if (!pictures) {
            pictures = std::make_unique<Offscreen>(engine);
            engine::Color::Parse("#fdf2e4", camera->background);
        }
        ASSERT_TRUE(pictures->ok());
        Step();
        engine::Image shot;
        ASSERT_TRUE(pictures->Shoot(shot, name + ".png"));
    }
    GameData Saved() {
        GameData d;
        std::string error;
        auto bytes = platform::ReadFile(savePath);
        if (!bytes) {
            ADD_FAILURE() << "nothing was saved";
            return d;
        }
        EXPECT_TRUE(DecodeSaveFile(*bytes, "PlumRover", d, error)) << error;
        return d;
    }

private:
    std::unique_ptr<Offscreen> pictures;

    // --- building

    engine::Object* Copy(const char* name, engine::Object& parent, glm::vec2 at,
                         const std::function<void(engine::Object&)>& setup = {}) {
        const engine::Object* t = library->FindTemplate(name);
        EXPECT_NE(t, nullptr) << name;
        if (!t)
            return nullptr;
        engine::Object* o = engine.Instantiate(*t, &parent, [&](engine::Object& copy) {
            copy.transform.localPosition = {at.x, at.y, 0};
            if (setup)
                setup(copy);
        });
        return o;
    }
    template <class S>
    S* Station(const char* templ, const char* name, engine::Object& parent, glm::vec2 at, int id,
               const std::function<void(S&)>& setup = {}) {
        engine::Object* o = Copy(templ, parent, at, [&](engine::Object& copy) {
            copy.name = name;
            auto* s = copy.GetComponent<S>();
            s->id = id;
            s->character = a;
            if (setup)
                setup(*s);
        });
        return o ? o->GetComponent<S>() : nullptr;
    }

    void Build() {
        using namespace hotel;
        // The floor under the stations: from the rooms' beds to the carpet, past both ends of it.
        auto* walkable = floor->FindRoot("Walkable")->GetComponent<engine::NavSurface>();
        walkable->size = {26, 6.9f};
        walkable->offset = {0, -1.35f};

        bus = floor->CreateRoot("Bus")->AddComponent<BusLog>();
        auto* controllers = floor->CreateRoot("Controllers");
        game = controllers->AddComponent<GameController>();
        game->timeOutClip = "sound/effects/countdown_warning";
        game->objectiveGainClip = "sound/effects/star";
        game->endGameClip = "sound/effects/level_win";
        controllers->AddComponent<OrderFactory>();
        floor->CreateRoot("PassHelper")->AddComponent<PassHelperController>()->keepAcrossScenes = false;
        floor->CreateRoot("FloorLinks")->AddComponent<FloorLinksConnector>();
        BuildScreens();
        BuildItems();

        // The staff first, asleep, so that the stations can name the assistant.
        auto* staff = floor->CreateRoot("Staff");
        staff->SetActive(false);
        a = Copy("assistant", *staff, {0, -0.5f})->GetComponent<AssistantCharacter>();

        auto* stations = floor->CreateRoot("Stations");
        auto* roomRow = floor->CreateRoot("Rooms");
        // Paris's rooms in their colours, the second one a double.
        const char* kinds[] = {"guest_room", "guest_room_double", "guest_room", "guest_room"};
        const float xs[] = {-5.8f, -2.0f, 1.8f, 4.8f};
        const int ids[] = {kRoom1, kRoom2, kRoom3, kRoom4};
        const char* tints[] = {"#3bb8b0", "#ff9f2e", "#9d6ee0", "#e8384f"};
        for (int i = 0; i < 4; ++i) {
            const std::string name = "Room" + std::to_string(i + 1);
            rooms.push_back(Station<RestRoom>(kinds[i], name.c_str(), *roomRow, {xs[i], 1.2f}, ids[i]));
            auto& room = rooms.back()->GetObject();
            if (auto* number = room.Find("Open/Plaque/Number"))
                number->GetComponent<engine::WorldText>()->text = std::to_string(i + 1);
            if (auto* tint = room.GetComponent<RoomTint>()) {
                engine::Color::Parse(tints[i], tint->color);
                tint->Apply();
            }
        }
        if (!route.Any()) {
            pantry = Station<KebabMachine>("pantry", "Pantry", *stations, {-8.4f, 0.2f}, kPantry,
                                           [](KebabMachine& s) { s.itemId = kDough; });
            kitchen =
                Station<Kitchen>("kitchen", "Kitchen", *stations, {-6.2f, -1.75f}, kOven, [&](Kitchen& k) {
                    for (auto& plate : k.kitchenSlots) {
                        plate->id = kOven;
                        plate->itemId = kCroissant;
                        plate->conditionItemId = kDough;
                        plate->character = a;
                    }
                });
            cream = Station<ToppingMachine>("topping_station", "CreamStation", *stations, {-3.3f, -1.15f},
                                            kCreamStation, [](ToppingMachine& s) {
                                                s.itemId = kCakeCream;
                                                s.conditionItemId = kCake;
                                            });
            cakeStand = Station<WaterMachine>("cake_stand", "CakeStand", *stations, {7.95f, 0.2f}, kCakeStand,
                                              [](WaterMachine& s) { s.itemId = kCake; });
            coffee = Station<WaterMachine>("water_machine", "CoffeeMachine", *stations, {6.2f, -1.75f},
                                           kCoffeeMachine);
            cart =
                Station<CleanRoom>("housekeeping_cart", "HousekeepingCart", *stations, {3.3f, -1.2f}, kCart);
        } else {
            coffee = Station<WaterMachine>("water_machine", "CoffeeMachine", *stations, {-0.5f, -0.4f},
                                           kCoffeeMachine);
            cart =
                Station<CleanRoom>("housekeeping_cart", "HousekeepingCart", *stations, {-4.0f, -1.4f}, kCart);
            BuildRouteStations(*stations);
        }
        staff->SetActive(true);

        // The front desk on the carpet, its lines running left and right; guests come in from the left
        // end of the carpet and leave at its right end.
        auto* looks = floor->CreateRoot("Guests");
        looks->SetActive(false);
        std::vector<engine::Object*> lookObjects;
        for (int i = 1; i <= 20; ++i)
            lookObjects.push_back(Copy(fmt::format("guest_{:02}", i).c_str(), *looks, {0, 0}));
        auto* deskObject = Copy("front_desk", *floor->CreateRoot("Desk"), {0, -3.9f}, [&](engine::Object& o) {
            o.name = "FrontDesk";
            auto* d = o.GetComponent<CustomerFactory>();
            for (auto* look : lookObjects)
                d->customerPrefabs.emplace_back(look);
            o.Find("SpawnPos")->transform.localPosition = {-12, -0.2f, 0};
            o.Find("DisposePos")->transform.localPosition = {12, -0.2f, 0};
            o.Find("ReceiptTable")->GetComponent<VirtualMachine>()->character = a;
        });
        desk = deskObject->GetComponent<CustomerFactory>();
        receiptTable = deskObject->Find("ReceiptTable")->GetComponent<VirtualMachine>();

        auto* cameraObject = floor->CreateRoot("Main Camera");
        cameraObject->transform.localPosition = {0, 0.6f, -10};
        camera = cameraObject->AddComponent<engine::Camera>();
        camera->size = 6.2f;
        engine::ui::UiSystem::Resources none;
        none.sprite = [](const std::string&) -> const engine::Sprite* { return nullptr; };
        none.font = [](const std::string&) -> engine::Font* { return nullptr; };
        ui = std::make_unique<engine::ui::UiSystem>(engine, none);
        ui->SetScreenSize({1920, 1080});
        engine::NavSurface::Current()->Rebuild();
        Step();
    }

    void BuildScreens() {
        auto* screens = floor->CreateRoot("Screens");
        auto machine = [&](const char* name, std::initializer_list<const char*> states) {
            auto* root = screens->AddChild(name);
            for (auto* s : states)
                root->AddChild(s);
            return root->AddComponent<engine::ui::StateMachine>();
        };
        main = machine("Main", {"LobbyState", "TargetState", "PlayState", "WinState", "LoseState"});
        main->GetObject().Child("LobbyState")->AddComponent<LobbyScreen>();
        popups = machine("Popups", {"Empty", "ViolateState", "SecondChanceState", "AdsSecondChanceState"});
        game->mainStateMachine = main;
        game->subStateMachine = popups;
    }

    // Paris's items; the route floor's also carry the souvenir and its box, and give the route's items a
    // worth of their own, as a later hotel's items do.
    void BuildItems() {
        using namespace hotel;
        auto* holder = floor->CreateRoot("ItemsHolder");
        holder->SetActive(false);
        auto* items = Copy("paris_items", *holder, {0, 0});
        auto* foods = items->Find("Foods")->GetComponent<FoodFactory>();
        auto* products = items->Find("Products")->GetComponent<ProductFactory>();
        if (route.Any()) {
            for (const char* t : {"food_souvenir", "food_souvenir_box"})
                Copy(t, *items->Find("Foods/Templates"), {0, 0}, [&](engine::Object& o) {
                    foods->foodPrefabs.emplace_back(o.GetComponent<brellow::Food>());
                });
            for (const char* t : {"product_souvenir", "product_souvenir_box"})
                Copy(t, *items->Find("Products/Templates"), {0, 0}, [&](engine::Object& o) {
                    products->foodPrefabs.emplace_back(o.GetComponent<HotelProduct>());
                });
            for (auto& f : foods->foodPrefabs)
                if (IsRouteItem(f->FoodId()))
                    f->foodBase.ingredientIds = {f->FoodId()};
            for (auto& p : products->foodPrefabs)
                if (IsRouteItem(p->FoodId()))
                    p->foodBase.ingredientIds = {p->FoodId()};
        }
        holder->SetActive(true);
    }
    static bool IsRouteItem(int id) {
        using namespace hotel;
        return id == kFlower || id == kSouvenir || id == kTaxi || id == kFloat;
    }

    void AddRouteTables() {
        using namespace hotel;
        auto& hotels = *HotelDataController::Instance();
        auto machine = [&](int id, std::vector<float> work, std::vector<int> count, std::vector<float> open) {
            MachineData& m = machineRecords.emplace_back();
            m.id = id;
            m.level = 1;
            m.unlock = 1;
            m.upgradePrices = {0, 100, 300};
            m.upgradeDuration = {0, 10, 60};
            m.workTimes = std::move(work);
            m.count = std::move(count);
            m.activeTimes = std::move(open);
            hotels.machinesData.push_back(&m);
        };
        machine(kPreCheckInDesk, {3, 2.5f, 2}, {1, 1, 1}, {0, 0, 0});
        machine(kWelcomeGate, {2, 2, 2}, {1, 1, 1}, {6, 8, 10});
        machine(kGarden, {3, 2.5f, 2}, {1, 1, 1}, {0, 0, 0});
        machine(kStall, {3, 2.5f, 2}, {4, 5, 6}, {0, 0, 0});
        machine(kBoxShelf, {1, 1, 1}, {1, 1, 1}, {0, 0, 0});
        machine(kTaxiStand, {2.5f, 2, 1.5f}, {1, 1, 1}, {0, 0, 0});
        machine(kFloatStorage, {2, 1.6f, 1.2f}, {1, 1, 1}, {0, 0, 0});
        auto ingredient = [&](int id, std::vector<int> golds) {
            IngredientData& i = ingredientRecords.emplace_back();
            i.id = id;
            i.level = 1;
            i.unlock = 1;
            i.upgradePrices = {0, 100, 300};
            i.upgradeDuration = {0, 10, 60};
            i.golds = std::move(golds);
            // Ahead of the built-in tables, whose hotels may sell the same item at their own price.
            hotels.ingredientsData.insert(hotels.ingredientsData.begin(), &i);
        };
        ingredient(kDeskService, {kDeskPrice, 8, 12});
        ingredient(kGateService, {kGatePrice, 6, 9});
        ingredient(kFlower, {kFlowerValue, 9, 11});
        ingredient(kSouvenir, {kSouvenirValue, 10, 12});
        ingredient(kTaxi, {kTaxiValue, 7, 9});
        ingredient(kFloat, {kFloatValue, 6, 8});
        auto& saved = DataController::Required().gameData().items;
        for (auto& m : machineRecords)
            saved.push_back(ItemState{m.id, 1, 0});
        for (auto& i : ingredientRecords)
            saved.push_back(ItemState{i.id, 1, 0});
    }

    void BuildRouteStations(engine::Object& stations) {
        using namespace hotel;
        using Before = RoutePlan::Before;
        using After = RoutePlan::After;
        if (route.beforeCheckIn == Before::Desk)
            preDesk =
                Station<SimplePreCheckInMachine>("pre_check_in_desk", "PreCheckInDesk", stations, {-8, -2.6f},
                                                 kPreCheckInDesk, [](auto& s) { s.itemId = kDeskService; });
        if (route.beforeCheckIn == Before::Gate)
            gate = Station<WelcomeGate>("welcome_gate", "WelcomeGate", stations, {-8.5f, -2.8f}, kWelcomeGate,
                                        [](auto& s) { s.itemId = kGateService; });
        if (route.garden)
            garden = Station<FlowerGarden>("flower_garden", "FlowerGarden", stations, {-9, 0.9f}, kGarden);
        if (route.stall) {
            stall = Station<SouvenirStall>("souvenir_stall", "SouvenirStall", stations, {7.6f, 0.5f}, kStall,
                                           [&](SouvenirStall& s) { s.refiller->character = a; });
            boxShelf = Station<KebabMachine>("kebab_station", "BoxShelf", stations, {3.0f, -1.4f}, kBoxShelf,
                                             [](KebabMachine& s) { s.itemId = kSouvenirBox; });
        }
        if (route.afterCheckOut == After::Floats)
            floats = Station<FloatStorage>(
                "float_storage", "FloatStorage", stations, {7.5f, -1.9f}, kFloatStorage, [](FloatStorage& s) {
                    s.GetObject().Find("Leave")->transform.localPosition = {5, -2.2f, 0};
                });
        if (route.afterCheckOut == After::Taxi)
            taxi = Station<TaxiMachine>(
                "taxi_stand", "TaxiStand", stations, {7.5f, -1.9f}, kTaxiStand, [](TaxiMachine& s) {
                    s.GetObject().Find("CarIn")->transform.localPosition = {-21.15f, -2.4f, 0};
                    s.GetObject().Find("CarOut")->transform.localPosition = {6, -2.4f, 0};
                });
    }
};

} // namespace brellow::test
