/*
 * Holds and edits one line of text as codepoints, and mirrors it to a UTF-8 string and a label.
 * chars_ is the working copy, with the caret and anchor as indices into it; the selection is the
 * span between them. Keyboard edits change chars_ and finish in Changed, which rebuilds the
 * string, redraws and notifies. Text set from outside passes through SetTextWithoutNotify, which
 * filters it and clamps both indices. Focus starts an edit and Unfocused ends it, whether the text
 * is kept or put back.
 */
#include "engine/ui/input_field.h"

#include "engine/core/engine.h"
#include "engine/text/utf8.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

#include <algorithm>
#include <cmath>

namespace engine::ui {

// --- UTF-8

std::u32string DecodeUtf8(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = 0;
        // min is the smallest codepoint that needs this length, so overlong forms are refused: C0
        // 80 decodes to 0, below 0x80. A good pair such as C3 A9 gives 3 << 6 | 0x29 = 0xE9.
        char32_t c = 0, min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            // A continuation byte without a lead, or a byte from F8 up; one byte is skipped.
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra); ++j) {
            if (i + j >= s.size() || (static_cast<unsigned char>(s[i + j]) & 0xC0) != 0x80)
                break;
            c = (c << 6) | (static_cast<unsigned char>(s[i + j]) & 0x3F);
        }
        if (j <= static_cast<size_t>(extra) || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            out.push_back(0xFFFD); // the lead byte and the continuations read so far
            // The byte that broke the sequence is not consumed and is decoded afresh: E2 82 41
            // gives U+FFFD and then A.
            i += j;
            continue;
        }
        out.push_back(c);
        i += j;
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        out += engine::EncodeUtf8(c);
    return out;
}

bool IsControlCharacter(char32_t c) {
    return c < 0x20 || c == 0x7F || (c >= 0x80 && c <= 0x9F);
}

namespace {
// What a field may hold: no control characters, no broken bytes, at most `limit` codepoints.
std::u32string Acceptable(std::string_view utf8, size_t room) {
    std::u32string out;
    for (char32_t c : DecodeUtf8(utf8)) {
        if (out.size() >= room)
            break;
        // Refused characters use up no room. Line breaks and tabs are control characters, so
        // several lines run together into one; a genuine U+FFFD is dropped as well.
        if (!IsControlCharacter(c) && c != 0xFFFD)
            out.push_back(c);
    }
    return out;
}

double Now() {
    return Engine::Exists() ? Engine::Get().time().unscaledTime : 0;
}
} // namespace

// --- InputField

int InputField::Length() const {
    return static_cast<int>(chars_.size());
}

void InputField::Awake() {
    Selectable::Awake();
    SetTextWithoutNotify(text);
    // Kept so that OnDestroy removes the listeners from the same component they were added to;
    // they capture this and must not outlive the field.
    dragEvents_ = events();
    if (PointerEvents* pe = events()) {
        auto select = [this](const PointerData& e) {
            // Extends from the anchor that OnPress set, so dragging selects from the point of the
            // press.
            if (focused_)
                MoveCaret(IndexAt(e.position), true);
        };
        beginDragListener_ = pe->onBeginDrag.AddListener(select);
        dragListener_ = pe->onDrag.AddListener(select);
    }
}

void InputField::OnDisable() {
    Unfocused(false);
    Selectable::OnDisable();
}

void InputField::OnDestroy() {
    if (PointerEvents* pe = dragEvents_.Get()) {
        pe->onBeginDrag.RemoveListener(beginDragListener_);
        pe->onDrag.RemoveListener(dragListener_);
    }
    Selectable::OnDestroy();
}

void InputField::SetTextWithoutNotify(const std::string& value) {
    const size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) : std::u32string::npos;
    chars_ = Acceptable(value, room);
    text = EncodeUtf8(chars_);
    // The caret keeps its index unless the new text is shorter.
    caret_ = std::min(caret_, Length());
    anchor_ = std::min(anchor_, Length());
    ShowText();
}

void InputField::SetText(const std::string& value) {
    // Copied first because the call overwrites text. The comparison uses the filtered result, so a
    // value that filters down to the old text sends nothing.
    const std::string before = text;
    SetTextWithoutNotify(value);
    if (text != before)
        onValueChanged.Invoke(text);
}

void InputField::Focus() {
    if (!IsInteractable() || focused_)
        return;
    focused_ = true;
    textOnFocus_ = text;
    caret_ = anchor_ = Length();
    blinkStart_ = Now();
    if (UiSystem* ui = UiSystem::Current())
        ui->events().Select(this);
    ShowText();
}

void InputField::EndEdit() {
    Unfocused(false);
}

void InputField::Unfocused(bool revert) {
    if (!focused_)
        return;
    // Cleared before the calls below, so a listener that ends the edit again returns at the guard
    // and onEndEdit is sent once.
    focused_ = false;
    if (UiSystem* ui = UiSystem::Current(); ui && ui->events().selected() == this)
        ui->events().Select(nullptr);
    // Going through SetText tells onValueChanged listeners about the restored text before
    // onEndEdit arrives.
    if (revert)
        SetText(textOnFocus_);
    anchor_ = caret_;
    ShowText();
    onEndEdit.Invoke(text);
}

void InputField::SelectAll() {
    anchor_ = 0;
    caret_ = Length();
    ShowText();
}

void InputField::MoveCaret(int to, bool extend) {
    // Clamping lets callers pass caret_ - 1 at the start or caret_ + 1 at the end.
    caret_ = std::clamp(to, 0, Length());
    if (!extend)
        anchor_ = caret_;
    // Restarts the blink, so the caret shows right after a move.
    blinkStart_ = Now();
    ShowText();
}

// Changes only chars_ and the indices; the caller must go on to Changed to update text and notify.
void InputField::DeleteSelection() {
    const int a = selectionStart(), b = selectionEnd();
    chars_.erase(static_cast<size_t>(a), static_cast<size_t>(b - a));
    caret_ = anchor_ = a;
}

void InputField::Insert(const std::string& utf8) {
    // Selected characters will be replaced, so they free room: with a limit of 10, ten characters
    // and three selected, kept is 7 and room is 3.
    const size_t kept = chars_.size() - static_cast<size_t>(selectionEnd() - selectionStart());
    const size_t room = characterLimit > 0
                            ? static_cast<size_t>(std::max(0, characterLimit - static_cast<int>(kept)))
                            : std::u32string::npos;
    const std::u32string add = Acceptable(utf8, room);
    // Returns before the deletion, so refused input leaves the selection in place.
    if (add.empty())
        return;
    DeleteSelection();
    chars_.insert(static_cast<size_t>(caret_), add);
    caret_ = anchor_ = caret_ + static_cast<int>(add.size());
    Changed();
}

void InputField::Backspace() {
    if (selectionEnd() > selectionStart()) {
        DeleteSelection();
    } else if (caret_ > 0) {
        chars_.erase(static_cast<size_t>(caret_ - 1), 1);
        caret_ = anchor_ = caret_ - 1;
    } else {
        return;
    }
    Changed();
}

void InputField::Delete() {
    if (selectionEnd() > selectionStart()) {
        DeleteSelection();
    } else if (caret_ < Length()) {
        // The caret stays put, as the following characters move up to it.
        chars_.erase(static_cast<size_t>(caret_), 1);
    } else {
        return;
    }
    Changed();
}

void InputField::Changed() {
    // Must precede the notification, and also keeps Update from taking the edit for an outside
    // change.
    text = EncodeUtf8(chars_);
    blinkStart_ = Now();
    ShowText();
    onValueChanged.Invoke(text);
}

void InputField::HandleKeyboard(const Input& input) {
    if (!focused_)
        return;
    if (!input.text().empty())
        Insert(input.text());
    using Key = KeyEvent::Key;
    for (const KeyEvent& k : input.keyEvents()) {
        // Focus is checked for every key, because Enter, Escape or a listener can end the edit
        // partway through the list.
        if (!k.down || !focused_)
            continue;
        const bool selection = selectionEnd() > selectionStart();
        switch (k.key) {
        case Key::Backspace: Backspace(); break;
        case Key::Delete: Delete(); break;
        // With a selection from 2 to 5, Left goes to 2 and Right to 5; without one the caret moves
        // by one.
        case Key::Left: MoveCaret(selection ? selectionStart() : caret_ - 1); break;
        case Key::Right: MoveCaret(selection ? selectionEnd() : caret_ + 1); break;
        case Key::Home: MoveCaret(0); break;
        case Key::End: MoveCaret(Length()); break;
        case Key::Enter: EndEdit(); break;
        case Key::Escape: Unfocused(true); break;
        default: break;
        }
    }
}

void InputField::OnPress(const PointerData& e) {
    Focus();
    // Focus puts the caret at the end, so the tap position is applied after it. A field that is
    // not interactable stays unfocused and is skipped.
    if (focused_)
        MoveCaret(IndexAt(e.position));
}

int InputField::IndexAt(glm::vec2 screenPoint) {
    Label* label = textLabel.Get();
    if (!label)
        return Length();
    auto* rt = label->GetComponent<RectTransform>();
    Canvas* canvas = rt ? rt->canvas() : nullptr;
    if (!rt || !canvas || !rt->placed())
        return Length();
    // Undoes node-to-canvas and canvas-to-screen in one inverse; the third component of 1 makes
    // the translation count.
    const glm::vec2 local(glm::inverse(canvas->CanvasToScreen() * rt->CanvasMatrix()) *
                          glm::vec3(screenPoint, 1));
    return label->IndexAtX(local.x - rt->LocalRect().min.x);
}

void InputField::ShowText() {
    if (Label* label = textLabel.Get()) {
        label->text = text;
        auto& marks = label->edit;
        marks.visible = focused_;
        marks.caret = caret_;
        marks.selectionStart = selectionStart();
        marks.selectionEnd = selectionEnd();
        marks.caretColor = caretColor;
        marks.selectionColor = selectionColor;
        const double t = Now() - blinkStart_;
        // At a rate of 0.85 a cycle lasts about 1.18 seconds, and the caret is lit for the first
        // half.
        marks.caretOn = caretBlinkRate <= 0 || std::fmod(t * caretBlinkRate, 1.0) < 0.5;
    }
    if (Graphic* p = placeholder.Get())
        p->SetEnabled(text.empty());
}

void InputField::Update() {
    Selectable::Update();
    // Filters text assigned directly to the field, without sending onValueChanged.
    if (text != EncodeUtf8(chars_))
        SetTextWithoutNotify(text); // set by code or a scene binding
    ShowText();
}

} // namespace engine::ui
