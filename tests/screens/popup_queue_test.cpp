// The lobby's popup queue: popups show one at a time in the order they came, none while the loading
// scene is up, and leaving the lobby drops them without letting any of them release the next visit's
// queue or touch the time scale.
#include "../foundation/support.h"
#include "foundation/bus/message_manager.h"
#include "screens/common/popup/queue_popup.h"

namespace brellow::test {
namespace {

struct QueueWorld {
    World world;
    QueuePopupController* queue = nullptr;
    engine::Object* popupTemplate = nullptr;

    QueueWorld() {
        world.Boot();
        world.engine.RegisterScene("Hotel_1", [this](engine::Scene& scene) {
            queue = scene.CreateRoot("PopupQueue")->AddComponent<QueuePopupController>();
            auto* templates = scene.CreateRoot("Templates");
            templates->SetActive(false);
            popupTemplate = templates->AddChild("Popup");
            popupTemplate->AddComponent<QueuePopup>();
        });
        world.engine.LoadScene("Hotel_1");
        world.Frames(0.1);
    }
    engine::Ref<engine::Object> Spawn() {
        return QueuePopupController::Spawn(*popupTemplate, *popupTemplate->parent());
    }
    static bool Shown(const engine::Ref<engine::Object>& popup) { return popup && popup->activeSelf(); }
    double& timeScale() { return world.engine.time().timeScale; }
};

TEST(PopupQueue, ShowsOnePopupAtATimeInTheOrderTheyCame) {
    QueueWorld w;
    auto a = w.Spawn(), b = w.Spawn(), c = w.Spawn();
    EXPECT_FALSE(QueueWorld::Shown(a)) << "hidden the moment it is made";
    EXPECT_EQ(a->parent(), &w.queue->GetObject());
    w.world.Frames(0.9);
    EXPECT_FALSE(QueueWorld::Shown(a)) << "the queue looks first a second after it starts";
    w.world.Frames(0.4);
    EXPECT_TRUE(QueueWorld::Shown(a));
    EXPECT_FALSE(QueueWorld::Shown(b));
    EXPECT_EQ(w.queue->Count(), 3);

    // The shown popup closes with the time scale still at 0: the queue puts it back and moves on.
    w.timeScale() = 0;
    a->GetComponent<QueuePopup>()->DestroyOnComplete();
    w.world.Frames(0.2);
    EXPECT_FALSE(a);
    EXPECT_EQ(w.timeScale(), 1);
    EXPECT_TRUE(QueueWorld::Shown(b));
    EXPECT_FALSE(QueueWorld::Shown(c));

    // A popup that stays in the scene releases the queue once, however often it is told to.
    b->GetComponent<QueuePopup>()->FakeDestroy();
    b->GetComponent<QueuePopup>()->FakeDestroy();
    w.world.Frames(0.2);
    EXPECT_TRUE(QueueWorld::Shown(c));
    EXPECT_EQ(w.queue->Count(), 1);
    w.world.engine.Destroy(b.Get());
    w.world.Frames(0.2);
    EXPECT_EQ(w.queue->Count(), 1) << "its later going releases nothing more";
    EXPECT_EQ(w.queue->Head(), c.Get());
}

TEST(PopupQueue, NothingShowsWhileTheLoadingSceneIsUp) {
    QueueWorld w;
    w.world.engine.RegisterScene("Loading", [](engine::Scene& scene) { scene.CreateRoot("Curtain"); });
    w.world.engine.LoadScene("Loading");
    auto a = w.Spawn();
    w.world.Frames(2);
    EXPECT_FALSE(QueueWorld::Shown(a));
    w.world.engine.UnloadSceneAsync("Loading");
    w.world.Frames(0.5);
    EXPECT_TRUE(QueueWorld::Shown(a));
}

TEST(PopupQueue, LeavingTheLobbyDropsEveryPopupWithoutReleasingOrUnpausing) {
    QueueWorld w;
    auto shown = w.Spawn(), waiting = w.Spawn();
    w.world.Frames(1.3);
    ASSERT_TRUE(QueueWorld::Shown(shown));

    // A level starts: the queue empties, and the popup that would never show is gone.
    MessageManager::Instance()->SendMessage(Message(KivMessageType::OnChangeScene));
    w.world.Frames(0.1);
    EXPECT_EQ(w.queue->Count(), 0);
    EXPECT_FALSE(waiting);
    ASSERT_TRUE(shown);

    // The level pauses; meanwhile the next visit queues a popup. The old popup closing now must
    // neither unpause the level nor take the new popup's place.
    w.timeScale() = 0;
    auto next = w.Spawn();
    w.world.engine.Destroy(shown.Get());
    w.world.Frames(0.1);
    EXPECT_EQ(w.timeScale(), 0);
    EXPECT_EQ(w.queue->Count(), 1);
    EXPECT_EQ(w.queue->Head(), next.Get());
    w.world.Frames(0.3);
    EXPECT_TRUE(QueueWorld::Shown(next));
}

TEST(PopupQueue, ADroppedHolderClosesTheScreenItOpenedOnlyWhenItShows) {
    QueueWorld w;
    w.popupTemplate->AddComponent<PopupHolder>();
    int shownClosed = 0, waitingClosed = 0;
    auto shown = w.Spawn(), waiting = w.Spawn();
    shown->GetComponent<PopupHolder>()->onDrop = [&] { ++shownClosed; };
    waiting->GetComponent<PopupHolder>()->onDrop = [&] { ++waitingClosed; };
    w.world.Frames(1.3);
    ASSERT_TRUE(QueueWorld::Shown(shown));

    // The level's start drops the queue before the lobby is even left; the lobby's later going
    // drops nothing more.
    w.queue->DropAll();
    MessageManager::Instance()->SendMessage(Message(KivMessageType::OnChangeScene));
    w.world.Frames(0.5);
    EXPECT_EQ(shownClosed, 1);
    EXPECT_EQ(waitingClosed, 0) << "what never opened has nothing to close";
    EXPECT_FALSE(waiting);
    EXPECT_EQ(w.queue->Count(), 0);
}

} // namespace
} // namespace brellow::test
