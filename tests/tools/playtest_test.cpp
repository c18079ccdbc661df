// The parts of playtest that decide whether a script's checks hold.
#include "app/state_board.h"
#include "platform/clock.h"
#include "playtest/headless_run.h"
#include "playtest/options.h"
#include "playtest/script.h"

#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace playtest {
namespace {

using engine::Json;

TEST(PlaytestExpect, ComparesAsEachOperatorSays) {
    struct Case {
        const char* actual;
        const char* op;
        const char* expected;
        bool holds;
    };
    const Case cases[] = {
        {R"("Lobby")", "==", R"("Lobby")", true},
        {R"("Lobby")", "==", R"("Boot")", false},
        {"3", "==", "3.0", true},
        {"[1,2]", "!=", "[2,1]", true},
        {"2", "<", "3", true},
        {"3", "<", "3", false},
        {"3", "<=", "3", true},
        {"0.5", ">", "0.25", true},
        {"1", ">=", "2", false},
        {R"("b")", ">", R"("a")", true},
        // has: an element of an array, a key or part of an object, part of a string
        {R"(["Lobby","Popup"])", "has", R"("Popup")", true},
        {R"(["Lobby"])", "has", R"("Pop")", false},
        {R"([{"name":"Play","x":1},{"name":"Shop","x":2}])", "has", R"({"name":"Shop"})", true},
        {R"([{"name":"Play","x":1}])", "has", R"({"name":"Play","x":2})", false},
        {R"({"coins":5,"gems":1})", "has", R"("gems")", true},
        {R"({"coins":5,"hotel":{"id":2,"stars":3}})", "has", R"({"hotel":{"stars":3}})", true},
        {R"({"coins":5})", "has", R"({"coins":6})", false},
        {R"("Level 12 complete")", "has", R"("12")", true},
    };
    for (auto& c : cases) {
        const auto why = Compare(Json::parse(c.actual), c.op, Json::parse(c.expected));
        EXPECT_EQ(!why.has_value(), c.holds)
            << c.actual << " " << c.op << " " << c.expected << ": " << why.value_or("holds");
    }
}

TEST(PlaytestExpect, RefusesWhatCannotBeCompared) {
    EXPECT_EQ(Compare(Json::parse(R"("3")"), "<", Json::parse("4")),
              R"(is "3", which cannot be compared with 4)");
    EXPECT_EQ(Compare(Json::parse("3"), "has", Json::parse("3")), "is 3, which holds nothing");
    EXPECT_TRUE(Compare(Json::parse("3"), "=", Json::parse("3")).has_value());
}

TEST(PlaytestScript, CommentsStartAtAHashThatStartsAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"# a whole line", ""},
        {"wait 1 # then look", "wait 1 "},
        {"wait 1\t#tabbed", "wait 1\t"},
        {"type room#5", "type room#5"},
        {R"(expect /texts has "# 1 #" # why)", R"(expect /texts has "# 1 #" )"},
        {R"(expect /texts has "say \"#\" #" # why)", R"(expect /texts has "say \"#\" #" )"},
    };
    for (auto& [line, kept] : cases)
        EXPECT_EQ(WithoutComment(line), kept) << line;
}

TEST(PlaytestTap, NamesAreEndingsOfPathsAtASlash) {
    EXPECT_TRUE(PathEndsWith("Lobby/Canvas/Play", "Play"));
    EXPECT_TRUE(PathEndsWith("Lobby/Canvas/Play", "Canvas/Play"));
    EXPECT_TRUE(PathEndsWith("Lobby/Canvas/Play", "Lobby/Canvas/Play"));
    EXPECT_FALSE(PathEndsWith("Lobby/Canvas/Play", "lay"));
    EXPECT_FALSE(PathEndsWith("Lobby/Canvas/Play", ""));
    EXPECT_FALSE(PathEndsWith("Play", "Canvas/Play"));
}

TEST(PlaytestRun, ARequestInFlightHoldsTheNextFrameForTwoSecondsAtMost) {
    TemporaryFolder folder;
    app::GameOptions options;
    options.headless = true;
    options.assetsDir = BRELLOW_ASSETS_DIR;
    options.dataDir = folder.path();
    options.clock = 0;
    ErrorTally errors;
    HeadlessRun run(options, errors);
    ASSERT_TRUE(run.Start().ok());

    // The id of the one request in flight; 0: none.
    std::atomic<int> inFlight = 1;
    auto published = app::StateBoard::Publish(app::board::requestsInFlight, [&inFlight] {
        return inFlight ? Json::array({inFlight.load()}) : Json::array();
    });
    bool answered = false;
    std::thread network([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        run.game().engine().Post([&answered] { answered = true; });
        inFlight = 0;
    });
    run.Frame();
    network.join();
    EXPECT_TRUE(answered) << "the answer should arrive in the frame that the request held";

    inFlight = 2;
    auto timeFrame = [&run] {
        const double start = platform::MonotonicSeconds();
        run.Frame();
        return platform::MonotonicSeconds() - start;
    };
    const double held = timeFrame();
    EXPECT_GE(held, kRequestHoldSeconds);
    EXPECT_LT(held, kRequestHoldSeconds + 1);
    EXPECT_LT(timeFrame(), 0.5) << "a request that never ends holds one frame, not every one";
    run.Quit();
    EXPECT_EQ(errors.Unexpected(), 0);
}

} // namespace
} // namespace playtest
