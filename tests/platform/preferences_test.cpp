#include "platform/files.h"
#include "platform/preferences.h"
#include "support.h"

#include <climits>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using namespace platform;
using engine::LogLevel;
using platform::test::LogCapture;
using platform::test::TempFolder;

namespace {

// Values come back from the file with their types: an int stays an int, a float a float (even a whole
// one), a string a string; asking for another type gives the fallback.
TEST(Preferences, RoundTripThroughTheFileKeepsTypes) {
    TempFolder dir;
    const fs::path file = dir / "prefs.json";
    {
        FilePreferences prefs(file);
        prefs.SetInt("coins", 1250);
        prefs.SetInt("lowest", INT_MIN);
        prefs.SetInt("highest", INT_MAX);
        prefs.SetFloat("volume", 0.1f);
        prefs.SetFloat("whole", 2.0f);
        prefs.SetFloat("tiny", 1e-30f);
        prefs.SetString("name", "Zoë \"the\" manager\n\t\\");
        prefs.SetString("empty", "");
        prefs.SetInt("replaced", 1);
        prefs.SetString("replaced", "now a string");
        prefs.SetInt("gone", 5);
        prefs.DeleteKey("gone");
        ASSERT_TRUE(prefs.Save());
    }
    FilePreferences prefs(file);
    EXPECT_EQ(prefs.GetInt("coins"), 1250);
    EXPECT_EQ(prefs.GetInt("lowest"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("highest"), INT_MAX);
    EXPECT_EQ(prefs.GetFloat("volume"), 0.1f);
    EXPECT_EQ(prefs.GetFloat("whole"), 2.0f);
    EXPECT_EQ(prefs.GetFloat("tiny"), 1e-30f);
    EXPECT_EQ(prefs.GetString("name"), "Zoë \"the\" manager\n\t\\");
    EXPECT_TRUE(prefs.HasKey("empty"));
    EXPECT_EQ(prefs.GetString("replaced"), "now a string");
    EXPECT_FALSE(prefs.HasKey("gone"));

    EXPECT_EQ(prefs.GetInt("whole", -1), -1);
    EXPECT_EQ(prefs.GetFloat("coins", -1), -1);
    EXPECT_EQ(prefs.GetString("coins", "none"), "none");
    EXPECT_EQ(prefs.GetInt("replaced", -1), -1);
    EXPECT_EQ(prefs.GetInt("missing", 7), 7);

    // The file reads as the player would expect.
    const nlohmann::json stored = nlohmann::json::parse(*ReadFile(file));
    EXPECT_TRUE(stored["coins"].is_number_integer());
    EXPECT_TRUE(stored["whole"].is_number_float());
    EXPECT_EQ(stored["volume"].dump(), "0.1");
    EXPECT_EQ(stored, prefs.ToJson());

    prefs.DeleteAll();
    ASSERT_TRUE(prefs.Save());
    EXPECT_EQ(nlohmann::json::parse(*ReadFile(file)), nlohmann::json::object());
}

// Many changes in a frame cost one write, at Flush; nothing changed (a value set again), nothing written. A
// failing write is logged once, not every frame, and tried again at the next change.
TEST(Preferences, FlushWritesChangesOnceAndReportsAFailureOnce) {
    LogCapture log;
    MemoryPreferences prefs;
    prefs.Flush();
    EXPECT_EQ(prefs.writes(), 0);
    for (int i = 0; i < 50; ++i)
        prefs.SetInt("taps", i);
    prefs.SetFloat("volume", 0.5f);
    EXPECT_TRUE(prefs.unsaved());
    prefs.Flush();
    prefs.Flush();
    EXPECT_EQ(prefs.writes(), 1);
    EXPECT_FALSE(prefs.unsaved());
    EXPECT_EQ(nlohmann::json::parse(prefs.written()), (nlohmann::json{{"taps", 49}, {"volume", 0.5}}));
    // A key set to the value it holds is no change; the same number as another type is.
    prefs.SetInt("taps", 49);
    prefs.SetFloat("volume", 0.5f);
    EXPECT_FALSE(prefs.unsaved());
    prefs.SetFloat("taps", 49);
    EXPECT_TRUE(prefs.unsaved());
    prefs.Flush();
    EXPECT_EQ(prefs.writes(), 2);
    EXPECT_EQ(prefs.GetInt("taps", -1), -1); // a float now
    prefs.SetInt("taps", 49);
    prefs.Flush();
    EXPECT_EQ(prefs.writes(), 3);

    engine::AllowError("the preferences can't be written");
    prefs.SetFailWrites(true);
    prefs.SetInt("taps", 50);
    for (int frame = 0; frame < 10; ++frame)
        prefs.Flush();
    EXPECT_EQ(log.Count(LogLevel::Error, "the preferences can't be written"), 1);
    EXPECT_TRUE(prefs.unsaved());
    EXPECT_FALSE(prefs.Save()); // Save says so itself, every time
    prefs.SetFailWrites(false);
    prefs.SetInt("taps", 51);
    prefs.Flush();
    EXPECT_EQ(prefs.writes(), 4);
    EXPECT_FALSE(prefs.unsaved());
    EXPECT_EQ(engine::UnexpectedErrorCount(), 0);

    // A number that JSON cannot hold is refused, not written as null.
    prefs.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("volume", std::numeric_limits<float>::infinity());
    EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
    EXPECT_EQ(log.Count(LogLevel::Warning, "volume"), 2);
}

// A damaged file is kept aside under its own name with a warning that names it; the game starts with
// empty preferences, and they save as usual.
TEST(Preferences, ADamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
    const std::string damaged[] = {
        "{\"coins\": 12",           // cut short
        "",                         // empty
        "[1, 2]",                   // not an object
        "{\"sound\": true}",        // a bool
        "{\"name\": null}",         // null
        "{\"list\": [1]}",          // an array
        "{\"inner\": {\"a\": 1}}",  // an object
        "{\"coins\": 3000000000}",  // too big for an int
        "{\"coins\": -3000000000}", // too small for an int
        "{\"volume\": 1e300}",      // too big for a float
        "{\"a\": 1} trailing",      // more after the object
    };
    for (const std::string& text : damaged) {
        TempFolder dir;
        LogCapture log;
        const fs::path file = dir / "prefs.json";
        ASSERT_TRUE(WriteFileAtomic(file, text));
        ASSERT_TRUE(WriteFileAtomic(dir / "prefs.json.damaged-1", "an earlier one"));

        FilePreferences prefs(file);
        EXPECT_EQ(prefs.ToJson(), nlohmann::json::object()) << text;
        EXPECT_EQ(*ReadFile(dir / "prefs.json.damaged-2"), text);
        EXPECT_EQ(*ReadFile(dir / "prefs.json.damaged-1"), "an earlier one");
        EXPECT_EQ(log.Count(LogLevel::Warning, "prefs.json.damaged-2"), 1) << text;
        EXPECT_EQ(engine::UnexpectedErrorCount(), 0);

        prefs.SetInt("coins", 3);
        ASSERT_TRUE(prefs.Save());
        EXPECT_EQ(FilePreferences(file).GetInt("coins"), 3) << text;
    }
}

// No file yet is a new player, not damage; and leaving flushes what was not saved.
TEST(Preferences, AMissingFileIsEmptyAndLeavingFlushes) {
    TempFolder dir;
    LogCapture log;
    {
        FilePreferences prefs(dir / "prefs.json");
        EXPECT_FALSE(prefs.HasKey("coins"));
        prefs.SetString("language", "fr");
    }
    EXPECT_TRUE(log.lines.empty());
    EXPECT_EQ(FilePreferences(dir / "prefs.json").GetString("language"), "fr");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"prefs.json"});
}

} // namespace
