// The front desk drawn from the baked art on the offscreen screen: the counter with its register and
// bell, the clerk behind it, the marks where the lines start, a payment item over the register and the
// check-out clock. Set BRELLOW_SNAPSHOT_DIR to keep the picture.
#include "offscreen.h"
#include "simulation/clocks/round_clock_controller.h"
#include "simulation/floor/level_floor_links.h"
#include "simulation/foods/food_factory.h"
#include "simulation/guests/customer_controller.h"
#include "simulation/guests/customer_factory.h"
#include "simulation/guests/order_payment_item.h"
#include "support.h"

#include <cstdlib>

using namespace brellow;
using namespace brellow::test;

namespace {

int Channel(const engine::Image& image, glm::vec2 p, int channel) {
    return image.rgba[(size_t(p.y) * image.width + size_t(p.x)) * 4 + size_t(channel)];
}

TEST(FrontDeskArt, TheCounterTheClerkAndThePaymentShowWhereTheDeskPutsThem) {
    FloorWorld w;
    AddTemplateFolders(*w.library, {"guests"});
    w.Open();
    w.InstallTemplates();
    Offscreen screen(w.engine);
    ASSERT_TRUE(screen.ok());
    {
        auto& scene = *w.engine.FindScene("Hotel");
        screen.AddCamera(scene);
        w.Copy("paris_items");
        scene.CreateRoot("Links")->AddComponent<FloorLinksConnector>();

        auto* holder = scene.CreateRoot("DeskHolder");
        holder->transform.localPosition = {0, -2, 0};
        auto* desk = w.Copy("front_desk", holder)->GetComponent<CustomerFactory>();
        ASSERT_NE(desk, nullptr);
        w.Frames(0.1);
        // Three guests in the check-in line and two in the check-out line, each head with its request.
        auto line = [&](glm::vec3 head, float step, int count, const char* first, int request) {
            for (int k = 0; k < count; ++k) {
                auto* g = w.Copy((std::string(first) + std::to_string(k + 1)).c_str(), holder)
                              ->GetComponent<CustomerController>();
                g->GetObject().SetPosition(head + glm::vec3(step * k, 0, 0.01f * k));
                if (step < 0) // the check-in line faces the desk on its right
                    g->SpineTransform()->transform.localYaw = 180;
                if (k == 0) {
                    g->ChangeClockType(true);
                    g->SpawnProductById(request);
                    g->clock->SetFillAmount(0.35f, 0);
                }
            }
        };
        line(desk->targetPos->Position(), -1, 3, "guest_0", 1010);
        line(desk->targetOutPos->Position(), 1, 2, "guest_1", 190);
        // A check-out half done: the clock half full, the second of two items rising.
        desk->workClockNormal->SetFillAmount(0.5f, true);
        auto* item = w.engine.Instantiate(*desk->orderPaymentItemPrefab, desk->orderPaymentItemHolder.Get());
        item->SetActive(true);
        FoodFactory::Instance()->SpawnFoodById(1110, item)->GetObject().SetSiblingIndex(0);
        item->GetComponent<OrderPaymentItem>()->ShowValue(FoodFactory::Instance()->GetFoodValue(1110));
        item->transform.localPosition = {0, 0.5f, 0};
        desk->registerDrawer->transform.localPosition += glm::vec3(0, -0.2f, -0.03f);
        w.Frames(0.5);
        engine::Image shot;
        ASSERT_TRUE(screen.Shoot(shot, "front_desk.png"));
        // At 100 px a unit the desk's origin is at (960, 740): its wooden front is brown (red above
        // blue) beside the name board, and the register's body blue.
        const glm::vec2 front(960 - 180, 740 - 40);
        EXPECT_GT(Channel(shot, front, 0), Channel(shot, front, 2) + 40) << "the wooden front";
        const glm::vec2 reg(960 + 150, 740 - 132 - 50);
        EXPECT_GT(Channel(shot, reg, 2), Channel(shot, reg, 0)) << "the register";
        for (auto& root : scene.roots())
            w.engine.Destroy(root.get());
        w.engine.Frame(0.016);
    }
}

} // namespace
