/*
 * Runs scene XML through the whole loading path: the text goes into a SceneLibrary, Install hands
 * the library to the Engine, LoadScene builds the objects, and the tests read the components, refs
 * and event calls back. The small component types at the top supply the fields and operations that
 * the XML names, so they must be registered before a file is checked or built. Broken input takes
 * a shorter path, from the library through CheckAll to a list of problem texts. Tests share
 * nothing but the global log that Probe writes to, which the fixture clears before each one.
 */
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/signal.h"
#include "engine/scene/scene_library.h"
#include "testpaths/test_paths.h"

#include <cstdlib>
#include <gtest/gtest.h>

using namespace engine;

namespace scenetest {

enum class Mood { Happy, Bored, Angry };

} // namespace scenetest

// Stands outside the namespace and so takes the qualified type name.
// BrokenInputsNameTheFileAndLine expects the names back in this order, in "is not one of Happy,
// Bored, Angry", so a renamed or added value changes that text too.
ENUM_NAMES(scenetest::Mood, Happy, Bored, Angry)

namespace scenetest {

// Shared by every Probe in the process. Without the clear in SetUp, entries from an earlier test
// would break the checks that expect it to be empty.
std::vector<std::string> gLog;

struct Gem {
    std::string id;
    // EXPECT_EQ needs this to compare a Gem, and std::vector needs it to compare lists of them.
    bool operator==(const Gem&) const = default;
};
struct Sound { // a value type nobody registers a parser for
    std::string id;
};

// Has two fields so that an override can set one while a test checks that the other kept its
// template value.
class Label : public Component {
    COMPONENT(Label, Component)
public:
    std::string text;
    Color color = Color::White();
    FIELDS(text, color)
};

// The receiving end of the event tests. Each operation appends a line to calls, so a test sees
// which object was reached, with what argument and in what order. Between them the operations take
// no argument, a string, an int and a float, which lets the "calls" case try mismatched arguments.
class Target : public Component {
    COMPONENT(Target, Component)
public:
    std::vector<std::string> calls;
    void Ping() { calls.push_back("ping"); }
    void Load(const std::string& scene) { calls.push_back("load " + scene); }
    void Count(int n) { calls.push_back("count " + std::to_string(n)); }
    // The cast drops the fraction, so 3.0f is logged as "follow 3" and not as the "follow
    // 3.000000" that std::to_string gives for a float.
    void Follow(float v) { calls.push_back("follow " + std::to_string(static_cast<int>(v))); }
    OPERATIONS(Ping, Load, Count, Follow)
};

// A record with a ref in it. Offer nests it again, so resolving offers[0].reward.icon means going
// through a list and two records.
struct Reward {
    int coins = 0;
    Ref<Object> icon;
    RECORD(Reward, coins, icon)
};
struct Offer {
    std::string id;
    int price = 0;
    Reward reward;
    RECORD(Offer, id, price, reward)
};

// Gathers the field kinds under test in one component. The names listed in FIELDS are the ones the
// XML uses: plain values, refs and events are written as attributes, while the records reward and
// offers are written as child elements, one element for each list entry.
class Everything : public Component {
    COMPONENT(Everything, Component)
public:
    int count = 0;
    float speed = 0;
    double ratio = 0;
    bool flag = false;
    std::string title;
    glm::vec2 size{0, 0};
    glm::vec3 offset{0, 0, 0};
    Color tint;
    Mood mood = Mood::Happy;
    std::vector<int> steps;
    std::vector<std::string> names;
    std::vector<glm::vec2> path;
    std::vector<Mood> moods;
    // std::vector<bool> packs its bits and hands out proxy objects instead of bool&, so list code
    // that works for the other vectors may not work for this one.
    std::vector<bool> bits;
    Ref<Object> anchor;
    Ref<Label> label;
    std::vector<Ref<Label>> labels;
    Reward reward;
    std::vector<Offer> offers;
    // Passes no argument, so an operation that takes one can be bound here only with a fixed
    // value, as in Target.Load(Hotel_1). onValue passes a float, which Follow takes directly.
    Event onTap;
    Signal<float> onValue;
    Gem gem;
    std::vector<Gem> gems;
    FIELDS(count, speed, ratio, flag, title, size, offset, tint, mood, steps, names, path, moods, bits,
           anchor, label, labels, reward, offers, onTap, onValue, gem, gems)
};

// Kept apart from Everything because its sound field can't be parsed: the problem then shows only
// in the case that writes an Odd. Registering the type is no problem in itself.
class Odd : public Component {
    COMPONENT(Odd, Component)
public:
    Sound sound;
    FIELDS(sound)
};

// Logs its label with each wake step. Entries such as "a.Awake" also prove that fields are filled
// in before Awake runs; otherwise the label would still be empty there.
class Probe : public Component {
    COMPONENT(Probe, Component)
public:
    std::string label;
    FIELDS(label)
    void Awake() override { gLog.push_back(label + ".Awake"); }
    void OnEnable() override { gLog.push_back(label + ".OnEnable"); }
    void Start() override { gLog.push_back(label + ".Start"); }
};

} // namespace scenetest

namespace {

using namespace scenetest;

// Called by the fixture and again for each broken case, so both know the same types. A component
// that isn't added here is reported as unknown, as "Sprite" is in the tests.
void RegisterTestTypes(TypeRegistry& types) {
    types.Add<Label>();
    types.Add<Target>();
    types.Add<Everything>();
    types.Add<Odd>();
    types.Add<Probe>();
    // On failure the parser returns false and gives only the reason; the library puts the place in
    // front, so gem="glass" ends up as "assets/scenes/S.xml:9: Everything.gem: "glass" is not a
    // gem". The same parser reads the items of a std::vector<Gem>.
    types.AddValue<Gem>([](std::string_view text, Gem& out, std::string& error) {
        if (text != "ruby" && text != "opal") {
            error = "\"" + std::string(text) + "\" is not a gem";
            return false;
        }
        out.id = std::string(text);
        return true;
    });
}

// A panel frame with a title, a body and a close button; the button is a template of its own.
const char* kButton = R"xml(<template name="button">
  <object name="Button">
    <Everything onTap="Target.Ping" label="Label"/>
    <Target/>
    <object name="Label"><Label text="OK"/></object>
  </object>
</template>
)xml";
// Paths in here start from the panel's own root, so "Body" is the child of Panel wherever the
// panel is placed. "Close/Target.Ping" reaches into the included button, whose root goes by the
// name Close here. Tests that add this template must add kButton too.
const char* kPanel = R"xml(<template name="panel">
  <object name="Panel" position="0 0 -1">
    <Everything anchor="Body" label="Title/Label" onTap="Close/Target.Ping">
      <reward coins="1" icon="Body"/>
      <offers id="first"><reward icon="Title"/></offers>
    </Everything>
    <object name="Title"><object name="Label"><Label text="Title"/></object></object>
    <object name="Body"/>
    <include template="button" name="Close" position="400 300"/>
  </object>
</template>
)xml";

// GoogleTest builds a new fixture for each test, so engine, registry and library start out empty.
// The library is constructed from types and must stay declared after it; SetUp fills the registry
// only later, before any file is added.
struct SceneTest : ::testing::Test {
    Engine engine{Engine::Config{}};
    TypeRegistry types;
    SceneLibrary library{types};
    void SetUp() override {
        gLog.clear();
        // Starts the count afresh, so that TearDown judges only the errors of this test.
        ResetErrorCounts();
        RegisterTestTypes(types);
    }
    // Fails a test that logged an error it didn't announce with AllowError, even if its other
    // checks passed.
    void TearDown() override { EXPECT_EQ(UnexpectedErrorCount(), 0); }
    // Uses EXPECT because the ASSERT macros work only in functions that return void. A failed load
    // comes back as null, so callers check the result with ASSERT_NE before using it.
    Scene* Load(const std::string& name) {
        EXPECT_TRUE(library.Install(engine));
        return engine.LoadScene(name);
    }
};

TEST_F(SceneTest, EveryFieldKindIsReadFromItsText) {
    // Holder is written before Canvas, so its paths name objects that come later in the file. The
    // raw string needs its xml delimiter: values such as Load(Hotel_1)" contain the )" that would
    // end a plain raw string.
    library.AddScene("assets/scenes/Kinds.xml", R"xml(<scene name="Kinds">
  <object name="Holder" tag="desk" position="1 2 -0.5" rotation="90" yaw="180" scale="2 3">
    <Everything count="-3" speed="2.5" ratio="0.125" flag="true" title="  Lobby &amp; bar "
                size="3 4" offset="1 2 3" tint="#ff000080" mood="Bored"
                steps="1, 2,3" names="Front desk, Pool\, east" path="0 0, 1 2.5" moods="Angry, Happy"
                bits="true, false" anchor="Canvas" label="Canvas/Title" labels="Canvas/Title, Canvas/Later"
                onTap="Canvas/Title/Target.Ping; Target.Load(Hotel_1)"
                onValue="Target.Follow; Canvas/Title/Target.Count(7)" gem="opal" gems="ruby, opal">
      <reward coins="5" icon="Canvas/Title"/>
      <offers id="a" price="1"><reward coins="10" icon="Canvas/Later"/></offers>
      <offers id="b" price="2"/>
    </Everything>
    <Target/>
    <Label enabled="false"/>
  </object>
  <object name="Canvas" active="false">
    <object name="Title"><Label text="Shop" color="#336699"/><Target/></object>
    <object name="Later"><Label/></object>
  </object>
</scene>
)xml");
    Scene* scene = Load("Kinds");
    ASSERT_NE(scene, nullptr);
    Object* holder = scene->Find("Holder");
    Object* title = scene->Find("Canvas/Title");
    Object* later = scene->Find("Canvas/Later");
    auto* e = holder->GetComponent<Everything>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(holder->tag, "desk");
    EXPECT_EQ(holder->transform.localPosition, glm::vec3(1, 2, -0.5f));
    EXPECT_EQ(holder->transform.localRotation, 90);
    EXPECT_EQ(holder->transform.localYaw, 180);
    // Two numbers set x and y and leave z at 1.
    EXPECT_EQ(holder->transform.localScale, glm::vec3(2, 3, 1));
    // Find reaches inactive objects as well; the lookups of Title and Later under this Canvas
    // depend on it.
    EXPECT_FALSE(scene->Find("Canvas")->activeSelf());
    EXPECT_FALSE(holder->GetComponent<Label>()->enabled());

    EXPECT_EQ(e->count, -3);
    EXPECT_EQ(e->speed, 2.5f);
    EXPECT_EQ(e->ratio, 0.125);
    EXPECT_TRUE(e->flag);
    EXPECT_EQ(e->title, "  Lobby & bar "); // strings are kept as written
    EXPECT_EQ(e->size, glm::vec2(3, 4));
    EXPECT_EQ(e->offset, glm::vec3(1, 2, 3));
    // ToRGBA8 puts red in the highest byte and alpha in the lowest, so the number reads like the
    // text: #ff000080 is 0xff000080.
    EXPECT_EQ(e->tint.ToRGBA8(), 0xff000080u);
    EXPECT_EQ(e->mood, Mood::Bored);
    EXPECT_EQ(e->steps, (std::vector<int>{1, 2, 3}));
    // The comma separates items and the space after it is dropped, while "\," keeps a comma inside
    // an item. That makes two names here, not three.
    EXPECT_EQ(e->names, (std::vector<std::string>{"Front desk", "Pool, east"}));
    // Commas separate the points and spaces separate the numbers within a point.
    EXPECT_EQ(e->path, (std::vector<glm::vec2>{{0, 0}, {1, 2.5f}}));
    EXPECT_EQ(e->moods, (std::vector<Mood>{Mood::Angry, Mood::Happy}));
    EXPECT_EQ(e->bits, (std::vector<bool>{true, false}));
    EXPECT_EQ(e->gem, Gem{"opal"});
    EXPECT_EQ(e->gems, (std::vector<Gem>{{"ruby"}, {"opal"}}));
    // Six digits leave out alpha, which then becomes ff.
    EXPECT_EQ(title->GetComponent<Label>()->color.ToRGBA8(), 0x336699ffu);

    // Refs, forward ones included, and refs inside records.
    EXPECT_EQ(e->anchor.Get(), scene->Find("Canvas"));
    EXPECT_EQ(e->label.Get(), title->GetComponent<Label>());
    // Stops the test if the size is wrong, since the indexing below would run past the end of the
    // vector.
    ASSERT_EQ(e->labels.size(), 2u);
    EXPECT_EQ(e->labels[1].Get(), later->GetComponent<Label>());
    EXPECT_EQ(e->reward.coins, 5);
    EXPECT_EQ(e->reward.icon.Get(), title);
    ASSERT_EQ(e->offers.size(), 2u);
    EXPECT_EQ(e->offers[0].id, "a");
    EXPECT_EQ(e->offers[0].reward.coins, 10);
    EXPECT_EQ(e->offers[0].reward.icon.Get(), later);
    EXPECT_EQ(e->offers[1].price, 2);
    // Offer "b" has no reward element, so its record keeps the defaults and the ref is null.
    EXPECT_EQ(e->offers[1].reward.icon.Get(), nullptr);

    // Calls: a path names the target object, none names the event's own object.
    e->onTap.Invoke();
    // Follow receives the event's 3.0, while Count(7) has its argument fixed in the XML and
    // ignores the event's value. So title logs "count 7" and holder logs "follow 3".
    e->onValue.Invoke(3.0f);
    EXPECT_EQ(title->GetComponent<Target>()->calls, (std::vector<std::string>{"ping", "count 7"}));
    EXPECT_EQ(holder->GetComponent<Target>()->calls, (std::vector<std::string>{"load Hotel_1", "follow 3"}));
}

TEST_F(SceneTest, IncludesNestAndOverridesReachIntoThem) {
    library.AddTemplate("assets/templates/button.xml", kButton);
    library.AddTemplate("assets/templates/panel.xml", kPanel);
    library.AddScene("assets/scenes/Lobby.xml", R"xml(<scene name="Lobby">
  <object name="Canvas">
    <include template="panel" name="ShopPanel" position="10 20">
      <override path="Title/Label"><Label text="Shop"/></override>
      <override path="Close/Label"><Label color="#00ff00"/></override>
      <override path="Close" active="false">
        <Everything onTap="Canvas/ShopPanel/Body/Row/Target.Ping"/>
      </override>
      <add path="Body">
        <object name="Row"><Target/></object>
        <include template="button" name="Buy"/>
      </add>
    </include>
    <include template="panel" name="BankPanel"/>
  </object>
</scene>
)xml");
    Scene* scene = Load("Lobby");
    ASSERT_NE(scene, nullptr);
    Object* shop = scene->Find("Canvas/ShopPanel");
    Object* bank = scene->Find("Canvas/BankPanel");
    ASSERT_TRUE(shop && bank);
    // A position on the include replaces the template root's position as a whole: "10 20" gives z
    // = 0, not the -1 of the panel. BankPanel sets none and keeps 0 0 -1.
    EXPECT_EQ(shop->transform.localPosition, glm::vec3(10, 20, 0));
    EXPECT_EQ(bank->transform.localPosition, glm::vec3(0, 0, -1));

    // Overrides change only the copy they are written in, down to a nested include.
    EXPECT_EQ(shop->Find("Title/Label")->GetComponent<Label>()->text, "Shop");
    EXPECT_EQ(bank->Find("Title/Label")->GetComponent<Label>()->text, "Title");
    EXPECT_EQ(shop->Find("Close/Label")->GetComponent<Label>()->text, "OK"); // fields not named stay
    EXPECT_EQ(shop->Find("Close/Label")->GetComponent<Label>()->color.ToRGBA8(), 0x00ff00ffu);
    EXPECT_FALSE(shop->Find("Close")->activeSelf());
    EXPECT_TRUE(bank->Find("Close")->activeSelf());
    // The template must stay as written, or the next copy made from it would start with the shop's
    // text.
    EXPECT_EQ(library.FindTemplate("panel")->Find("Title/Label")->GetComponent<Label>()->text, "Title");

    // Each copy's refs point inside it, records included.
    for (Object* panel : {shop, bank}) {
        auto* e = panel->GetComponent<Everything>();
        EXPECT_EQ(e->anchor.Get(), panel->Child("Body"));
        EXPECT_EQ(e->label.Get(), panel->Find("Title/Label")->GetComponent<Label>());
        EXPECT_EQ(e->reward.icon.Get(), panel->Child("Body"));
        ASSERT_EQ(e->offers.size(), 1u);
        EXPECT_EQ(e->offers[0].reward.icon.Get(), panel->Child("Title"));
        auto* close = panel->Find("Close")->GetComponent<Everything>();
        EXPECT_EQ(close->label.Get(), panel->Find("Close/Label")->GetComponent<Label>());
        // Runs the panel's call and then the button's own. In bank both end at Close's Target. In
        // shop the override sends the second to Body/Row, an object that exists only through the
        // <add> written after it.
        e->onTap.Invoke();
        close->onTap.Invoke();
    }
    // Two pings for bank, one from the panel and one from the button. Shop's two are split between
    // Close and Row.
    EXPECT_EQ(bank->Find("Close")->GetComponent<Target>()->calls, (std::vector<std::string>{"ping", "ping"}));
    EXPECT_EQ(shop->Find("Close")->GetComponent<Target>()->calls, (std::vector<std::string>{"ping"}));
    EXPECT_EQ(shop->Find("Body/Row")->GetComponent<Target>()->calls, (std::vector<std::string>{"ping"}));

    // What <add> brings: a nested include whose own refs and calls point inside it.
    Object* buy = shop->Find("Body/Buy");
    ASSERT_NE(buy, nullptr);
    buy->GetComponent<Everything>()->onTap.Invoke();
    EXPECT_EQ(buy->GetComponent<Target>()->calls.size(), 1u);
    EXPECT_EQ(buy->GetComponent<Everything>()->label.Get(), buy->Find("Label")->GetComponent<Label>());
}

// A list set twice keeps the second one; the refs written in the first go nowhere.
TEST_F(SceneTest, FieldSetTwiceKeepsTheLaterValue) {
    library.AddTemplate("assets/templates/button.xml", kButton);
    library.AddTemplate("assets/templates/panel.xml", kPanel);
    // An <override> without a path applies to the root of the included template, here P. The scene
    // has no name attribute and is loaded by its file name, "Twice".
    library.AddScene("assets/scenes/Twice.xml", R"xml(<scene>
  <object name="Canvas">
    <include template="panel" name="P">
      <override>
        <Everything labels="Canvas/P/Title/Label"><offers id="x"><reward icon="Canvas/P/Body"/></offers></Everything>
      </override>
      <override>
        <Everything labels="Canvas/P/Title/Label, Canvas/P/Close/Label, Canvas/P/Title/Label">
          <offers id="y"/>
          <offers id="z"><reward icon="Canvas/P/Title"/></offers>
        </Everything>
      </override>
    </include>
  </object>
</scene>)xml");
    Scene* scene = Load("Twice");
    ASSERT_NE(scene, nullptr);
    Object* p = scene->Find("Canvas/P");
    auto* e = p->GetComponent<Everything>();
    // The first and third entries name the same Label; a list keeps duplicates.
    ASSERT_EQ(e->labels.size(), 3u);
    EXPECT_EQ(e->labels[1].Get(), p->Find("Close/Label")->GetComponent<Label>());
    ASSERT_EQ(e->offers.size(), 2u);
    EXPECT_EQ(e->offers[0].id, "y");
    // The dropped offer "x" had its icon ref in this same slot. If that old ref were still
    // resolved, it would land in "y", which sets no icon.
    EXPECT_EQ(e->offers[0].reward.icon.Get(), nullptr);
    EXPECT_EQ(e->offers[1].reward.icon.Get(), p->Child("Title"));
}

// Makes the copies with Instantiate at run time instead of through <include>. Refs and calls have
// to be moved from the template's objects to those of the copy in this path too.
TEST_F(SceneTest, TemplateCopiedTwiceGivesIndependentCopies) {
    library.AddTemplate("assets/templates/button.xml", kButton);
    library.AddTemplate("assets/templates/panel.xml", kPanel);
    library.AddScene("assets/scenes/Empty.xml", R"xml(<scene><object name="Canvas"/></scene>)xml");
    Scene* scene = Load("Empty");
    ASSERT_NE(scene, nullptr);
    const Object* panel = library.FindTemplate("panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->IsTemplate());
    Object* canvas = scene->Find("Canvas");
    Object* a = engine.Instantiate(*panel, canvas);
    Object* b = engine.Instantiate(*panel, canvas);
    ASSERT_TRUE(a && b);
    // Changes one copy after both exist, so any state shared between them would show in b.
    a->Find("Title/Label")->GetComponent<Label>()->text = "Changed";
    EXPECT_EQ(b->Find("Title/Label")->GetComponent<Label>()->text, "Title");
    for (Object* copy : {a, b}) {
        auto* e = copy->GetComponent<Everything>();
        EXPECT_EQ(e->anchor.Get(), copy->Child("Body"));
        EXPECT_EQ(e->reward.icon.Get(), copy->Child("Body"));
        EXPECT_EQ(e->offers[0].reward.icon.Get(), copy->Child("Title"));
        EXPECT_EQ(e->label.Get(), copy->Find("Title/Label")->GetComponent<Label>());
    }
    // The call must reach the Close button of this copy only, neither that of b nor that of the
    // template.
    a->GetComponent<Everything>()->onTap.Invoke();
    EXPECT_EQ(a->Find("Close")->GetComponent<Target>()->calls.size(), 1u);
    EXPECT_TRUE(b->Find("Close")->GetComponent<Target>()->calls.empty());
    EXPECT_TRUE(panel->Find("Close")->GetComponent<Target>()->calls.empty());
}

TEST_F(SceneTest, LoadedSceneWakesInSceneOrderParentsFirst) {
    library.AddTemplate("assets/templates/pair.xml", R"xml(<template name="pair">
  <object name="Pair"><Probe label="t"/><object name="Inner"><Probe label="u"/></object></object>
</template>)xml");
    library.AddScene("assets/scenes/Order.xml", R"xml(<scene name="Order">
  <object name="A">
    <Probe label="a"/>
    <object name="B"><Probe label="b"/></object>
    <include template="pair"/>
    <object name="Hidden" active="false"><Probe label="h"/></object>
  </object>
  <object name="C"><Probe label="c"/></object>
</scene>)xml");
    // Calls Install directly instead of going through Load, so that the log can be checked between
    // installing, checking and loading.
    EXPECT_TRUE(library.Install(engine));
    EXPECT_TRUE(gLog.empty()); // templates stay inert
    EXPECT_TRUE(library.CheckAll().empty());
    EXPECT_TRUE(gLog.empty()); // a check wakes nothing
    ASSERT_NE(engine.LoadScene("Order"), nullptr);
    // Runs one frame before the log is compared, so that Start has had its turn.
    engine.Frame(1.0 / 60);
    // Awake and OnEnable run as a pair on each object, depth first in file order, with the
    // included pair taking its place between B and C. Start follows in the same order, after the
    // last OnEnable. Hidden is inactive, so "h" is missing altogether.
    EXPECT_EQ(gLog, (std::vector<std::string>{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable", "t.Awake",
                                              "t.OnEnable", "u.Awake", "u.OnEnable", "c.Awake", "c.OnEnable",
                                              "a.Start", "b.Start", "t.Start", "u.Start", "c.Start"}));
}

TEST_F(SceneTest, SceneWithProblemsLogsThemAllAndIsNotLoaded) {
    library.AddScene("assets/scenes/Bad.xml", R"xml(<scene name="Bad">
  <object name="A"><Probe label="a"/><Label txt="x"/></object>
  <object name="B"><Sprite/></object>
</scene>)xml");
    std::vector<std::string> logged;
    // The sink holds a reference to the local vector, so it has to be removed again before this
    // test returns.
    SetLogSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error)
            logged.push_back(line);
    });
    // Without this the expected errors would fail the test in TearDown. It has to come before the
    // load that logs them.
    AllowError("Bad.xml");
    EXPECT_TRUE(library.Install(engine)); // the file reads; its problems show when it is built
    EXPECT_EQ(engine.LoadScene("Bad"), nullptr);
    SetLogSink({});
    EXPECT_EQ(engine.FindScene("Bad"), nullptr);
    // Object A has a valid Probe, but nothing may wake in a scene that isn't loaded.
    EXPECT_TRUE(gLog.empty());
    // Fixes only the first two lines; further errors about the failed load may follow them.
    ASSERT_GE(logged.size(), 2u);
    EXPECT_EQ(logged[0], "assets/scenes/Bad.xml:2: Label has no field \"txt\"");
    EXPECT_EQ(logged[1], "assets/scenes/Bad.xml:3: unknown component \"Sprite\"");
}

// One row of the table below. The files are added in the order given, and problems is the complete
// expected list in its expected order, so a missing, extra or moved problem fails the case.
struct BrokenCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files; // file name, text
    std::vector<std::string> problems;
};

TEST_F(SceneTest, BrokenInputsNameTheFileAndLine) {
    const std::vector<BrokenCase> cases = {
        {"unknown component and field",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A">
    <Sprite sprite="ui/panel"/>
    <Label txt="x"/>
  </object>
</scene>)xml"}},
         {"assets/scenes/S.xml:3: unknown component \"Sprite\"",
          "assets/scenes/S.xml:4: Label has no field \"txt\""}},
        {"values that don't parse, each on its own line",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A">
    <Everything
      count="x"
      mood="Sad"
      tint="red"
      size="1"
      flag="yes"
      gem="glass"
      steps="1, two"/>
  </object>
</scene>)xml"}},
         {"assets/scenes/S.xml:4: Everything.count: \"x\" is not a whole number",
          "assets/scenes/S.xml:5: Everything.mood: \"Sad\" is not one of Happy, Bored, Angry",
          "assets/scenes/S.xml:6: Everything.tint: \"red\" is not a colour (#rrggbb or #rrggbbaa)",
          "assets/scenes/S.xml:7: Everything.size: \"1\" needs 2 numbers",
          "assets/scenes/S.xml:8: Everything.flag: \"yes\" is not true or false",
          "assets/scenes/S.xml:9: Everything.gem: \"glass\" is not a gem",
          "assets/scenes/S.xml:10: Everything.steps: \"two\" is not a whole number"}},
        {"a value type nobody registered",
         {{"assets/scenes/S.xml", R"xml(<scene><object name="A"><Odd sound="ding"/></object></scene>)xml"}},
         {"assets/scenes/S.xml:1: Odd.sound: no value parser is registered for scenetest::Sound"}},
        {"placement",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A" position="1" scale="a b" active="no" colour="#fff"/>
  <object/>
</scene>)xml"}},
         {"assets/scenes/S.xml:2: active: \"no\" is not true or false",
          "assets/scenes/S.xml:2: position: \"1\" needs 2 or 3 numbers (x y [z])",
          "assets/scenes/S.xml:2: scale: \"a b\" needs 1 or 2 numbers (s, or x y)",
          "assets/scenes/S.xml:2: <object> has no attribute \"colour\"",
          "assets/scenes/S.xml:3: an <object> needs a name"}},
        {"refs",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A">
    <Everything anchor="Canvas/Nope" label="Canvas" labels="Canvas/Row, Canvas//Row"/>
  </object>
  <object name="Canvas"><object name="Row"/><object name="Row"/></object>
</scene>)xml"}},
         {"assets/scenes/S.xml:3: Everything.anchor: no object at \"Canvas/Nope\"",
          "assets/scenes/S.xml:3: Everything.label: \"Canvas\" has no Label",
          "assets/scenes/S.xml:3: Everything.labels: \"Canvas/Row\" is ambiguous: 2 objects there are named "
          "\"Row\"",
          "assets/scenes/S.xml:3: Everything.labels: empty name in path \"Canvas//Row\""}},
        {"records",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A">
    <Everything reward="5">
      <reward coin="5"/>
      <offers id="a" cost="1"/>
    </Everything>
  </object>
</scene>)xml"}},
         {"assets/scenes/S.xml:3: Everything.reward is a record: write it as a child element <reward .../>",
          "assets/scenes/S.xml:4: Everything.reward has no field \"coin\"",
          "assets/scenes/S.xml:5: Everything.offers has no field \"cost\""}},
        {"calls",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A">
    <Everything onTap="Target.Pong; Tarjet.Ping; Target.Count(many); Target.Count; Target.Ping(3)"/>
    <Everything onValue="Target.Count; Canvas/Target.Ping; Target.Load(x"/>
    <Target/>
  </object>
  <object name="Canvas"/>
</scene>)xml"}},
         {"assets/scenes/S.xml:3: Everything.onTap: \"Target.Pong\": Target has no operation \"Pong\"",
          "assets/scenes/S.xml:3: Everything.onTap: \"Tarjet.Ping\": unknown component \"Tarjet\"",
          "assets/scenes/S.xml:3: Everything.onTap: \"Target.Count(many)\": \"many\" is not a valid int",
          ("assets/scenes/S.xml:3: Everything.onTap: \"Target.Count\": Count needs an argument: the event "
           "passes none"),
          "assets/scenes/S.xml:3: Everything.onTap: \"Target.Ping(3)\": Ping takes no argument",
          ("assets/scenes/S.xml:4: Everything.onValue: \"Target.Count\": Count takes an int but the event "
           "passes a float"),
          "assets/scenes/S.xml:4: Everything.onValue: \"Target.Load(x\": the argument needs a closing \")\"",
          "assets/scenes/S.xml:4: Everything.onValue: \"Canvas\" has no Target"}},
        {"includes",
         {{"assets/templates/button.xml", kButton},
          {"assets/templates/panel.xml", kPanel},
          {"assets/scenes/S.xml", R"xml(<scene>
  <include template="nope"/>
  <include template="panel">
    <override path="Title/Nope"><Label text="x"/></override>
    <override path="Title"><Label text="x"/></override>
    <override path="Body"><object name="X"/></override>
    <add path="Body"><Labl/></add>
    <object name="Stray"/>
  </include>
</scene>)xml"}},
         {"assets/scenes/S.xml:2: no template named \"nope\"",
          "assets/scenes/S.xml:4: no object at \"Title/Nope\" in the included panel",
          "assets/scenes/S.xml:5: \"Title\" has no Label to override",
          "assets/scenes/S.xml:6: an <override> holds components whose fields it sets, not <object>",
          "assets/scenes/S.xml:7: unknown component \"Labl\"",
          "assets/scenes/S.xml:8: an <include> holds <override> and <add>, not <object>"}},
        {"a template's problems, and those who include it",
         {{"assets/templates/frame.xml", R"xml(<template name="frame">
  <object name="Frame"><Label size="2"/></object>
</template>)xml"},
          {"assets/scenes/S.xml", R"xml(<scene>
  <include template="frame"/>
</scene>)xml"}},
         {"assets/templates/frame.xml:2: Label has no field \"size\"",
          "assets/scenes/S.xml:2: template \"frame\" has problems"}},
        {"templates that include each other",
         {{"assets/templates/a.xml", R"xml(<template name="a">
  <object name="A"><include template="b"/></object>
</template>)xml"},
          {"assets/templates/b.xml", R"xml(<template name="b">
  <object name="B">
    <include template="a"/>
  </object>
</template>)xml"}},
         {"assets/templates/b.xml:3: templates include each other: a -> b -> a",
          "assets/templates/a.xml:2: template \"b\" has problems"}},
        {"files that don't read as scenes",
         {{"assets/scenes/S.xml", R"xml(<scene>
  <object name="A">
    <Label text="x">
  </object>
</scene>)xml"},
          {"assets/scenes/T.xml", "<template name=\"T\"/>"},
          {"assets/scenes/U.xml", "<scene name=\"Hotel_1\" music=\"x\"/>"},
          {"assets/templates/t.xml",
           "<template name=\"t\"><object name=\"A\"/><object name=\"B\"/></template>"}},
         {"assets/scenes/S.xml:4: broken XML: Start-end tags mismatch",
          "assets/scenes/T.xml:1: the file's root element is <template>, not <scene>",
          "assets/scenes/U.xml:1: <scene> has no attribute \"music\"",
          "assets/scenes/U.xml:1: the scene is named \"Hotel_1\" but its file is U.xml",
          "assets/templates/t.xml:1: a template holds exactly one <object> or <include>"}},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, which otherwise would not say which row failed.
        SCOPED_TRACE(c.name);
        // Each case gets its own registry and library, because nearly all of them reuse the name
        // assets/scenes/S.xml.
        TypeRegistry caseTypes;
        RegisterTestTypes(caseTypes);
        SceneLibrary lib(caseTypes);
        for (auto& [file, text] : c.files) {
            // The folder in the path decides whether the text is read as a scene or as a template.
            if (file.find("/scenes/") != std::string::npos)
                lib.AddScene(file, text);
            else
                lib.AddTemplate(file, text);
        }
        std::vector<std::string> found;
        // CheckAll finds the problems without Install or an engine, so broken files can be tested
        // without loading anything.
        for (auto& p : lib.CheckAll())
            found.push_back(p.Text());
        // EXPECT lets the loop go on, so one run shows every failing case.
        EXPECT_EQ(found, c.problems);
    }
}

TEST_F(SceneTest, FolderOfAssetsLoadsWithFilesNamedFromTheFolder) {
    // The path ends in a slash, for which std::filesystem gives an empty filename(). The names
    // must still begin with "assets/", as the problem text below shows.
    library.AddFolder((testpaths::SourceDir() / "tests/engine/fixtures/assets/").string());
    // Names are expected in alphabetical order, so the check doesn't depend on the order in which
    // the disk lists the files.
    EXPECT_EQ(library.TemplateNames(), (std::vector<std::string>{"badge", "button"}));
    EXPECT_EQ(library.SceneNames(), (std::vector<std::string>{"Broken", "Front"}));
    std::vector<std::string> problems;
    for (auto& p : library.CheckAll())
        problems.push_back(p.Text());
    EXPECT_EQ(problems,
              (std::vector<std::string>{"assets/scenes/Broken.xml:3: unknown component \"Sprite\""}));

    AllowError("Broken.xml");
    // Install succeeds although Broken.xml has a problem: the fault stops that scene from loading,
    // not the whole library.
    EXPECT_TRUE(library.Install(engine));
    EXPECT_EQ(engine.LoadScene("Broken"), nullptr);
    // Loading goes on after the failed scene, so Broken must leave the engine able to build
    // another one.
    Scene* front = engine.LoadScene("Front");
    ASSERT_NE(front, nullptr);
    Object* badge = front->Find("Desk/Badge");
    ASSERT_NE(badge, nullptr);
    EXPECT_EQ(badge->Find("Label")->GetComponent<Label>()->text, "Front desk");
    EXPECT_NE(library.FindTemplate("badge"), nullptr);
}

} // namespace
