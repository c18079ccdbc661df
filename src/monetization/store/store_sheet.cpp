/*
 * Fills the sheet's labels from a product and passes the player's choice back as a number through
 * the shared StoreLinks().answerSheet. Show opens the panel, and each button handler ends in
 * Answer, which closes it. Unset labels or an unset panel are skipped.
 */
#include "monetization/store/store_sheet.h"

#include "engine/core/engine.h"
#include "monetization/store/store_services.h"

namespace brellow {

void StoreSheet::Awake() {
    if (!RegisterInstance())
        engine::Engine::Get().Destroy(this);
    if (auto* p = panel.Get())
        p->SetActive(false);
}

void StoreSheet::Show(const platform::StoreProduct& product) {
    // A product without a localized title shows its id, so the sheet still says what is being
    // bought.
    if (auto* l = title.Get())
        l->SetText(product.localizedTitle.empty() ? product.id : product.localizedTitle);
    if (auto* l = description.Get())
        l->SetText(product.localizedDescription);
    if (auto* l = price.Get())
        l->SetText(product.localizedPriceString);
    if (auto* p = panel.Get())
        p->SetActive(true);
}

void StoreSheet::Answer(platform::DesktopStore::Answer answer) {
    // The panel is hidden before the callback runs, so a callback that calls Show again isn't
    // undone by this close.
    if (auto* p = panel.Get())
        p->SetActive(false);
    if (auto& answerSheet = StoreLinks().answerSheet)
        answerSheet(static_cast<int>(answer));
}

void StoreSheet::OnClickBuy() {
    Answer(platform::DesktopStore::Answer::Buy);
}
void StoreSheet::OnClickCancel() {
    Answer(platform::DesktopStore::Answer::Cancel);
}
void StoreSheet::OnClickDecline() {
    Answer(platform::DesktopStore::Answer::Decline);
}
void StoreSheet::OnClickLeave() {
    Answer(platform::DesktopStore::Answer::LeaveUnanswered);
}

} // namespace brellow
