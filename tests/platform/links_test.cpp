/*
 * Runs a table of addresses through RecordingLinks, which keeps the ones it opens, and checks the
 * result of each call, the list of opened addresses and the logged refusals.
 */
#include "platform/links.h"
#include "support.h"

#include <gtest/gtest.h>

using namespace platform;
using platform::test::LogCapture;

namespace {

TEST(Links, OnlyWebAndMailAddressesAreOpened) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://brellow.example/support", true},
        {"http://brellow.example", true},
        {"HTTPS://Brellow.example/A", true},
        {"mailto:help@brellow.example?subject=Hotel", true},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"ftp://brellow.example", false},
        {"brellow.example", false},
        {"", false},
        {" https://brellow.example", false},
        {"https://brellow.example/a b", false},
        {"https://brellow.example/\n--flag", false},
        {"httpsx://brellow.example", false},
    };
    LogCapture log;
    RecordingLinks links;
    std::vector<std::string> expected;
    for (const Case& c : cases) {
        EXPECT_EQ(links.OpenUrl(c.url), c.opened) << c.url;
        if (c.opened)
            expected.push_back(c.url);
    }
    // Opened addresses are kept in order and exactly as given, capitals in the scheme included.
    EXPECT_EQ(links.opened(), expected);
    // One warning for each refusal: 15 cases less the 4 opened leaves 11.
    EXPECT_EQ(log.Count(engine::LogLevel::Warning, "refused"),
              static_cast<int>(std::size(cases) - expected.size()));
    // A refused address is logged as a warning and must not count as an error.
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);
}

} // namespace
