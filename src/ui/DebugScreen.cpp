/*
 * Turns the screen's button presses into events for whoever runs the levels. OnStart wires the
 * buttons to Close, SetLevel and Reset. The last two both end in OnSetLevel, which carries a count
 * of completed levels rather than a level number.
 */
#include "ui/DebugScreen.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/ui/Button.h"
#include "platform/ui/InputField.h"

#include <charconv>
#include <climits>

namespace rv {

namespace {

// Needs no locale and takes negative char values, for which std::isspace is undefined.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

} // namespace

void DebugScreen::Load(FieldReader& reader) {
    BaseScreen::Load(reader);
    reader.Read("closeBtn", closeBtn);
    reader.Read("setLevelBtn", setLevelBtn);
    reader.Read("resetBtn", resetBtn);
    reader.Read("levelNomber", levelNomber);
}

void DebugScreen::OnStart() {
    if (Button* button = closeBtn.Get()) {
        button->AddListener([this] { Close(); });
    }
    if (Button* button = setLevelBtn.Get()) {
        button->AddListener([this] { SetLevel(); });
    }
    if (Button* button = resetBtn.Get()) {
        button->AddListener([this] { Reset(); });
    }
}

std::optional<int> DebugScreen::ParseLevel(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    // from_chars takes a minus but no plus, so one plus is dropped here: "+7" gives 7, while "+-7"
    // keeps its plus and is refused.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-') {
        text.remove_prefix(1);
    }
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end check refuses trailing text such as "7x"; a number too large for int comes back as
    // an error.
    if (text.empty() || error != std::errc{} || end != text.data() + text.size()) {
        return std::nullopt;
    }
    // The level is raised as value - 1, which the lowest number has not.
    if (value == INT_MIN) {
        return std::nullopt;
    }
    return value;
}

void DebugScreen::Close() {
    if (OnClose.HasListeners()) {
        OnClose.Raise();
    }
}

void DebugScreen::SetLevel() {
    if (!OnSetLevel.HasListeners()) {
        return;
    }
    InputField* field = levelNomber.Get();
    if (field == nullptr) {
        return;
    }
    if (std::optional<int> level = ParseLevel(field->text)) {
        OnSetLevel.Raise(*level - 1);
    }
}

void DebugScreen::Reset() {
    // Wiped before the event, so whatever a listener stores in response survives.
    GetEngine().Store().DeleteAll();
    if (OnSetLevel.HasListeners()) {
        OnSetLevel.Raise(0);
    }
}

} // namespace rv
