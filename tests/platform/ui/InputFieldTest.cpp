// The text input field of fixture tests/fixtures/ui/form.json: a level field (integers, at
// most 4 characters) centred at (270, 580) and an Apply button at (270, 380).
#include "platform/ui/UiKit.h"

#include "platform/ui/InputField.h"
#include "platform/ui/Text.h"

namespace rv::test {
namespace {

struct Submissions {
    std::vector<std::string> texts;
    int changes = 0;
    void Field_OnSubmit(const std::string& text) { texts.push_back(text); }
    void Field_OnValueChanged(const std::string&) { ++changes; }
};

TEST(InputFieldTest, FocusTypingBackspaceAndSubmit) {
    UiScene ui;
    ui.Load(UiFixture("form.json"));
    auto* field = ui.Find("/Canvas/Level")->GetComponent<InputField>();
    auto* view = ui.Find("/Canvas/Level/Text")->GetComponent<Text>();
    auto* hint = ui.Find("/Canvas/Level/Hint")->GetComponent<Text>();
    Submissions seen;
    field->OnSubmit.Subscribe(&seen, &Submissions::Field_OnSubmit);
    field->OnValueChanged.Subscribe(&seen, &Submissions::Field_OnValueChanged);

    ui.Type("7");
    EXPECT_EQ(field->text, "") << "typing reaches only a field in focus";
    EXPECT_TRUE(hint->enabled);

    ui.Click({270, 580});
    EXPECT_TRUE(field->Focused());
    EXPECT_TRUE(view->CaretVisible());
    EXPECT_FALSE(hint->enabled);

    ui.Type("-12a3");
    EXPECT_EQ(field->text, "-123") << "integers only, and the limit holds";
    ui.Type("4");
    EXPECT_EQ(field->text, "-123");
    ui.Key("backspace");
    ui.Key("backspace");
    ui.Type("5");
    EXPECT_EQ(field->text, "-15");
    EXPECT_EQ(view->text, "-15");
    ui.Key("q");
    EXPECT_TRUE(ui.engine.input.GetKeyDown("q")) << "keys still count while typing";
    ui.Key("return");
    EXPECT_EQ(seen.texts, std::vector<std::string>{"-15"});
    EXPECT_FALSE(field->Focused());
    EXPECT_FALSE(view->CaretVisible());
    EXPECT_EQ(seen.changes, 4);

    // A press elsewhere takes the focus away and goes on to what it pressed.
    ui.Click({270, 580});
    EXPECT_TRUE(field->Focused());
    ui.Click({270, 380});
    EXPECT_FALSE(field->Focused());
    EXPECT_EQ(ui.engine.Store().GetInt("clicks", 0), 1);
    ui.Type("9");
    EXPECT_EQ(field->text, "-15");

    // Emptied and out of focus, the hint is back; a field that cannot be used takes no focus.
    field->SetText("");
    EXPECT_TRUE(hint->enabled);
    field->interactable = false;
    ui.Click({270, 580});
    EXPECT_FALSE(field->Focused());
    field->OnSubmit.Unsubscribe(&seen, &Submissions::Field_OnSubmit);
    field->OnValueChanged.Unsubscribe(&seen, &Submissions::Field_OnValueChanged);
}

} // namespace
} // namespace rv::test
