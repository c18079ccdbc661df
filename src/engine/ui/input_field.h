#pragma once
// A one-line text field. A tap focuses it and puts the caret at the tap; a drag across the text
// selects. While focused it takes typed text (control characters are refused), Backspace, Delete,
// Left, Right, Home and End; Enter (or a press elsewhere) ends the edit, Escape ends it and puts back
// the text it had when focused. Positions count codepoints, never bytes.
#include "engine/core/signal.h"
#include "engine/input/input.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"

#include <string>

namespace engine::ui {

class InputField : public Selectable {
    COMPONENT(InputField, Selectable)
public:
    std::string text;
    Ref<Label> textLabel;
    Ref<Graphic> placeholder;     // shown while the text is empty
    int characterLimit = 0;       // codepoints; 0: none
    float caretBlinkRate = 0.85f; // blinks per real second; 0: steady
    Color caretColor{0.29f, 0.17f, 0.31f, 1};
    Color selectionColor{0.55f, 0.75f, 1.0f, 0.6f};
    Signal<std::string> onValueChanged;
    Signal<std::string> onEndEdit;
    FIELDS(text, textLabel, placeholder, characterLimit, caretBlinkRate, caretColor, selectionColor,
           onValueChanged, onEndEdit)

    // Replaces the text (cut to the limit) without focusing; sends onValueChanged if it changed.
    void SetText(const std::string& value);
    void SetTextWithoutNotify(const std::string& value);
    void Focus();
    void EndEdit();
    void SelectAll();
    OPERATIONS(SetText, Focus, EndEdit, SelectAll)

    bool focused() const { return focused_; }
    int caret() const { return caret_; }
    int selectionStart() const { return std::min(anchor_, caret_); }
    int selectionEnd() const { return std::max(anchor_, caret_); }
    int Length() const;

    // Editing, as the keyboard drives it while focused.
    void Insert(const std::string& utf8);
    void Backspace();
    void Delete();
    void MoveCaret(int to, bool extendSelection = false);
    void HandleKeyboard(const Input& input);

    void Awake() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

protected:
    void OnPress(const PointerData& e) override;

private:
    friend class EventSystem;
    void Unfocused(bool revert);
    void Changed();
    void ShowText();
    int IndexAt(glm::vec2 screenPoint);
    void DeleteSelection();
    std::u32string chars_;
    std::string textOnFocus_;
    int caret_ = 0, anchor_ = 0;
    bool focused_ = false;
    double blinkStart_ = 0;
    Ref<PointerEvents> dragEvents_;
    int beginDragListener_ = 0, dragListener_ = 0;
};

// UTF-8 to codepoints; bad bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view utf8);
std::string EncodeUtf8(std::u32string_view text);
// Control characters (C0, DEL and C1), which a text field refuses.
bool IsControlCharacter(char32_t c);

} // namespace engine::ui
