// Editing a text field: UTF-8 in and out, limits, refused characters, keys, focus and the caret.
#include "engine/ui/input_field.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

struct FieldTest : UiTest {
    InputField* field = nullptr;
    Label* text = nullptr;
    Label* placeholder = nullptr;
    std::vector<std::string> changes, ends;
    void SetUp() override {
        UiTest::SetUp();
        Object* canvas = MakeCanvas("Hud");
        Object* o = MakeBox(canvas, "Name", {0, 0}, {600, 80});
        Object* t = MakeNode(o, "Text", {0, 0}, {1, 1}, {0, 0}, {0, 0});
        text = t->AddComponent<Label>();
        text->alignment = Alignment::Left;
        placeholder = MakeNode(o, "Placeholder", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Label>();
        placeholder->text = "Your name";
        field = o->AddComponent<InputField>();
        field->textLabel = text;
        field->placeholder = placeholder;
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
        Frame();
    }
    void Type(const std::string& utf8) {
        engine.input().PushText(utf8);
        Frame();
    }
    void Key(KeyEvent::Key k, int times = 1) {
        for (int i = 0; i < times; ++i)
            engine.input().Push(KeyEvent{k, true});
        Frame();
    }
    glm::vec2 Mid() { return Centre(field->object()); }
};

TEST_F(FieldTest, TypedTextIsUtf8CountedInCodepointsAndLimited) {
    Tap(Mid());
    ASSERT_TRUE(field->focused());
    EXPECT_EQ(ui->events().selected(), field);
    Type("h\xC3\xA9llo"); // héllo
    EXPECT_EQ(field->text, "h\xC3\xA9llo");
    EXPECT_EQ(field->Length(), 5);
    EXPECT_EQ(field->caret(), 5);
    field->characterLimit = 7;
    Type("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"); // three CJK characters: two fit
    EXPECT_EQ(field->text, "h\xC3\xA9llo\xE6\x97\xA5\xE6\x9C\xAC");
    EXPECT_EQ(text->text, field->text) << "the label shows it";
    Type("x");
    EXPECT_EQ(field->Length(), 7);
    EXPECT_EQ(changes.size(), 2u) << "nothing changed, nothing sent";

    // A selection makes room: typing over it replaces it.
    field->SelectAll();
    Type("\xF0\x9F\x98\x80"); // an emoji, four bytes
    EXPECT_EQ(field->text, "\xF0\x9F\x98\x80");
    EXPECT_EQ(field->caret(), 1);
}

TEST_F(FieldTest, ControlCharactersAndBrokenBytesAreRefused) {
    Tap(Mid());
    Type("a\tb\x07\x7F"
         "c\r\n\xC2\x85"); // tab, bell, delete, CR, LF and a C1 control
    EXPECT_EQ(field->text, "abc");
    Type("\xFF"
         "d\xC3"); // a byte that starts nothing, and a sequence cut short
    EXPECT_EQ(field->text, "abcd");
    Type("\xE0\x80\xAF"); // an overlong '/'
    EXPECT_EQ(field->text, "abcd");
    field->SetText("x\ny\xF0\x9F\x98"); // from code too
    EXPECT_EQ(field->text, "xy");
}

TEST_F(FieldTest, KeysMoveAndDeleteWholeCodepoints) {
    Tap(Mid());
    Type("a\xF0\x9F\x98\x80"
         "b\xC3\xA9");
    Key(KeyEvent::Key::Left, 2);
    EXPECT_EQ(field->caret(), 2);
    Key(KeyEvent::Key::Backspace);
    EXPECT_EQ(field->text, "ab\xC3\xA9");
    Key(KeyEvent::Key::Delete);
    EXPECT_EQ(field->text, "a\xC3\xA9");
    Key(KeyEvent::Key::Home);
    Key(KeyEvent::Key::Backspace); // nothing before the start
    Key(KeyEvent::Key::Delete);
    EXPECT_EQ(field->text, "\xC3\xA9");
    Key(KeyEvent::Key::End);
    Key(KeyEvent::Key::Right);
    EXPECT_EQ(field->caret(), 1);
    Key(KeyEvent::Key::Delete); // nothing after the end
    EXPECT_EQ(field->text, "\xC3\xA9");
    field->SelectAll();
    Key(KeyEvent::Key::Left);
    EXPECT_EQ(field->caret(), 0) << "Left collapses a selection to its start";
    EXPECT_EQ(field->selectionEnd(), 0);
}

TEST_F(FieldTest, EnterEscapeAndATapElsewhereEndTheEdit) {
    field->SetText("Ada");
    changes.clear();
    Tap(Mid());
    Type("m");
    Key(KeyEvent::Key::Enter);
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ui->events().selected(), nullptr);
    EXPECT_EQ(ends, std::vector<std::string>{"Adam"});
    Type("s");
    EXPECT_EQ(field->text, "Adam") << "an unfocused field takes no text";

    Tap(Mid());
    Type("ina");
    Key(KeyEvent::Key::Escape);
    EXPECT_EQ(field->text, "Adam") << "Escape puts back what it had";
    EXPECT_EQ(ends.back(), "Adam");

    Tap(Mid());
    Type("!");
    Tap({5, 5});
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ends.back(), "Adam!");
    EXPECT_EQ(changes, (std::vector<std::string>{"Adam", "Adamina", "Adam", "Adam!"}));
}

// A tap puts the caret at the nearest boundary; a drag selects. Characters are 18 wide here.
TEST_F(FieldTest, TapsPlaceTheCaretAndDragsSelect) {
    field->SetText("abcdef");
    ui->Layout();
    const float left = Rt(text->object()).ScreenRect().min.x;
    const float y = Mid().y;
    Tap({left + 2.4f * 18, y});
    EXPECT_EQ(field->caret(), 2);
    Drag({left + 1.2f * 18, y}, {left + 4.4f * 18, y}, 4);
    EXPECT_EQ(field->selectionStart(), 1);
    EXPECT_EQ(field->selectionEnd(), 4);
    Type("X");
    EXPECT_EQ(field->text, "aXef");
}

// The caret blinks by real time, so it blinks in a paused game; the placeholder shows while empty.
TEST_F(FieldTest, CaretBlinksInRealTimeAndPlaceholderShowsWhenEmpty) {
    EXPECT_TRUE(placeholder->enabled());
    engine.time().timeScale = 0;
    Tap(Mid());
    EXPECT_TRUE(text->edit.visible);
    std::set<bool> seen;
    for (int i = 0; i < 90; ++i) {
        Frame();
        seen.insert(text->edit.caretOn);
    }
    EXPECT_EQ(seen.size(), 2u);
    Type("z");
    EXPECT_FALSE(placeholder->enabled());
    DrawList list;
    ui->Draw(list, ui->ScreenSize());
    EXPECT_FALSE(list.vertices().empty());
    Key(KeyEvent::Key::Enter);
    EXPECT_FALSE(text->edit.visible);

    field->interactable = false;
    Tap(Mid());
    EXPECT_FALSE(field->focused());
}

} // namespace
} // namespace uitest
