// The daily market's draw and saved offers, and the VIP offer's sale clock.
#include "../foundation/support.h"
#include "engine/core/log.h"
#include "foundation/util/utils.h"
#include "monetization/market/market.h"
#include "monetization/vip/vip_member.h"
#include "platform/preferences.h"
#include "support.h"

#include <gtest/gtest.h>

#include <fmt/format.h>
#include <set>

namespace brellow {
namespace {

// The roll runs from 0 to 999 and each limit belongs to the kind above it: for class 0, 199 gives
// kind 0 and 200 gives kind 1. Classes 3 to 6 can reach kind 3. The classes outside the range, 7
// and -1, give here what class 0 would.
TEST(MarketDraw, KindByClassAndRoll) {
    struct Case {
        int playerClass, r, kind;
    };
    const Case cases[] = {
        {0, 0, 0},   {0, 199, 0}, {0, 200, 1}, {0, 699, 1}, {0, 700, 2}, {0, 999, 2}, // no "high" at all
        {2, 999, 2}, {3, 99, 0},  {3, 100, 1}, {3, 899, 2}, {3, 900, 3}, {4, 749, 2}, {5, 750, 3},
        {6, 29, 0},  {6, 30, 1},  {6, 379, 2}, {6, 380, 3}, {6, 999, 3}, {7, 999, 2}, {-1, 200, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(market::DailyKind(c.playerClass, c.r), c.kind)
            << "class " << c.playerClass << ", r " << c.r;
}

// The seed is fixed, so the counts are the same at every run.
TEST(MarketDraw, HighPacksFollowTheClassWeights) {
    engine::Random random(7);
    int high0 = 0, high6 = 0;
    constexpr int N = 20000;
    for (int i = 0; i < N; ++i) {
        high0 += market::DailyKind(0, random.Range(0, 1000)) == 3;
        high6 += market::DailyKind(6, random.Range(0, 1000)) == 3;
    }
    EXPECT_EQ(high0, 0);
    // Class 6 gets kind 3 from roll 380 on, which is 620 of 1000 rolls. Over 20000 draws the share
    // strays by about 0.003, so 0.02 leaves ample room and still catches a wrong limit.
    EXPECT_NEAR(double(high6) / N, 0.62, 0.02);
}

TEST(MarketDraw, AmountsAreOneValueOrAHalfOpenRange) {
    engine::Random random(3);
    std::set<int> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(market::DrawAmount({5, 10}, random));
    // The upper end, 10, is not drawn. With five values and 400 draws, missing one of them by
    // chance is next to impossible.
    EXPECT_EQ(seen, (std::set<int>{5, 6, 7, 8, 9}));
    EXPECT_EQ(market::DrawAmount({42}, random), 42);

    const MarketModelChange noAds{8, 2, {3, 9}, 2, {1, 4}};
    const auto offer = market::DrawOffer(noAds, random);
    // The record has ranges, {3, 9} and {1, 4}, but for this item both amounts come out as 0
    // instead of being drawn.
    EXPECT_EQ(offer.amountItem, 0);
    EXPECT_EQ(offer.amountItemChange, 0);
    // Item and price are replaced whatever the record says: 1000000 for coins turns into a day
    // without interstitials for a video.
    const auto forced = market::NoAdsOffer(MarketModelChange{4, 1000000, {1}, 0, {150, 251}});
    EXPECT_EQ(forced.idItem, market::NO_ADS_ITEM);
    EXPECT_EQ(forced.idItemChange, market::VIDEO_PRICE);
    EXPECT_EQ(market::OfferLabel(forced), "offer4_ads_to_removead_or_reward");
}

TEST(MarketOffers, TextsPacksAndLabels) {
    // The amount of unlimited hearts is in seconds: 1800 / 60 = 30 minutes. Other items show a
    // plain count.
    EXPECT_EQ(market::AmountText({1, RewardId::UnlimitedHeart, 1800, 1, 5}), "x30m");
    EXPECT_EQ(market::AmountText({1, market::NO_ADS_ITEM, 0, 2, 0}), "1 Day");
    EXPECT_EQ(market::AmountText({1, 3000000, 2, 0, 200}), "x2");

    // Hearts, gems and coins go to fields of their own in the pack. Other ids go to `items`, with
    // the count at the same index of `amounts`.
    const Pack hearts = MarketChangeItem::GetPack({1, RewardId::UnlimitedHeart, 1800, 1, 5});
    EXPECT_EQ(hearts.unlimitedHeartTime, 1800);
    EXPECT_TRUE(hearts.items.empty());
    EXPECT_EQ(MarketChangeItem::GetPack({1, RewardId::Gem, 30, 0, 500}).gem, 30);
    EXPECT_EQ(MarketChangeItem::GetPack({1, RewardId::Coin, 300, 1, 10}).coin, 300);
    const Pack boost = MarketChangeItem::GetPack({1, 4000000, 2, 1, 10});
    EXPECT_EQ(boost.id, "market");
    EXPECT_EQ(boost.items, std::vector<int>{4000000});
    EXPECT_EQ(boost.amounts, std::vector<int>{2});

    // The label follows the price kind: 0 is coins, 1 is gems, 2 is a video.
    EXPECT_EQ(market::OfferLabel({1, 1000000, 1, 0, 100}), "offer3_gold_to_item");
    EXPECT_EQ(market::OfferLabel({1, 1000000, 1, 1, 10}), "offer2_gem_to_item");
    EXPECT_EQ(market::OfferLabel({1, 1000000, 1, 2, 1}), "offer1_ads_to_item");
    // Ids count in millions from zero, so 5000000 gives 4. The next one, 6000000, gives 1 and not
    // 5.
    EXPECT_EQ(MarketPackItem::getIndexItem(5000000), 4);
    EXPECT_EQ(MarketPackItem::getIndexItem(6000000), 1);
}

// A saved offer that is missing or doesn't read is reported as such, so the screen draws it again.
TEST(MarketOffers, ASavedOfferThatDoesNotReadIsDrawnAgain) {
    engine::AllowError("drawn again");
    // The last two are well-formed JSON and fail on their values: 7 is no price kind, and a price
    // can't be negative.
    for (const std::string text : {"", "{\"idPack\":", "[1,2]", "{\"idItemChange\":\"gems\"}",
                                   "{\"idItemChange\":7}", "{\"amountItemChange\":-5}"})
        EXPECT_FALSE(market::ReadOffer(text, "exchange offer 0")) << text;
    const auto good = market::ReadOffer(
        R"({"idPack":2,"idItem":2000000,"amountItem":1,"idItemChange":0,"amountItemChange":164})",
        "exchange offer 0");
    ASSERT_TRUE(good);
    EXPECT_EQ(good->amountItemChange, 164);

    // {"gem":5} has the right types but no id, and a pack without one is refused.
    for (const std::string text : {"", "null", "{\"gem\":\"many\"}", "{\"gem\":5}"})
        EXPECT_FALSE(market::ReadPack(text, "daily pack 0")) << text;
    EXPECT_TRUE(
        market::ReadPack(R"({"id":"com.lumetra.brellow.restaurant.dailylow1","gem":219})", "daily pack 0"));
}

// The last exchange slot of a player of class 2 or below: a video for a day without interstitials. A
// video that closes without its reward leaves the offer open; the reward marks it taken, and no
// interstitial trigger counts for the rest of the day.
TEST(MarketOffers, AVideoForADayWithoutInterstitials) {
    test::AdsWorld w;
    auto& data = w.Boot();
    w.provider->videoReady = true;
    auto* slot = w.world.engine.persistentScene().CreateRoot("Offer3")->AddComponent<MarketChangeItem>();
    slot->idItem = 3;
    slot->Reset(market::NoAdsOffer(MarketModelChange{8, 1000000, {1}, 0, {150, 251}}));

    slot->btnAds_Onclick();
    ASSERT_EQ(w.provider->videosShown, 1);
    // Closed without a reward before it, as when the player leaves the video early.
    w.provider->closed();
    EXPECT_FALSE(slot->Taken());
    EXPECT_FALSE(data.RemoveAdsInDay());

    slot->btnAds_Onclick();
    ASSERT_EQ(w.provider->videosShown, 2);
    // The reward comes first and the close after it; the close must not undo what the reward
    // marked.
    w.provider->reward();
    w.provider->closed();
    EXPECT_TRUE(slot->Taken());
    EXPECT_TRUE(data.RemoveAdsInDay());
    slot->btnAds_Onclick();
    EXPECT_EQ(w.provider->videosShown, 2) << "taken for the day";

    // With an interstitial ready, the day without ads is what holds all ten triggers back, not a
    // lack of something to show.
    w.provider->interstitialReady = true;
    for (int i = 0; i < 10; ++i)
        w.ads().ShowInterstitial(InterstitialTrigger::Win);
    EXPECT_EQ(w.provider->interstitialsShown, 0);
}

// A sale runs for 48 hours (172800 s), and a new one may start once seven days (604800 s) have
// passed. At exactly 172800 the sale is over, and at exactly 604800 it has not restarted yet; one
// second later it has.
TEST(VipSale, TheClockIsStrictAtBothEnds) {
    const double start = 800000000;
    struct Case {
        double since;
        bool sale, restarted;
    };
    const Case cases[] = {
        {0, true, false},       {172799, true, false}, {172800, false, false},
        {604800, false, false}, {604801, true, true},  {800000000, true, true}, // never stored: "0"
    };
    for (const auto& c : cases) {
        const auto check = CheckVipSale(start + c.since, start);
        EXPECT_EQ(check.sale, c.sale) << c.since;
        EXPECT_EQ(check.restarted, c.restarted) << c.since;
    }
    // At the very start the whole 172800 seconds are left, which is two days.
    EXPECT_EQ(FormatVipSaleLeft(VipSaleLeft(start, start)), "02d:00h:00m:00s");
    // 86400 + 3600 + 60 + 1.7 seconds: one of each unit, with the fraction dropped.
    EXPECT_EQ(FormatVipSaleLeft(90061.7), "01d:01h:01m:01s");
    // The badge has no days, so its hours run up to 47. A time already past shows as zeros.
    EXPECT_EQ(FormatVipBadge(172799), "47:59:59");
    EXPECT_EQ(FormatVipBadge(-3), "00:00:00");
}

// The stored start: none or unreadable starts a sale now, kept for the next check.
TEST(VipSale, ANewInstallStartsASaleAndKeepsIt) {
    test::World world;
    engine::AllowError("doesn't read");
    for (const char* stored : {"", "soon"}) {
        // The first pass stores nothing, the case of a new install. The second overwrites the
        // start that the first pass saved.
        if (*stored)
            Preferences().SetString(VIP_SALE_START_KEY, stored);
        EXPECT_TRUE(CheckVipSaleOff());
        // Needs the clock to stand still between the check and this line, so no frames may be run
        // in between.
        EXPECT_DOUBLE_EQ(VipSaleStart(), Utils::Now());
    }
    const double started = VipSaleStart();
    EXPECT_TRUE(CheckVipSaleOff());
    EXPECT_DOUBLE_EQ(VipSaleStart(), started) << "a running sale keeps its start";
}

// A sale that runs out in the popup's closing moment switches it to the normal price and still lets
// it close.
TEST(VipSale, ASaleEndingWhileThePopupClosesStillClosesIt) {
    test::World world;
    world.Boot();
    // Puts the start so far back that 0.1 seconds of the sale remain: enough to open at the sale
    // price, but over before the close delay and the extra 0.2 seconds have run.
    Preferences().SetString(VIP_SALE_START_KEY, fmt::format("{}", Utils::Now() - VIP_TIME_SALE_OFF + 0.1));
    auto* popup = world.engine.persistentScene().CreateRoot("PopUpVipMember");
    // Inactive until the component is on it, so that the popup opens as a whole with the stored
    // start in place.
    popup->SetActive(false);
    auto* offer = popup->AddComponent<VipMember>();
    popup->SetActive(true);
    ASSERT_EQ(offer->typePack, VipMember::TypePack::SALE);
    offer->OnClickClose();
    world.Frames(VipMember::CLOSE_DELAY + 0.2);
    // The switch to the normal price happens while the close is pending, and it must not cancel
    // that close.
    EXPECT_EQ(offer->typePack, VipMember::TypePack::DEFAULT);
    EXPECT_EQ(offer->pack.id, Constant::idPackVipmember);
    EXPECT_FALSE(popup->activeSelf()) << "the popup stayed open with its close button spent";
}

} // namespace
} // namespace brellow
