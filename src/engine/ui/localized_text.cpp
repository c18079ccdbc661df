/*
 * Writes a key's translation into the label on the same object, and listens for language changes
 * between OnEnable and OnDisable.
 */
#include "engine/ui/localized_text.h"

#include "engine/text/localization.h"
#include "engine/ui/graphic.h"

namespace engine::ui {

void LocalizedText::Awake() {
    // Must be read before the first Refresh, which overwrites the label's text.
    if (auto* label = GetComponent<Label>())
        fallback_ = label->text;
}

void LocalizedText::Refresh() {
    auto* label = GetComponent<Label>();
    auto* texts = Localization::Current();
    if (!label || key.empty())
        return;
    label->SetText(texts ? texts->Get(key, fallback_) : fallback_);
}

void LocalizedText::SetKey(std::string k) {
    key = std::move(k);
    Refresh();
}

void LocalizedText::OnEnable() {
    Refresh();
    if (auto* texts = Localization::Current(); texts && listener_ < 0)
        listener_ = texts->onLanguageChanged.AddListener([this] { Refresh(); });
}

void LocalizedText::OnDisable() {
    if (auto* texts = Localization::Current(); texts && listener_ >= 0)
        texts->onLanguageChanged.RemoveListener(listener_);
    // Resetting to -1 lets the next OnEnable subscribe again.
    listener_ = -1;
}

} // namespace engine::ui
