/*
 * Keeps one line of editable text and mirrors it into two Text components. Type and Backspace
 * build a changed copy and hand it to SetText, which cuts it to the limit, refreshes the views and
 * raises OnValueChanged. The focus is held by UiSystem and asked for each time, so no flag here
 * can fall out of step with it.
 */
#include "platform/ui/InputField.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/Utf8.h"

namespace rv {

namespace {

// `before` is the text as built so far, so a minus passes only as the first character: "-5-3"
// typed into an empty integer field gives "-53".
bool Allowed(InputField::ContentType type, uint32_t codepoint, const std::string& before) {
    if (codepoint < 32 || codepoint == 127) {
        return false;
    }
    if (type == InputField::ContentType::Integer) {
        return (codepoint >= '0' && codepoint <= '9') || (codepoint == '-' && before.empty());
    }
    return true;
}

} // namespace

void InputField::Load(FieldReader& reader) {
    reader.Read("text", text);
    reader.Read("textView", textView);
    reader.Read("placeholder", placeholder);
    reader.Read("characterLimit", characterLimit);
    reader.ReadEnum("contentType", contentType,
                    {{"standard", ContentType::Standard}, {"integer", ContentType::Integer}});
    reader.Read("interactable", interactable);
    if (characterLimit < 0) {
        reader.Error("characterLimit", "must be 0 (no limit) or more");
        characterLimit = 0;
    }
}

void InputField::OnStart() {
    Refresh();
}

void InputField::OnDestroy() {
    Unfocus();
}

void InputField::SetText(std::string value) {
    if (characterLimit > 0) {
        std::string cut;
        size_t i = 0;
        // Counts code points but copies bytes: with a limit of 2, "aéb" becomes "aé", three bytes.
        for (int n = 0; n < characterLimit && i < value.size(); ++n) {
            size_t from = i;
            utf8::Next(value, i);
            cut.append(value, from, i - from);
        }
        value = std::move(cut);
    }
    // An equal text raises nothing, but the views are still brought up to date.
    if (value == text) {
        Refresh();
        return;
    }
    text = std::move(value);
    // Before the event, so that handlers find the view already holding the new text.
    Refresh();
    // A copy: a handler may change the text or destroy the field.
    std::string changed = text;
    OnValueChanged.Raise(changed);
}

void InputField::Type(std::string_view characters) {
    std::string value = text;
    size_t count = utf8::Count(value);
    for (size_t i = 0; i < characters.size();) {
        size_t from = i;
        uint32_t codepoint = utf8::Next(characters, i);
        // Refused characters use up no room: with a limit of 3, "1a2b3" typed into an empty
        // integer field gives "123".
        if (characterLimit > 0 && count >= size_t(characterLimit)) {
            break;
        }
        if (Allowed(contentType, codepoint, value)) {
            value.append(characters.substr(from, i - from));
            ++count;
        }
    }
    SetText(std::move(value));
}

void InputField::Backspace() {
    if (text.empty()) {
        return;
    }
    // Edited as a copy: SetText compares with `text` and would raise nothing had it been changed
    // in place.
    std::string value = text;
    utf8::PopBack(value);
    SetText(std::move(value));
}

void InputField::Submit() {
    // Before the event, so that a focus set by a handler is kept.
    Unfocus();
    // A copy: a handler may change the text or destroy the field.
    std::string submitted = text;
    OnSubmit.Raise(submitted);
}

void InputField::Focus() {
    if (IsInteractable()) {
        Context().Get<UiSystem>().SetFocus(this);
    }
}

void InputField::Unfocus() {
    // Without this check the call would take the focus from another field.
    if (Focused()) {
        Context().Get<UiSystem>().SetFocus(nullptr);
    }
}

bool InputField::Focused() const {
    return Context().Get<UiSystem>().Focused() == this;
}

bool InputField::IsInteractable() const {
    return interactable && IsActiveAndEnabled() && OpacityGroup::AllowsInteraction(Object());
}

void InputField::OnPointerClick(const PointerEvent&) {
    Focus();
}

void InputField::Refresh() {
    bool focused = Focused();
    if (Text* view = textView.Get()) {
        view->text = text;
        view->SetCaretVisible(focused);
    }
    if (Text* hint = placeholder.Get()) {
        hint->enabled = text.empty() && !focused;
    }
}

} // namespace rv
