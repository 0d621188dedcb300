/*
 * Edits one line of UTF-8 text at a caret held as a byte offset into text_. Type and Backspace
 * work only while the field is focused and finish in Changed, which updates the label and calls
 * the value handlers; SetText updates the label but calls none. BeforeLayout brings the label and
 * placeholder back in line with the text and focus.
 */
#include "engine/ui/InputField.h"

#include <cmath>

#include "engine/ui/Font.h"
#include "engine/ui/Text.h"
#include "engine/ui/UI.h"

namespace fw {

namespace {
constexpr float kBlinkPeriod = 1.06f;

// Limits count characters, not bytes: a three-byte Chinese character counts once.
size_t CountChars(std::string_view s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size();) {
        NextCodepoint(s, i);
        ++n;
    }
    return n;
}
// Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte, so a three-byte character
// ending at 3 gives 0.
size_t PrevBoundary(const std::string& s, size_t at) {
    if (at == 0) return 0;
    size_t i = at - 1;
    while (i > 0 && (uint8_t(s[i]) & 0xC0) == 0x80) --i;
    return i;
}
}  // namespace

void InputField::SetText(std::string text) {
    if (characterLimit > 0) {
        size_t i = 0, n = 0;
        // Walking whole characters keeps the cut from splitting one.
        while (i < text.size() && n < size_t(characterLimit)) {
            NextCodepoint(text, i);
            ++n;
        }
        text.resize(i);
    }
    text_ = std::move(text);
    caret_ = std::min(caret_, text_.size());
    if (focused_) caret_ = text_.size();
    if (Text* t = textComponent.Get()) t->SetText(text_);
}

void InputField::BeginEdit() {
    if (focused_) return;
    focused_ = true;
    caret_ = text_.size();
    blink_ = 0;
}

void InputField::EndEdit() {
    if (!focused_) return;
    // Cleared before the handlers run, so a handler that calls EndEdit again returns at once.
    focused_ = false;
    pressed_ = false;
    // Handlers get a copy, so one that calls SetText does not change the string it is reading.
    std::string copy = text_;
    onEndEdit.Invoke(copy);
}

void InputField::Changed() {
    blink_ = 0;
    if (Text* t = textComponent.Get()) t->SetText(text_);
    std::string copy = text_;
    onValueChanged.Invoke(copy);
}

void InputField::Type(std::string_view utf8) {
    if (!focused_) return;
    std::string add;
    for (size_t i = 0; i < utf8.size();) {
        size_t at = i;
        uint32_t cp = NextCodepoint(utf8, i);
        // Text before the line end goes in first and the rest is dropped: "ab\ncd" types "ab" and
        // ends the edit.
        if (cp == '\n' || cp == '\r') {
            if (!add.empty()) {
                Type(add);
                add.clear();
            }
            EndEdit();
            return;
        }
        // Pending text is inserted first so the deletion hits the right character: "ab\b" leaves
        // "a" added. The nested call holds no control characters, so it goes no deeper.
        if (cp == '\b') {
            if (!add.empty()) {
                Type(add);
                add.clear();
            }
            Backspace();
            continue;
        }
        if (cp < 0x20 || cp == 0x7F || cp == 0xFFFD) continue;
        add.append(utf8.substr(at, i - at));
    }
    if (add.empty()) return;
    if (characterLimit > 0) {
        // The comparison keeps the unsigned subtraction from wrapping when the text is already
        // over the limit. With a limit of 5 and 3 characters present, "xyz" adds only "xy".
        size_t room = size_t(characterLimit) > CountChars(text_) ? size_t(characterLimit) - CountChars(text_) : 0;
        size_t i = 0, n = 0;
        while (i < add.size() && n < room) {
            NextCodepoint(add, i);
            ++n;
        }
        add.resize(i);
        if (add.empty()) return;
    }
    text_.insert(caret_, add);
    caret_ += add.size();
    Changed();
}

void InputField::Backspace() {
    if (!focused_ || caret_ == 0) return;
    size_t from = PrevBoundary(text_, caret_);
    text_.erase(from, caret_ - from);
    caret_ = from;
    Changed();
}

void InputField::MoveCaret(int characters) {
    for (; characters < 0 && caret_ > 0; ++characters) caret_ = PrevBoundary(text_, caret_);
    // NextCodepoint advances caret_ itself; both loops stop at the ends of the text.
    for (; characters > 0 && caret_ < text_.size(); --characters) NextCodepoint(text_, caret_);
    blink_ = 0;
}

bool InputField::CaretVisible() const {
    // Shown for the first half of each period, so setting blink_ to 0 makes the caret visible at
    // once.
    return focused_ && std::fmod(blink_, kBlinkPeriod) < kBlinkPeriod * 0.5f;
}

void InputField::PointerDown(const PointerEvent& e) {
    Selectable::PointerDown(e);
    // Read before Focus, so the tap that starts an edit is not taken for one on a field already
    // being edited.
    bool was = focused_;
    EnsureUI(GetWorld()).Focus(this);
    tapX_ = e.local.x;
    // A tap on a field already being edited moves the caret to the nearest character boundary.
    Text* t = textComponent.Get();
    if (was && t) {
        Rect r = UIRect::RectOf(t->GetTransform());
        const TextLayout& L = t->Layout(r, t->LastScale());
        float best = 1e30f;
        for (const auto& c : L.carets) {
            float d = std::fabs(r.x + c.x - e.local.x);
            if (d < best) {
                best = d;
                caret_ = c.byte;
            }
        }
    }
    blink_ = 0;
}

void InputField::PointerUp(const PointerEvent& e) {
    Selectable::PointerUp(e);
}

void InputField::Tick(float dt) {
    Selectable::Tick(dt);
    blink_ += dt;
}

void InputField::BeforeLayout() {
    // Also undoes a change made directly to the label; c.byte in PointerDown relies on the two
    // texts matching.
    if (Text* t = textComponent.Get(); t && t->GetText() != text_) t->SetText(text_);
    if (Text* p = placeholder.Get()) {
        bool show = text_.empty() && !focused_;
        if (p->Enabled() != show) p->SetEnabled(show);
    }
}

}  // namespace fw
