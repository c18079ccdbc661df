#pragma once
// The tester's tools, shown only on a tester's device: win the running level now, add gems, wipe
// every save and setting, clear or max out every item upgrade, and jump to any level (optionally as
// if the level before had just been won). A small tab opens and folds the tools.
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/ui/input_field.h"

#include <optional>
#include <string>

namespace brellow {

class CheatButton : public engine::Component {
    COMPONENT(CheatButton, engine::Component)
public:
    static constexpr double JUMP_DELAY = 0.1; // real seconds between a level jump's settings and its save

    engine::Ref<engine::ui::InputField> gemAdd;
    engine::Ref<engine::ui::InputField> hotelText;
    engine::Ref<engine::ui::InputField> levelText;
    engine::Ref<engine::Object> tools; // the folding body
    FIELDS(gemAdd, hotelText, levelText, tools)

    void OnClickCheat();
    void OnClickAddGem();
    void OnClickResetData();
    void OnClickClearUpgrade();
    void OnClickMaxUpgrade();
    void OnClickGoToLevel();
    void OnClickGoToLevelAfterWin();
    void OnClickFold();
    OPERATIONS(OnClickCheat, OnClickAddGem, OnClickResetData, OnClickClearUpgrade, OnClickMaxUpgrade,
               OnClickGoToLevel, OnClickGoToLevelAfterWin, OnClickFold)

    void Start() override;

    // A whole number typed in a field; none when it is empty or not one (logged).
    static std::optional<int> WholeNumber(const engine::ui::InputField* field, const char* what);

private:
    void GoToLevel(bool afterWin);
    engine::Async<> LoadAfterJump(std::string scene);
    bool leaving_ = false;
};

} // namespace brellow
