// UI written in a scene file: the components are nameable, fields and calls bind, and the result
// answers taps.
#include "engine/scene/scene_library.h"
#include "engine/ui/register_ui.h"
#include "engine/ui/state_machine.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// Two screens sit side by side under the StateMachine, and initialState picks Lobby. Targets are
// written as object paths from the root: onClick names a component and an operation with its
// argument in brackets, and the scroll content names the Rows object, so renaming an object means
// changing those strings too. The title's colour markup is escaped because a raw < is not allowed
// in an XML attribute.
constexpr const char* kMenu = R"xml(<scene name="Menu">
  <object name="Canvas">
    <Canvas sortingOrder="1"/>
    <CanvasScaler matchWidthOrHeight="1"/>
    <object name="Screens">
      <RectTransform anchorMin="0 0" anchorMax="1 1" sizeDelta="0 0"/>
      <StateMachine initialState="Lobby"/>
      <object name="Lobby">
        <object name="Play">
          <RectTransform anchorMin="0.5 0" anchorMax="0.5 0" pivot="0.5 0" anchoredPosition="0 40" sizeDelta="320 120"/>
          <Image color="#5ab83c" type="Sliced"/>
          <Button onClick="Canvas/Screens/StateMachine.EnterStateByName(Shop)" pressedColor="#c0c0c0"/>
          <object name="Label"><Label text="Play" fontSize="48" outline="3" alignment="Center"/></object>
        </object>
      </object>
      <object name="Shop">
        <object name="Title"><Label text="&lt;color=#ffd966&gt;Shop&lt;/color&gt;" shrinkToFit="true"/></object>
        <object name="List">
          <RectTransform sizeDelta="600 400"/>
          <RectMask/>
          <ScrollRect content="Canvas/Screens/Shop/List/Rows" movementType="Clamped"/>
          <object name="Rows">
            <RectTransform anchorMin="0 1" anchorMax="1 1" pivot="0.5 1" sizeDelta="0 0"/>
            <VerticalLayout spacing="10" childAlignment="Top"/>
            <ContentSizeFitter verticalFit="PreferredSize"/>
          </object>
        </object>
      </object>
    </object>
  </object>
</scene>)xml";

// Component types must be registered before the library meets the XML that names them, and the
// scene must be installed before LoadScene can find it by name.
TEST_F(UiTest, ScenesBuildUiThatAnswersTaps) {
    TypeRegistry types;
    RegisterUiComponents(types);
    SceneLibrary library(types);
    library.AddScene("assets/scenes/Menu.xml", kMenu);
    ASSERT_TRUE(library.Install(engine));
    Scene* menu = engine.LoadScene("Menu");
    ASSERT_NE(menu, nullptr);
    Frame();

    auto* screens = menu->Find("Canvas/Screens")->GetComponent<StateMachine>();
    EXPECT_EQ(screens->CurrentStateName(), "Lobby");
    // Shop's title is in the scene as well, so an exact list proves the hidden screen is left out.
    EXPECT_EQ(ui->VisibleTexts(), std::vector<std::string>{"Play"});
    auto taps = ui->events().Tappables();
    ASSERT_EQ(taps.size(), 1u);
    EXPECT_EQ(taps[0].name, "Canvas/Screens/Lobby/Play");
    // The button's bottom edge is 40 up and its centre another 60, half of 120. That is 100 from
    // the bottom, or 980 with y down.
    EXPECT_EQ(taps[0].center, glm::vec2(960, 1080 - 40 - 60));

    Tap(taps[0].center);
    EXPECT_EQ(screens->CurrentStateName(), "Shop");
    EXPECT_EQ(ui->VisibleTexts(), std::vector<std::string>{"Shop"});
    // Shop has no Button, and its ScrollRect does not count as tappable.
    EXPECT_TRUE(ui->events().Tappables().empty());
}

} // namespace
} // namespace uitest
