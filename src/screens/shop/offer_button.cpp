/*
 * Switches a button, its caption, its mark and its press feedback between enabled and disabled
 * together, through SetLook. Missing components or children are skipped, so a button with fewer
 * parts still changes those it has.
 */
#include "screens/shop/offer_button.h"

#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "foundation/view/button_effect.h"

namespace brellow {
namespace {

void SetLook(engine::Object* button, bool enabled) {
    if (!button)
        return;
    if (auto* b = button->GetComponent<engine::ui::Button>())
        b->SetInteractable(enabled);
    const float alpha = enabled ? 1.0f : OFFER_DISABLED_ALPHA;
    // The children are found by position, so reordering them in the layout would leave the caption
    // or mark at its old opacity.
    const auto& children = button->children();
    if (!children.empty())
        if (auto* caption = children[0]->GetComponent<engine::ui::Label>())
            caption->SetAlpha(alpha);
    if (children.size() > 1)
        if (auto* mark = children[1]->GetComponent<engine::ui::Image>())
            mark->SetAlpha(alpha);
    // Before the feedback has woken, the button's own disabled sprite gives the locked look.
    if (auto* effect = button->GetComponent<ButtonEffect>(); effect && effect->image())
        effect->ShowLook(enabled ? ButtonEffect::NORMAL : ButtonEffect::LOCKED);
}

} // namespace

void EnableOfferButton(engine::Object* button) {
    SetLook(button, true);
}

void DisableOfferButton(engine::Object* button) {
    SetLook(button, false);
}

// A null object, or one without a Button, counts as disabled.
bool OfferButtonEnabled(const engine::Object* button) {
    const auto* b = button ? button->GetComponent<engine::ui::Button>() : nullptr;
    return b && b->interactable;
}

} // namespace brellow
