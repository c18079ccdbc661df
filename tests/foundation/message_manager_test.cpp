/*
 * Checks a message bus by the order in which its subscribers are called. Each listener adds its
 * label to one shared list of calls, and may then run a callback that changes subscriptions in the
 * middle of a dispatch. The tests send a message and compare that list with the expected order,
 * clearing it between steps. They cover changes during a walk, destroyed subscribers, and a
 * delayed message across a scene change.
 */
#include "foundation/bus/message_manager.h"

#include <gtest/gtest.h>

using namespace brellow;
using engine::Engine;

namespace {

std::vector<std::string> gCalls;

struct Listener : engine::Component, IMessageHandle {
    COMPONENT(Listener, engine::Component)
public:
    std::string label;
    std::function<void(Listener&)> onHandle;
    void Handle(const Message& m) override {
        // Logged before the callback runs, so the order of calls stays readable whatever the
        // callback does to the subscriptions.
        gCalls.push_back(label);
        if (onHandle)
            onHandle(*this);
    }
};

struct BusTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    engine::Scene* scene = nullptr;
    MessageManager* bus = nullptr;
    void SetUp() override {
        // The list is a global and outlives the fixture, so labels from an earlier test would
        // otherwise still be in it.
        gCalls.clear();
        engine.RegisterScene("Boot",
                             [](engine::Scene& s) { s.CreateRoot("Bus")->AddComponent<MessageManager>(); });
        engine.RegisterScene("Level",
                             [](engine::Scene& s) { s.CreateRoot("Bus")->AddComponent<MessageManager>(); });
        scene = engine.LoadScene("Boot");
        bus = MessageManager::Instance();
    }
    Listener* Make(const std::string& label, KivMessageType type = KivMessageType::OnGameStart) {
        auto* l = scene->CreateRoot(label)->AddComponent<Listener>();
        l->label = label;
        bus->AddSubcriber(type, l);
        return l;
    }
    void Send(KivMessageType type = KivMessageType::OnGameStart) { bus->SendMessage(Message(type)); }
};

TEST_F(BusTest, LastSubscribedFirstAndChangesDuringADispatch) {
    auto* a = Make("A");
    auto* b = Make("B");
    auto* c = Make("C");
    Send();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C", "B", "A"}));

    // B removes itself; C subscribes D. Everyone left is still called once, D only next time.
    gCalls.clear();
    Listener* d = nullptr;
    b->onHandle = [&](Listener& self) { bus->RemoveSubcriber(KivMessageType::OnGameStart, &self); };
    c->onHandle = [&](Listener&) {
        if (!d)
            d = Make("D");
    };
    Send();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C", "B", "A"}));
    gCalls.clear();
    c->onHandle = nullptr;
    Send();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"D", "C", "A"}));

    // A handler removing one not yet called is called again in its place, as written.
    gCalls.clear();
    // D, C, A are called from the end of the list A, C, D. Once D at index 2 removes C, D itself
    // sits at index 1, the next place visited, so it is called twice before A.
    d->onHandle = [&](Listener&) { bus->RemoveSubcriber(KivMessageType::OnGameStart, c); };
    Send();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"D", "D", "A"}));
    (void)a;
}

TEST_F(BusTest, NeverCallsADestroyedSubscriberOrReadsPastTheList) {
    auto* a = Make("A");
    Make("B");
    auto* c = Make("C");
    // C unsubscribes everyone: the walk must stay inside the shrunk list.
    c->onHandle = [&](Listener&) {
        for (auto* o : engine.FindObjectsOfType<Listener>())
            bus->RemoveSubcriber(KivMessageType::OnGameStart, o);
    };
    Send();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C"}));

    gCalls.clear();
    c->onHandle = nullptr;
    bus->AddSubcriber(KivMessageType::OnGameStart, a);
    bus->AddSubcriber(KivMessageType::OnGameStart, a); // once only
    // B is alive but not subscribed again, so it must stay silent too.
    bus->AddSubcriber(KivMessageType::OnGameStart, c);
    engine.Destroy(&a->GetObject()); // never unsubscribed
    engine.Frame(0.016);
    Send();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"C"}));
    Send(KivMessageType::OnWinGame); // nobody ever subscribed
}

TEST_F(BusTest, DelayedSendWaitsGameTimeAndOutlivesASceneChange) {
    Make("Lobby", KivMessageType::OnGoToHomeScreen);
    engine.time().timeScale = 0;
    bus->SendMessageWithDelay(Message(KivMessageType::OnGoToHomeScreen), 0.5f);
    // 60 frames make one real second, twice the delay, yet no game time passes at scale 0.
    for (int i = 0; i < 60; ++i)
        engine.Frame(1.0 / 60);
    EXPECT_TRUE(gCalls.empty());
    engine.time().timeScale = 1;

    // The level scene brings a second bus, which removes itself.
    engine.UnloadSceneAsync("Boot");
    engine.LoadSceneAsync("Level");
    for (int i = 0; i < 3; ++i)
        engine.Frame(1.0 / 60);
    EXPECT_EQ(MessageManager::Instance(), bus);
    // Make would use the Boot scene, which is unloaded by now, so this listener is built in Level
    // by hand.
    auto* fresh = engine.FindScene("Level")->CreateRoot("Home")->AddComponent<Listener>();
    fresh->label = "Home";
    bus->AddSubcriber(KivMessageType::OnGoToHomeScreen, fresh);
    // The 3 frames above and these 40 give about 0.72 s of game time, past the 0.5 s delay. Lobby
    // went with its scene, which leaves Home to answer.
    for (int i = 0; i < 40; ++i)
        engine.Frame(1.0 / 60);
    EXPECT_EQ(gCalls, (std::vector<std::string>{"Home"}));
    EXPECT_EQ(engine.FindObjectsOfType<MessageManager>().size(), 1u);
}

} // namespace
