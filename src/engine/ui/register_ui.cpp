/*
 * Hands the UI's component classes to a type registry in a single call, one Add for each class.
 */
#include "engine/ui/register_ui.h"

#include "engine/scene/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/input_field.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/localized_text.h"
#include "engine/ui/pointer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/state_machine.h"

namespace engine::ui {

// A new UI component gets its own line here to become nameable. Selectable itself is left out, as
// the shared base; the Button and Toggle derived from it are added.
void RegisterUiComponents(TypeRegistry& types) {
    types.Add<Canvas>();
    types.Add<CanvasScaler>();
    types.Add<RectTransform>();
    types.Add<CanvasGroup>();
    types.Add<RectMask>();
    types.Add<Image>();
    types.Add<Label>();
    types.Add<LocalizedText>();
    types.Add<PointerEvents>();
    types.Add<Button>();
    types.Add<Toggle>();
    types.Add<ToggleGroup>();
    types.Add<ScrollRect>();
    types.Add<InputField>();
    types.Add<HorizontalLayout>();
    types.Add<VerticalLayout>();
    types.Add<GridLayout>();
    types.Add<ContentSizeFitter>();
    types.Add<StateMachine>();
}

} // namespace engine::ui
