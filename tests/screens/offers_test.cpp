// The timed offers: the rules that are plain arithmetic (countdowns, the stock counter, the hotel
// gift's tier, the calendar tests, single-precision stamps), and the offer popup on its real template
// closing once, whether or not its confirm question is answered, and the hotel gift's lobby button.
#include "../monetization/support.h"
#include "../simulation/templates.h"
#include "engine/anim/animation_library.h"
#include "engine/scene/scene_library.h"
#include "engine/text/localization.h"
#include "foundation/audio/button_click_audio.h"
#include "foundation/view/button_effect.h"
#include "foundation/view/skeleton_graphic.h"
#include "monetization/offers/offer_rules.h"
#include "monetization/offers/pack_controller.h"
#include "monetization/offers/pack_offers.h"
#include "screen_types.h"
#include "screens/common/popups/popups.h"

#include <cmath>
#include <cstdio>

using namespace brellow;
using namespace brellow::test;

namespace {

// The seconds of an "HH:MM:SS" countdown.
int Seconds(const std::string& text) {
    int h = 0, m = 0, sec = 0;
    EXPECT_EQ(std::sscanf(text.c_str(), "%d:%d:%d", &h, &m, &sec), 3) << text;
    return h * 3600 + m * 60 + sec;
}

double Stamp(int year, int month, int day, int hour, int minute = 0, int second = 0) {
    engine::LocalDate d;
    d.year = year, d.month = month, d.day = day, d.hour = hour, d.minute = minute, d.second = second;
    return engine::Calendar::SecondsOf(d);
}

TEST(OfferRules, CountdownsShowWholeHoursPastADay) {
    EXPECT_EQ(FormatOfferCountdown(50400), "14:00:00");
    EXPECT_EQ(FormatOfferCountdown(90061), "25:01:01");
    EXPECT_EQ(FormatOfferCountdown(59.9f), "00:00:59");
    EXPECT_EQ(FormatOfferCountdown(-5), "00:00:00");
}

TEST(OfferRules, TheStockFallsWithTheClockAndStartsAgainEachDay) {
    const int noon = 12 * 60;
    // First opened at noon with nothing stored: 500 less a quarter to a third of the minutes.
    EXPECT_EQ(std::floor(NextStock(0, STOCK_START, noon, STOCK_RATE_MIN, STOCK_RATE_MIN)), 320);
    EXPECT_EQ(std::floor(NextStock(0, STOCK_START, noon, STOCK_RATE_MAX, STOCK_RATE_MAX)), 251);
    // A minute later it is that much lower; the same minute leaves it.
    EXPECT_FLOAT_EQ(NextStock(noon, 300, noon + 1, 0.3f, 0.3f), 299.7f);
    EXPECT_FLOAT_EQ(NextStock(noon, 300, noon, 0.3f, 0.3f), 300);
    // After midnight (the minute went back) it starts from 500 less the minutes since midnight.
    EXPECT_FLOAT_EQ(NextStock(23 * 60, 12, 100, 0.25f, 0.3f), 475);
    // A drop below nothing starts again from 500, with the second draw over the whole day.
    EXPECT_FLOAT_EQ(NextStock(600, 10, 700, 0.25f, 0.3f), 500 - 0.3f * 700);
}

TEST(OfferRules, TheHotelGiftsTierFollowsTheClassWhenTheSaleIsMade) {
    const int expected[] = {0, 0, 0, 1, 2, 2, 3};
    for (int c = 0; c < 7; ++c)
        EXPECT_EQ(MakeProgressSale(2, c, 1000).iapType, expected[c]) << "class " << c;
    EXPECT_EQ(ProgressTier(ProgressSaleTiers(), -1), 0);
    EXPECT_EQ(ProgressTier(ProgressSaleTiers(), 9), 3);
    const ProgressSale sale = MakeProgressSale(4, 4, 1000);
    EXPECT_EQ(sale.hotel, 4);
    EXPECT_EQ(sale.packs, (std::vector<int>{1, 1, 1, 2, 3, 3, 4}));
}

TEST(OfferRules, TheWeekendRunsFortyEightHoursFromSaturdayMidnight) {
    // 2026-03-07 is a Saturday.
    const double saturday = Stamp(2026, 3, 7, 0);
    EXPECT_EQ(LatestSaturday(Stamp(2026, 3, 8, 10)), saturday);
    EXPECT_EQ(LatestSaturday(saturday), saturday);
    EXPECT_EQ(LatestSaturday(Stamp(2026, 3, 13, 23, 59)), saturday);
    EXPECT_EQ(LatestSaturday(Stamp(2026, 3, 14, 0, 0, 1)), Stamp(2026, 3, 14, 0));
    // Sunday 10:00, from the Saturday stamp kept as a float.
    const float kept = static_cast<float>(saturday);
    EXPECT_EQ(
        FormatOfferCountdown(static_cast<float>(172800 + static_cast<double>(kept) - Stamp(2026, 3, 8, 10))),
        "14:00:00");
    EXPECT_EQ(StartOfTomorrow(Stamp(2026, 3, 8, 10)), Stamp(2026, 3, 9, 0));
    EXPECT_EQ(StartOfTomorrow(Stamp(2026, 12, 31, 23, 59)), Stamp(2027, 1, 1, 0));
}

TEST(OfferRules, StoredStampsResolveToSixtyFourSeconds) {
    // A first showing at 10:00:30 is kept as a float: present-day stamps step by 64 s, so the
    // offer's remaining time is that of the stored stamp, not of the moment itself.
    const double shown = Stamp(2026, 3, 2, 10, 0, 30);
    const float kept = static_cast<float>(shown);
    EXPECT_NE(static_cast<double>(kept), shown);
    EXPECT_LE(std::abs(static_cast<double>(kept) - shown), 32);
    const double dayLater = shown + DAY_SECONDS;
    EXPECT_EQ(RemainingSingle(DAY_SECONDS, kept, dayLater) > 0, static_cast<double>(kept) > shown);
    EXPECT_EQ(RemainingSingle(DAY_SECONDS, kept, shown + DAY_SECONDS + 64), 0);
    EXPECT_GT(RemainingSingle(DAY_SECONDS, kept, shown + DAY_SECONDS - 64), 0);
}

TEST(OfferRules, WhoIsOfferedWhat) {
    constexpr int SUN = 0, TUE = 2, FRI = 5, SAT = 6;
    struct Case {
        bool bought;
        int day, cls;
        bool boughtToday, weekday, weekend;
    } cases[] = {
        {true, TUE, 3, false, true, false},  {true, FRI, 6, false, true, false},
        {true, TUE, 2, false, false, false}, {false, TUE, 3, false, false, false},
        {true, TUE, 4, true, false, false},  {true, SAT, 3, false, false, true},
        {true, SUN, 6, false, false, true},  {true, SUN, 2, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DailyUnlocked(c.bought, c.day, c.cls, c.boughtToday), c.weekday) << c.day << " " << c.cls;
        EXPECT_EQ(WeekendUnlocked(c.bought, c.day, c.cls), c.weekend) << c.day << " " << c.cls;
    }
    EXPECT_EQ(PayerTemplateIndex(6, 4), 3);
    EXPECT_EQ(PayerTemplateIndex(3, 4), 0);
    EXPECT_EQ(ClassTemplateIndex(6, 7), 6);
    // The flash sale: three losses in a row and short of speed boosts.
    EXPECT_TRUE(FlashUnlocked(3, 1, 1));
    EXPECT_FALSE(FlashUnlocked(2, 0, 0));
    EXPECT_FALSE(FlashUnlocked(5, 2, 0));
    EXPECT_FALSE(FlashUnlocked(5, 0, 2));
    // The starter pack: from level 6 of Paris, or any later hotel, for players who never bought.
    EXPECT_FALSE(StarterUnlocked(1, 5, false));
    EXPECT_TRUE(StarterUnlocked(1, 6, false));
    EXPECT_TRUE(StarterUnlocked(2, 1, false));
    EXPECT_FALSE(StarterUnlocked(2, 1, true));
}

// The offer popups on their real templates, over the built-in catalogue.
struct OfferWorld : AnimatedScreenAssets, AdsWorld {
    engine::Localization words;

    OfferWorld() {
        std::vector<std::string> problems;
        EXPECT_TRUE(words.LoadFolder((SourceDir() / "assets" / "text").string(), problems));
        engine::Localization::SetCurrent(&words);
        Boot();
        EXPECT_TRUE(library->Install(world.engine));
        world.engine.RegisterScene("Hotel_1", [](engine::Scene&) {});
        world.engine.LoadScene("Hotel_1");
        world.engine.SetActiveScene(world.engine.FindScene("Hotel_1"));
        world.Frames(0.1);
    }
    ~OfferWorld() { engine::Localization::SetCurrent(nullptr); }
    int Shown(const std::string& root) {
        int n = 0;
        for (auto* scene : {world.engine.FindScene("Hotel_1")})
            for (auto& r : scene->roots())
                n += r->name == root && r->activeInHierarchy() && !r->destroyQueued();
        return n;
    }
    ConfirmPanelController* Question() {
        for (auto& r : world.engine.FindScene("Hotel_1")->roots())
            if (r->name == "ConfirmPopup" && r->activeInHierarchy())
                return r->GetComponent<ConfirmPanelController>();
        return nullptr;
    }
};

TEST(OfferPopup, CancellingTheQuestionKeepsTheOfferAndConfirmingClosesItOnce) {
    OfferWorld w;
    auto* popup = PackController::Spawn("StarterPack1Popup");
    ASSERT_NE(popup, nullptr);
    int closed = 0;
    popup->AppendOnClose([&closed] { ++closed; });
    w.world.Frames(0.5);
    // Its lifetime counts from this first showing, from the catalogue's pack.
    EXPECT_EQ(popup->packLifeTime, 86400);
    EXPECT_TRUE(Preferences().HasKey("com.lumetra.hotel.tovary.starterpack10_first_spawn"));
    // The stamp is kept as a float, so the day counts from the stamp as stored, not from the moment.
    const float kept = Preferences().GetFloat("com.lumetra.hotel.tovary.starterpack10_first_spawn");
    EXPECT_EQ(popup->timeStamp, kept);
    EXPECT_NEAR(Seconds(popup->countDownText->text), 86400 + static_cast<double>(kept) - Utils::Now(), 1.5);

    popup->OnClickClose();
    w.world.Frames(0.2);
    ASSERT_NE(w.Question(), nullptr);
    w.Question()->OnClickCancel();
    w.world.Frames(0.5);
    EXPECT_EQ(w.Shown("StarterPack1Popup"), 1);
    EXPECT_FALSE(popup->hasClose);
    EXPECT_EQ(closed, 0);

    popup->OnClickClose();
    w.world.Frames(0.2);
    auto* question = w.Question();
    ASSERT_NE(question, nullptr);
    question->OnClickConfirm();
    question->OnClickConfirm();
    popup->ClosePanel();
    w.world.Frames(0.5);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(w.Shown("StarterPack1Popup"), 0);
}

TEST(OfferPopup, AStockPopupCountsToMidnightAndKeepsItsCount) {
    OfferWorld w; // the world's clock stands at 1996-12-23 10:45
    auto* popup = PackController::Spawn("Flash3Popup");
    ASSERT_NE(popup, nullptr);
    w.world.Frames(0.5);
    const auto date = Utils::ConvertFromUnixTime(Utils::Now());
    const int minute = date.hour * 60 + date.minute;
    const float count = Preferences().GetFloat(DAILY_SALE_COUNT, -1);
    EXPECT_GE(count, STOCK_START - STOCK_RATE_MAX * minute);
    EXPECT_LE(count, STOCK_START - STOCK_RATE_MIN * minute);
    EXPECT_EQ(Preferences().GetInt(TIME_STAMP_DAILY, -1), minute);
    EXPECT_EQ(popup->countLeftText->text,
              "Number for sale: " + std::to_string(static_cast<int>(std::floor(count))));
    const double left = StartOfTomorrow(Utils::Now()) - Utils::Now();
    EXPECT_NEAR(Seconds(popup->countDownText->text), left, 1.5);
}

// The hotel gift's lobby button names its hotel, and keeps the name when the player changes language.
TEST(HotelGiftButton, NamesItsHotelInEveryLanguage) {
    OfferWorld w;
    const engine::Object* screens = w.world.engine.templates().FindRoot("Screens");
    const engine::Object* original =
        screens ? screens->Find("LobbyState/OfferTemplates/GiftButton") : nullptr;
    ASSERT_NE(original, nullptr);
    engine::Object* copy = w.world.engine.Instantiate(*original, nullptr);
    ASSERT_NE(copy, nullptr);
    copy->SetActive(true);
    auto* button = copy->GetComponent<ProgressPackController>();
    ASSERT_NE(button, nullptr);
    button->Init(MakeProgressSale(2, 4, Utils::Now()));
    w.world.Frames(0.2);
    ASSERT_NE(button->packName.Get(), nullptr);
    EXPECT_EQ(button->packName->text, "LA's Gift");
    ASSERT_TRUE(w.words.SetLanguage("French"));
    w.world.Frames(0.2);
    EXPECT_EQ(button->packName->text, "LA's Gift");
    copy->SetActive(false);
    copy->SetActive(true);
    EXPECT_EQ(button->packName->text, "LA's Gift");
}

} // namespace
