// The floor's clocks and items drawn from the baked art on the offscreen screen: the rings fill from
// the top as the clock says, in their phase's colour, and every item shows its picture. Set
// BRELLOW_SNAPSHOT_DIR to keep the picture.
#include "offscreen.h"
#include "simulation/clocks/round_clock_controller.h"
#include "simulation/foods/food_factory.h"
#include "support.h"

#include <cstdlib>

using namespace brellow;
using namespace brellow::test;

namespace {

TEST(FloorArt, ClocksFillTheirRingsAndEveryItemShowsItsPicture) {
    FloorWorld w;
    w.Open();
    w.InstallTemplates();
    Offscreen screen(w.engine, false);
    ASSERT_TRUE(screen.ok());
    {
        auto& scene = *w.engine.FindScene("Hotel");
        screen.AddCamera(scene);

        // Top row: a patience clock in each phase and two work clocks; at 100 px a unit, x 0 is 960.
        struct Shown {
            const char* clock;
            float fill;
            int face;
            float x;
            int hue;
        } clocks[] = {{"round_clock", 0.3f, 0, -6, 1},
                      {"round_clock", 0.6f, 1, -3, 0},
                      {"round_clock", 0.9f, 2, 0, 0},
                      {"work_clock", 0.5f, 0, 3, 1},
                      {"work_clock_boost", 0.5f, 0, 6, 2}};
        auto* items = w.Copy("paris_items");
        (void)items;
        auto* products = ProductFactory::Instance();
        auto* foods = FoodFactory::Instance();
        const int requests[] = {1010, 1100, 1110, 1160, 190};
        for (size_t i = 0; i < std::size(clocks); ++i) {
            auto* holder = scene.CreateRoot("Clock" + std::to_string(i));
            holder->transform.localPosition = {clocks[i].x, 3, 0};
            auto* c = w.Copy(clocks[i].clock, holder)->GetComponent<RoundClockController>();
            c->SetFillAmount(clocks[i].fill, clocks[i].face);
            auto* request = products->SpawnFoodById(requests[i], holder);
            request->GetObject().transform.localPosition = {0, 0, -0.1f};
        }
        // Below: every picture, then every carried item.
        float x = -8.5f;
        for (int id : products->foodIds) {
            auto* p = products->SpawnFoodById(id, scene.CreateRoot("Picture" + std::to_string(id)));
            p->GetObject().parent()->transform.localPosition = {x, 0.6f, 0};
            x += 1.0f;
        }
        x = -8.5f;
        for (int id : foods->foodIds) {
            auto* f = foods->SpawnFoodById(id, scene.CreateRoot("Food" + std::to_string(id)));
            f->GetObject().parent()->transform.localPosition = {x, -1.6f, 0};
            x += 1.0f;
        }
        w.Frames(0.6);
        engine::Image shot;
        ASSERT_TRUE(screen.Shoot(shot, "floor_items.png"));

        // The ring (radius 38 art px, scaled 0.8) filled clockwise from the top: just right of the top
        // is filled, just left of it isn't.
        for (auto& c : clocks) {
            SCOPED_TRACE(c.clock + std::string(" ") + std::to_string(c.fill));
            const glm::vec2 centre(960 + c.x * 100, 540 - 3 * 100);
            const float r = 38 * 0.95f;
            EXPECT_EQ(Hue(shot, centre + glm::vec2(r * 0.26f, -r * 0.97f)), c.hue)
                << "filled just after the top";
            EXPECT_EQ(Hue(shot, centre + glm::vec2(-r * 0.26f, -r * 0.97f)), -1)
                << "the pale track before it";
        }
        // Every picture and item puts colour or outline at its middle, where the cream floor would be.
        const uint8_t* floor = Pixel(shot, {960, 1000});
        auto differs = [&](glm::vec2 p) {
            const uint8_t* px = Pixel(shot, p);
            int d = 0;
            for (int ch = 0; ch < 3; ++ch)
                for (int dy = -8; dy <= 8; dy += 4)
                    d = std::max(d, std::abs(Pixel(shot, p + glm::vec2(0, dy))[ch] - floor[ch]));
            (void)px;
            return d > 40;
        };
        for (size_t i = 0; i < products->foodIds.size(); ++i)
            EXPECT_TRUE(differs({960 + (-8.5f + i) * 100, 540 - 60})) << "picture " << products->foodIds[i];
        for (size_t i = 0; i < foods->foodIds.size(); ++i)
            EXPECT_TRUE(differs({960 + (-8.5f + i) * 100, 540 + 160})) << "item " << foods->foodIds[i];
        for (auto& root : scene.roots())
            w.engine.Destroy(root.get());
        w.engine.Frame(0.016);
    }
}

} // namespace
