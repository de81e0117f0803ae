#pragma once
// A one-line text entry. A click on it (through a graphic on its object, usually its
// background image) gives it the focus; a press anywhere else takes the focus away. While in
// focus it takes the frame's typed text, Backspace removes the last character and Return (or
// the keypad's Enter) submits: OnSubmit is raised and the focus goes. textView shows the text
// with a blinking caret while in focus; placeholder shows only while the text is empty and
// the field is out of focus.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/input/PointerEvent.h"

#include <string>
#include <string_view>

namespace rv {

class Text;

class InputField : public Component, public PointerClickHandler {
public:
    enum class ContentType { Standard, Integer };

    std::string text;
    Handle<Text> textView;
    Handle<Text> placeholder;
    int characterLimit = 0;                          // code points; 0: no limit
    ContentType contentType = ContentType::Standard; // integer: digits and a leading minus
    bool interactable = true;

    Event<const std::string&> OnValueChanged{"InputField.OnValueChanged"};
    Event<const std::string&> OnSubmit{"InputField.OnSubmit"};

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnDestroy() override;

    // Replaces the text (cut to the limit) and raises OnValueChanged when it changed.
    void SetText(std::string value);
    // Adds what fits the limit and the content type.
    void Type(std::string_view characters);
    void Backspace();
    void Submit();

    void Focus();
    void Unfocus();
    bool Focused() const;
    bool IsInteractable() const;

    void OnPointerClick(const PointerEvent& event) override;
    // Shows the text, caret and placeholder as they are now.
    void Refresh();
};

} // namespace rv
