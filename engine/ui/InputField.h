// A one-line text input field: a tap focuses it, typed text goes in at the caret, backspace deletes, enter (or a
// tap elsewhere) ends the edit and calls the end-of-edit handlers with the text.
#pragma once

#include <string>

#include "engine/scene/Properties.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UIEvent.h"

namespace fw {

class Text;

class InputField final : public Selectable, public TextTarget {
    FW_COMPONENT(InputField)
    InputField() = default;

    // The label that shows the text, and the one shown while the field is empty (both optional).
    Ref<Text> textComponent;
    Ref<Text> placeholder;
    // At most this many characters (0: no limit).
    int characterLimit = 0;
    Color caretColor{0.2f, 0.13f, 0.08f, 1};
    float caretWidth = 4;

    UIEvent<const std::string&> onValueChanged;
    UIEvent<const std::string&> onEndEdit;

    const std::string& GetText() const override { return text_; }
    // Sets the text (clipped to the limit) without calling any handler, as code that fills a field does.
    void SetText(std::string text) override;

    bool IsFocused() const { return focused_; }
    size_t CaretByte() const { return caret_; }

    // --- editing, as the UI system drives it ------------------------------------------------------------------
    void BeginEdit();
    // Ends the edit and calls the end-of-edit handlers (nothing happens when it is not being edited).
    void EndEdit();
    // Typed UTF-8 text goes in at the caret ('\n' or '\r' ends the edit, '\b' deletes); control bytes are dropped.
    void Type(std::string_view utf8);
    void Backspace();
    void MoveCaret(int characters);
    // Whether the caret shows now (it blinks).
    bool CaretVisible() const;

    void PointerDown(const PointerEvent& e) override;
    void PointerUp(const PointerEvent& e) override;
    void Tick(float unscaledDt) override;
    void BeforeLayout() override;
    float LookScale() const override { return 1; }

  private:
    void Changed();

    std::string text_;
    size_t caret_ = 0;
    bool focused_ = false;
    float blink_ = 0;
    float tapX_ = -1;  // where the focusing tap landed, to place the caret
};

}  // namespace fw
