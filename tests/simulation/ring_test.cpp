// The command ring and its per-frame loop, and the eleven kinds of command, on the assistant and on a
// stand-in guest that answers the wait commands.
#include "simulation/stations/machine_base.h"
#include "staff_support.h"

namespace brellow::test {
namespace {

using KMT = KivMessageType;

// A command the test opens when it likes; it counts how often it was started and asked.
struct Gate : Command {
    bool open = false;
    int executed = 0, asked = 0;
    explicit Gate(engine::Ref<CommandIndexTag> t = {}) {
        name = "Gate";
        tag = t;
    }
    void Execute(engine::Object&) override { ++executed; }
    bool IsCompleted() override {
        ++asked;
        return open;
    }
};

std::vector<Command*> Slots(const CharacterBase& c) {
    std::vector<Command*> out;
    out.reserve(c.commands.size());
    for (auto& s : c.commands)
        out.push_back(s.get());
    return out;
}

// A guest as the wait commands see it, with the guest's ring of one free slot per command.
class StandInGuest : public CharacterBase, public ICommandCustomer {
    COMPONENT(StandInGuest, CharacterBase)
public:
    engine::Object* waitTarget = nullptr;
    std::array<float, 3> waitTimes{};
    bool waitDone = false, conditionWait = true;
    int companionFollows = 0;
    std::vector<std::string> played;

    void OnEnable() override {
        MakeRing(commandLength);
        StartRoutine(PlayerLoop());
    }
    bool CanAddCommand() override { return SlotFree(lastIndex); }
    void AddCommand(std::shared_ptr<Command> c) override {
        if (StoreCommand(c))
            AdvanceLast();
    }
    bool CanPopCommand() override { return Oldest() != nullptr; }
    std::shared_ptr<Command> PopCommand() override { return TakeOldest(); }
    void PlayAnimation(const std::string& anim, bool) override {
        currentAnim = anim;
        played.push_back(anim);
    }
    void Handle(const Message&) override {}
    void StartWait(engine::Object* target, const std::array<float, 3>& times) override {
        waitTarget = target;
        waitTimes = times;
    }
    bool IsWaitDone() override { return waitDone; }
    bool ConditionWait() const override { return conditionWait; }
    void SetConditionWait(bool v) override { conditionWait = v; }
    void FollowCompanion() override { ++companionFollows; }

protected:
    void RestWhenIdle() override { PlayAnimation(IDLE, false); }
};

class StandInRoom : public engine::Component, public IOrderRoom {
    COMPONENT(StandInRoom, engine::Component)
public:
    engine::Object* customer = nullptr;
    std::vector<bool> orders;
    void SetCurrentCustomer(engine::Object* c) override { customer = c; }
    void DoOrders(bool isTutorial) override { orders.push_back(isTutorial); }
};

class StandInQueue : public engine::Component, public IQueueMachine {
    COMPONENT(StandInQueue, engine::Component)
public:
    std::vector<engine::Ref<engine::Object>> line;
    std::vector<engine::Ref<engine::Object>>& QueueCustomers() override { return line; }
};

TEST(Ring, TheAssistantTakesATaskOnlyIntoTwoFreeSlotsAndDropsWhatMeetsATakenOne) {
    Floor f;
    auto& a = f.MakeAssistant();
    ASSERT_EQ(a.RingLength(), 4);

    // A full ring: the next command is dropped and nothing moves.
    std::vector<std::shared_ptr<Gate>> gates;
    for (int i = 0; i < 4; ++i) {
        gates.push_back(std::make_shared<Gate>());
        a.AddCommand(gates.back());
    }
    const auto full = Slots(a);
    EXPECT_FALSE(a.CanAddCommand());
    a.AddCommand(std::make_shared<Gate>());
    EXPECT_EQ(Slots(a), full);
    EXPECT_EQ(a.firstIndex, 0);
    EXPECT_EQ(a.lastIndex, 0);

    // One slot freed by the loop: still no room for a task.
    f.Send(KMT::OnGameStart);
    EXPECT_EQ(a.activeCommand, gates[0]);
    EXPECT_FALSE(a.CanAddCommand()) << "one free slot is not enough for a walk and a work";

    // A fresh level: one task. While its walk runs its work holds a slot, and one more task fits.
    f.Send(KMT::OnGameEnd);
    auto walk = std::make_shared<Gate>(), work = std::make_shared<Gate>();
    a.AddCommand(walk);
    a.AddCommand(work);
    f.Send(KMT::OnGameStart);
    ASSERT_EQ(a.activeCommand, walk);
    EXPECT_TRUE(a.CanAddCommand());
    a.AddCommand(std::make_shared<Gate>());
    a.AddCommand(std::make_shared<Gate>());
    EXPECT_FALSE(a.CanAddCommand());

    // Again with one task; while its work runs, two more tasks fit.
    f.Send(KMT::OnGameEnd);
    walk = std::make_shared<Gate>();
    work = std::make_shared<Gate>();
    walk->open = true;
    a.AddCommand(walk);
    a.AddCommand(work);
    f.Send(KMT::OnGameStart);
    f.Step();
    ASSERT_EQ(a.activeCommand, work);
    for (int task = 0; task < 2; ++task) {
        EXPECT_TRUE(a.CanAddCommand()) << "task " << task;
        a.AddCommand(std::make_shared<Gate>());
        a.AddCommand(std::make_shared<Gate>());
    }
    EXPECT_FALSE(a.CanAddCommand());
}

TEST(Ring, AGuestsRingOfFourTakesFourAndTheFifthOnlyAfterAPop) {
    Floor f;
    auto* o = f.floor->CreateRoot("Guest");
    auto* g = o->AddComponent<StandInGuest>();
    for (int i = 0; i < 4; ++i)
        g->AddCommand(std::make_shared<Gate>());
    auto fifth = std::make_shared<Gate>();
    g->AddCommand(fifth);
    EXPECT_EQ(std::count(g->commands.begin(), g->commands.end(), fifth), 0) << "dropped without notice";
    f.Step(); // the loop pops the oldest
    g->AddCommand(fifth);
    EXPECT_EQ(std::count(g->commands.begin(), g->commands.end(), fifth), 1);
}

TEST(Ring, TheLoopStartsOneCommandAFrameAndKeepsTheLastOneAsking) {
    Floor f;
    auto& a = f.MakeAssistant();
    auto null = std::make_shared<NullCommand>();
    a.AddCommand(null);
    a.AddCommand(std::make_shared<AnimateCommand>("Greet", true));
    f.Send(KMT::OnGameStart); // the loop's first step runs at once
    EXPECT_EQ(a.activeCommand, null);
    EXPECT_EQ(null->name, "Null");
    EXPECT_NE(a.currentAnim, "Greet") << "the null command takes its own frame";
    f.Step();
    EXPECT_EQ(a.currentAnim, "Greet");
    EXPECT_EQ(a.spineTransform->transform.localYaw, 180) << "flipped";
    f.Step(10);
    EXPECT_EQ(a.currentAnim, "Greet") << "the assistant keeps its greeting when the ring runs empty";

    // An empty ring keeps its finished command as the active one, asks it every frame, and idles.
    auto last = std::make_shared<Gate>();
    last->open = true;
    a.AddCommand(last);
    f.Step();
    ASSERT_EQ(a.activeCommand, last);
    a.PlayAnimation("Work", false);
    const int asked = last->asked;
    f.Step(3);
    EXPECT_EQ(a.activeCommand, last);
    EXPECT_EQ(last->asked, asked + 3);
    EXPECT_EQ(a.currentAnim, "Idle");
    EXPECT_EQ(a.characterAnimator->currentState(), "Idle");
}

TEST(Commands, WalksFindTheFloorOrKeepTheirOldDestination) {
    Floor f;
    auto& a = f.MakeAssistant({-3, 0});
    auto* agent = a.NavAgent();
    f.Send(KMT::OnGameStart);

    // Started within 0.2 of where it already is: no run, done at the next frame, onComplete once.
    int completions = 0;
    a.AddCommand(std::make_shared<MoveCommand>(glm::vec2(-2.9f, 0.05f),
                                               std::function<void()>([&] { ++completions; })));
    a.PlayAnimation("Idle", false);
    f.Step();
    EXPECT_EQ(a.currentAnim, "Idle");
    f.Step(3);
    EXPECT_EQ(completions, 1);

    // A walk to the far side runs and arrives.
    auto there = std::make_shared<MoveCommand>(glm::vec2(3, 1));
    a.AddCommand(there);
    f.Step();
    EXPECT_EQ(a.currentAnim, "Run");
    f.Run(3);
    EXPECT_TRUE(there->IsCompleted());
    EXPECT_LT(glm::distance(glm::vec2(a.GetObject().Position()), glm::vec2(3, 1)), ARRIVE_DISTANCE);

    // No walkable point within 4 of the target: the destination stays, so the walk is already done.
    const glm::vec2 before = agent->destination();
    auto nowhere = std::make_shared<MoveCommand>(glm::vec2(40, 40));
    a.AddCommand(nowhere);
    f.Step();
    EXPECT_EQ(agent->destination(), before);
    EXPECT_EQ(nowhere->target, glm::vec2(40, 40));
    EXPECT_TRUE(nowhere->IsCompleted());

    // A target just off the floor walks to its nearest walkable point.
    auto edge = std::make_shared<MoveCommand>(glm::vec2(3, 6.5f));
    a.AddCommand(edge);
    f.Step();
    EXPECT_LT(edge->target.y, 5.01f);
    EXPECT_EQ(agent->destination(), edge->target);
    f.Run(1.5);
    ASSERT_TRUE(edge->IsCompleted());

    // A conditional walk without a check never walks; with one, it asks it with its payload.
    const glm::vec2 here = agent->destination();
    auto unchecked = std::make_shared<ConditionMoveCommand>(glm::vec2(-3, -2), nullptr, 0, nullptr);
    a.AddCommand(unchecked);
    f.Step();
    EXPECT_FALSE(unchecked->canProcess);
    EXPECT_TRUE(unchecked->IsCompleted());
    EXPECT_EQ(agent->destination(), here);
    int asked = -1;
    auto checked = std::make_shared<ConditionMoveCommand>(
        glm::vec2(-3, -2), [&](int payload) { return asked = payload, true; }, 7, nullptr);
    a.AddCommand(checked);
    f.Step();
    EXPECT_EQ(asked, 7);
    EXPECT_FALSE(checked->IsCompleted());
    EXPECT_EQ(a.currentAnim, "Run");
    f.Run(3);
    EXPECT_TRUE(checked->IsCompleted());
}

TEST(Commands, GuestCommandsWaitQueueOrderAndGo) {
    Floor f;
    auto* o = f.floor->CreateRoot("Guest");
    o->AddComponent<engine::NavAgent>()->speed = 5;
    auto* g = o->AddComponent<StandInGuest>();
    g->commandLength = 8;
    o->SetActive(false);
    o->SetActive(true);
    auto* desk = f.floor->CreateRoot("Desk");
    auto* room = f.floor->CreateRoot("Room")->AddComponent<StandInRoom>();
    auto* stall = f.floor->CreateRoot("Stall")->AddComponent<StandInQueue>();

    // Into the desk's line: straight there (no search for the floor), registered with the spawner.
    auto line = std::make_shared<MoveToQueueCommand>(glm::vec2(2, -1));
    g->AddCommand(line);
    f.Step();
    EXPECT_EQ(f.links.queued, std::vector<engine::Object*>{o});
    EXPECT_EQ(g->currentAnim, "Run");
    f.Run(1);
    EXPECT_TRUE(line->IsCompleted());

    // The wait faces the desk with its three phases and lasts until the guest says it is done.
    auto wait = std::make_shared<WaitCommand>(desk, std::array<float, 3>{8, 10, 8});
    g->AddCommand(wait);
    f.Step(2);
    EXPECT_EQ(g->waitTarget, desk);
    EXPECT_EQ(g->waitTimes, (std::array<float, 3>{8, 10, 8}));
    EXPECT_EQ(g->currentAnim, "Idle");
    EXPECT_FALSE(wait->IsCompleted());
    g->waitDone = true;
    EXPECT_TRUE(wait->IsCompleted());

    // A walk makes the companion follow; the stall's line and the room take the guest.
    g->AddCommand(std::make_shared<MoveCommand>(glm::vec2(2.05f, -1)));
    g->AddCommand(std::make_shared<AddToQueueCommand>(*stall));
    g->AddCommand(std::make_shared<OrderCommand>(room->GetObject()));
    f.Step(4);
    EXPECT_EQ(g->companionFollows, 1);
    ASSERT_EQ(stall->line.size(), 1u);
    EXPECT_EQ(stall->line[0].Get(), o);
    EXPECT_EQ(room->customer, o);
    EXPECT_EQ(room->orders, std::vector<bool>{false});

    // Held for the taxi until it releases the guest, then gone.
    auto taxi = std::make_shared<WaitConditionCommand>(*g);
    EXPECT_FALSE(g->conditionWait) << "the command's making holds the guest";
    g->AddCommand(taxi);
    g->AddCommand(std::make_shared<DisposeCommand>());
    f.Step(5);
    EXPECT_EQ(g->activeCommand, taxi);
    g->conditionWait = true;
    engine::Ref<engine::Object> gone(o);
    f.Step(3);
    EXPECT_FALSE(gone) << "the dispose command destroys the guest";
}

} // namespace
} // namespace brellow::test
