#include "engine/text/localization.h"

#include "engine/core/engine.h"
#include "engine/ui/graphic.h"
#include "engine/ui/localized_text.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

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
    // A key with no English text is noted, whether the caller gave its own text or not; one that
    // only another language lacks is not.
    EXPECT_EQ(l.Get("no_text_yet", "Given"), "Given");
    EXPECT_EQ(l.Missing(), (std::set<std::string>{"nothing", "no_text_yet"}));
    // What the current language lacks and English has is noted by language, for the galleries of
    // that language; nothing is noted while English is current.
    EXPECT_EQ(l.Untranslated(), (std::set<std::string>{"Vietnamese: only_en"}));
    EXPECT_TRUE(l.SetLanguage("English"));
    l.Get("only_en");
    EXPECT_EQ(l.Untranslated().size(), 1u);
    ASSERT_NE(l.Table("Vietnamese"), nullptr);
    EXPECT_EQ(l.Table("Vietnamese")->size(), 1u);
    EXPECT_EQ(l.Table("Klingon"), nullptr);
}

TEST(Localization, FormatsPositionalArguments) {
    EXPECT_EQ(FormatText("{0} is ready in {1}", {"Oven", "5 min"}), "Oven is ready in 5 min");
    EXPECT_EQ(FormatText("{2} {x} {", {"a"}), "{2} {x} {");
}

// A label with a key follows the language, falls back to the text written in the scene, and stops
// listening once disabled.
TEST(LocalizedText, FollowsTheLanguageWithTheSceneTextAsFallback) {
    Localization l;
    l.SetTable("English", {{"play", "Play"}});
    l.SetTable("French", {{"play", "Jouer"}});
    Localization::SetCurrent(&l);
    Engine engine{Engine::Config{}};
    engine.RegisterScene("Test", [](Scene&) {});
    Scene* scene = engine.LoadScene("Test");
    Object* o = scene->CreateRoot("Button");
    auto* label = o->AddComponent<ui::Label>();
    label->text = "Play!";
    auto* text = o->AddComponent<ui::LocalizedText>();
    text->key = "missing";
    engine.Frame(1.0 / 60);
    EXPECT_EQ(label->text, "Play!");
    text->SetKey("play");
    EXPECT_EQ(label->text, "Play");
    l.SetLanguage("French");
    EXPECT_EQ(label->text, "Jouer");
    o->SetActive(false);
    l.SetLanguage("English");
    EXPECT_EQ(label->text, "Jouer");
    o->SetActive(true);
    EXPECT_EQ(label->text, "Play");
    engine.Destroy(o);
    engine.Frame(1.0 / 60);
    l.SetLanguage("French"); // nobody listens to a destroyed label
    Localization::SetCurrent(nullptr);
}

// A language is a folder of tables, one per part of the game; a key given in two of them is a
// problem that names the file, and a broken file does not lose the others.
TEST(Localization, LoadsALanguageFromAFolderOfTables) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("loc_test_" + std::to_string(::getpid()));
    fs::create_directories(dir / "English");
    auto write = [](const fs::path& p, const char* text) { std::ofstream(p) << text; };
    write(dir / "English" / "lobby.json", R"({"play": "Play", "shop": "Shop"})");
    write(dir / "English" / "level.json", R"({"pause": "Pause", "play": "Again"})");
    write(dir / "English" / "broken.json", "{");
    write(dir / "French.json", R"({"play": "Jouer"})");
    Localization l;
    std::vector<std::string> problems;
    EXPECT_FALSE(l.LoadFolder(dir.string(), problems));
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("broken.json"), std::string::npos);
    EXPECT_NE(problems[1].find("\"play\" is given twice"), std::string::npos);
    EXPECT_EQ(l.Languages(), (std::vector<std::string>{"English", "French"}));
    EXPECT_EQ(l.Get("pause"), "Pause");
    EXPECT_EQ(l.Get("shop"), "Shop");
    EXPECT_TRUE(l.SetLanguage("French"));
    EXPECT_EQ(l.Get("play"), "Jouer");
    fs::remove_all(dir);
}
