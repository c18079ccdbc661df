#include "support.h"

using namespace brellow;
using namespace brellow::test;

// The class from money spent and levels passed, with the default thresholds: the first rule that holds
// wins, every comparison strict, any money at all making a payer.
TEST(PlayerClassify, ClassFromMoneyThenLevels) {
    struct Case {
        float spent;
        int passed;
        int expected;
    };
    const PlayerClassifyData defaults;
    for (auto [spent, passed, expected] : std::vector<Case>{{0, 0, 0},
                                                            {10, 0, 3},
                                                            {10.01f, 0, 4},
                                                            {20, 100, 4},
                                                            {50, 0, 5},
                                                            {50.5f, 0, 6},
                                                            {0.5f, 0, 3},
                                                            {0, 15, 0},
                                                            {0, 16, 1},
                                                            {0, 40, 1},
                                                            {0, 41, 2}})
        EXPECT_EQ(ClassifyPlayer(spent, passed, defaults), expected)
            << spent << " spent, " << passed << " passed";
}

// A record with fewer thresholds than the rules read never lifts anyone by the missing ones.
TEST(PlayerClassify, ShortThresholdListsLiftNobody) {
    PlayerClassifyData data;
    data.moneyThresholds = {10};
    data.levelThresholds = {};
    EXPECT_EQ(ClassifyPlayer(1000, 0, data), 4);
    EXPECT_EQ(ClassifyPlayer(0, 1000, data), 0);
    EXPECT_NE(CheckPlayerClassifyData(data), "");
}

// The controller reads the spent money and the passed levels afresh at every call; a remote record
// that gives only some keys keeps the defaults of the others; the built-in table is complete.
TEST(PlayerClassify, ControllerReadsTheLiveRecordAndTheRemoteValue) {
    AdsWorld w;
    w.world.remote.values["player_classify_data"] = R"({"levelThresholds":[2,5],
        "adsSettingsCollection":[{},{},{},{},{},{},{}],"adsFullConditions":[{},{},{},{},{},{},{"level":4}]})";
    auto& data = w.Boot();
    auto& classes = *PlayerClassifyController::Instance();
    EXPECT_EQ(classes.playerClassifyData.moneyThresholds, (std::vector<int>{10, 20, 50}));
    EXPECT_EQ(classes.GetPlayerClassifyLevel(), 0);
    data.gameData().levelsDoneByHotel[0] = 3;
    EXPECT_EQ(classes.GetPlayerClassifyLevel(), 1);
    data.gameData().levelsDoneByHotel[0] = 6;
    EXPECT_EQ(classes.GetPlayerClassifyLevel(), 2);
    w.world.prefs.SetFloat(PlayerClassifyController::TOTAL_IAP_SPENDED, 60);
    EXPECT_EQ(classes.GetPlayerClassifyLevel(), 6);
    EXPECT_EQ(classes.GetAdsFullCondition().level, 4);

    PlayerClassifyData builtIn;
    std::string error;
    ASSERT_TRUE(engine::ParseJson(*w.world.assets.Load("player_classify_data"), builtIn, error)) << error;
    EXPECT_EQ(CheckPlayerClassifyData(builtIn), "");
}

// An incomplete remote record is logged and the built-in table taken in its place.
TEST(PlayerClassify, IncompleteRemoteRecordFallsBackToTheBuiltInTable) {
    AdsWorld w;
    w.world.remote.values["player_classify_data"] = R"({"moneyThresholds":[1]})";
    LogCapture log;
    engine::AllowError("player_classify_data");
    w.Boot();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "player_classify_data"), 1);
    auto& classes = *PlayerClassifyController::Instance();
    EXPECT_EQ(classes.playerClassifyData.moneyThresholds, (std::vector<int>{10, 20, 50}));
    EXPECT_EQ(classes.playerClassifyData.adsSettingsCollection.size(), 7u);
}
