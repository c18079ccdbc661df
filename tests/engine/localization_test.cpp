#include "engine/text/localization.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Localization, FallsBackToCallerTextThenEnglishThenKey) {
    Localization l;
    l.SetTable("English", {{"continue", "Continue"}, {"only_en", "Only"}});
    l.SetTable("Vietnamese", {{"continue", "Tiếp tục"}});
    int changes = 0;
    l.onLanguageChanged.AddListener([&] { ++changes; });
    EXPECT_FALSE(l.SetLanguage("Klingon"));
    EXPECT_TRUE(l.SetLanguage("Vietnamese"));
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(l.Get("continue", "Continue"), "Tiếp tục");
    EXPECT_EQ(l.Get("only_en"), "Only");
    EXPECT_EQ(l.Get("only_en", "Given"), "Given");
    EXPECT_EQ(l.Get("nothing"), "nothing");
}

TEST(Localization, FormatsPositionalArguments) {
    EXPECT_EQ(FormatText("{0} is ready in {1}", {"Oven", "5 min"}), "Oven is ready in 5 min");
    EXPECT_EQ(FormatText("{2} {x} {", {"a"}), "{2} {x} {");
}
