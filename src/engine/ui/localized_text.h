#pragma once
// A label's text by key: on enable, and again whenever the language changes, the Label on the same
// object shows the key's text in the current language. The text written in the scene file is the
// English fallback, so a template reads well before any table is loaded.
#include "engine/core/object.h"

#include <string>

namespace engine::ui {

class LocalizedText : public Component {
    COMPONENT(LocalizedText, Component)
public:
    std::string key;
    FIELDS(key)

    // Shows the key's text now; code that picks another key calls this after setting `key`.
    void Refresh();
    void SetKey(std::string k);
    OPERATIONS(SetKey)

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    std::string fallback_;
    int listener_ = -1;
};

} // namespace engine::ui
