// The desktop's share: fixed answers for scripts, the drawn sheet's answer, and one share at a time.
#include "platform/share.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Plays both the platform's work queue and the waiting caller. Work handed to Post() sits in
// `posted` until Run(), and results that reach Done() collect in `got` in order. Both lambdas
// capture `this`, so an Answers must stay alive and in place while a share holds them.
struct Answers {
    std::vector<std::function<void()>> posted;
    std::vector<platform::ShareResult> got;
    auto Post() {
        return [this](std::function<void()> work) { posted.push_back(std::move(work)); };
    }
    auto Done() {
        return [this](platform::ShareResult r, const std::string&) { got.push_back(r); };
    }
    void Run() {
        // The queue is moved out first, so work that posts again while running waits for the next
        // Run() instead of growing the vector under this loop.
        auto work = std::move(posted);
        posted.clear();
        for (auto& w : work)
            w();
    }
};

TEST(DesktopShare, FixedModesAnswerAfterTheCall) {
    const std::pair<const char*, platform::ShareResult> modes[] = {
        {"ok", platform::ShareResult::Shared},
        {"cancel", platform::ShareResult::Cancelled},
        {"fail", platform::ShareResult::Failed}};
    for (auto [name, result] : modes) {
        platform::DesktopShare::Mode mode;
        ASSERT_TRUE(platform::DesktopShare::ParseMode(name, mode));
        Answers a;
        platform::DesktopShare share(a.Post(), mode);
        share.Open({"s", "t", "u", std::nullopt}, a.Done());
        EXPECT_TRUE(a.got.empty()) << "never from inside the call";
        a.Run();
        EXPECT_EQ(a.got, std::vector<platform::ShareResult>{result}) << name;
    }
    platform::DesktopShare::Mode mode;
    EXPECT_FALSE(platform::DesktopShare::ParseMode("yes", mode));
}

TEST(DesktopShare, TheSheetAnswersOnceAndANewShareCancelsTheOld) {
    Answers a;
    platform::DesktopShare share(a.Post());
    std::vector<std::string> shown;
    share.showSheet = [&](const platform::ShareRequest& r) { shown.push_back(r.subject); };
    share.Open({"first", "", "", std::filesystem::path("pic.png")}, a.Done());
    EXPECT_TRUE(share.WaitingForAnswer());
    EXPECT_EQ(share.LastRequest()->image, std::filesystem::path("pic.png"));
    // Opening again while the first sheet still waits settles the first share as Cancelled; the
    // answer below then belongs to the second, which gives Cancelled, Shared.
    share.Open({"second", "", "", std::nullopt}, a.Done());
    share.AnswerSheet(platform::ShareResult::Shared);
    share.AnswerSheet(platform::ShareResult::Shared); // nothing waits any more
    a.Run();
    EXPECT_EQ(shown, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(a.got, (std::vector<platform::ShareResult>{platform::ShareResult::Cancelled,
                                                         platform::ShareResult::Shared}));
    EXPECT_FALSE(share.WaitingForAnswer());

    platform::DesktopShare noSheet(a.Post());
    // No showSheet is set here. `a` is reused and already holds two results, so back() picks out
    // the newest.
    noSheet.Open({}, a.Done());
    a.Run();
    EXPECT_EQ(a.got.back(), platform::ShareResult::Failed) << "no sheet: the share fails";
}

} // namespace
