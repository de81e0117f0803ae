// Pointer events reach the first element, from the topmost one under the press up through its
// ancestors, that takes each kind; fixture tests/fixtures/ui/routing.json (540 x 960 pixels,
// one unit a pixel): a full-screen drag surface, a screen under it that takes pointer downs, a
// button "Play" at (170..370, 240..320), a card at (120..420, 580..780) that takes clicks with
// a badge in its middle, and over the button an image that takes no rays ("Glass") and a
// group that lets rays through ("Ghost"); an inactive full-screen catcher ("Hidden").
#include "platform/ui/UiKit.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/OpacityGroup.h"

namespace rv::test {
namespace {

using Lines = std::vector<std::string>;

class PointerRoutingTest : public ::testing::Test {
protected:
    void SetUp() override { ui.Load(UiFixture("routing.json")); }
    Button* Play() { return ui.Find("/Canvas/Surface/Screen/Play")->GetComponent<Button>(); }
    int Clicks() { return ui.engine.Store().GetInt("clicks", 0); }

    UiScene ui;
};

TEST_F(PointerRoutingTest, EachKindGoesToTheFirstAncestorThatTakesIt) {
    struct Case {
        const char* what;
        std::vector<Vec2> path; // down, moves, up
        Lines expected;
    };
    const Case cases[] = {
        {"a click on the button's label reaches the button, not the screen",
         {{270, 280}, {270, 280}},
         {"Play:listener"}},
        {"a click on the badge goes up to the card; the down up to the screen",
         {{270, 680}, {270, 680}},
         {"Screen:down@270,680", "Card:click@270,680"}},
        {"a press on the bare screen is a down and no click",
         {{60, 60}, {60, 60}},
         {"Screen:down@60,60"}},
        {"a drag from the screen reaches the surface above it",
         {{100, 500}, {100, 505}, {100, 520}, {100, 560}, {100, 560}},
         {"Screen:down@100,500", "Surface:dragBegin@100,520", "Surface:drag@100,520",
          "Surface:drag@100,560", "Surface:dragEnd@100,560"}},
        {"a drag that starts on the button goes to the surface and cancels the click",
         {{270, 280}, {270, 300}, {200, 300}},
         {"Surface:dragBegin@270,300", "Surface:drag@270,300", "Surface:drag@200,300",
          "Surface:dragEnd@200,300"}},
        {"a release off the button, short of a drag, is no click", {{175, 245}, {168, 245}}, {}},
        {"an image without rays and a group that lets rays through are pressed through",
         {{130, 230}, {130, 230}},
         {"Screen:down@130,230"}},
    };
    for (const Case& c : cases) {
        UiLog::lines.clear();
        ui.Down(c.path.front());
        for (size_t i = 1; i + 1 < c.path.size(); ++i) {
            ui.Move(c.path[i]);
        }
        ui.Up(c.path.back());
        EXPECT_EQ(UiLog::lines, c.expected) << c.what;
        EXPECT_FALSE(ui.engine.ui.Router().Pressed()) << c.what;
    }
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(PointerRoutingTest, DragBeginsAtTheThresholdScaledForTheDisplay) {
    struct Case {
        float scale;
        float distance;
        bool drags;
    };
    const Case cases[] = {{1, 9.9f, false}, {1, 10, true}, {2, 19.9f, false}, {2, 20, true}};
    for (const Case& c : cases) {
        ui.engine.screen.scale = c.scale;
        UiLog::lines.clear();
        ui.Down({100, 500});
        ui.Move({100 + c.distance * 0.6f, 500 + c.distance * 0.8f});
        bool began = !UiLog::lines.empty() && UiLog::lines.back().find("Surface:drag") == 0;
        EXPECT_EQ(began, c.drags) << "scale " << c.scale << ", moved " << c.distance;
        EXPECT_EQ(ui.engine.ui.Router().Dragging(), c.drags);
        ui.Up({100, 500});
    }
}

TEST_F(PointerRoutingTest, ButtonStateDecidesWhetherAClickCounts) {
    Button* play = Play();
    ASSERT_NE(play, nullptr);
    GameObject* screen = ui.Find("/Canvas/Surface/Screen");

    // Held down, the button shows its pressed tint; a drag away releases it.
    ui.Down({270, 280});
    EXPECT_TRUE(play->Pressed());
    EXPECT_EQ(play->CurrentTint(), play->pressedTint);
    ui.Move({270, 330});
    EXPECT_FALSE(play->Pressed());
    ui.Up({270, 330});

    UiLog::lines.clear();
    play->interactable = false;
    EXPECT_EQ(play->CurrentTint(), play->disabledTint);
    ui.Click({270, 280});
    EXPECT_EQ(Clicks(), 0) << "a button that is not interactable keeps the click";
    EXPECT_EQ(UiLog::lines, Lines{}) << "and the down";
    play->interactable = true;

    screen->AddComponent<OpacityGroup>()->interactable = false;
    ui.Click({270, 280});
    EXPECT_EQ(Clicks(), 0) << "a group with interaction off locks the buttons below it";
    ui.engine.GetScene().Destroy(screen->GetComponent<OpacityGroup>());

    play->enabled = false;
    UiLog::lines.clear();
    ui.Click({270, 280});
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(UiLog::lines, Lines{"Screen:down@270,280"})
        << "a disabled button takes nothing, so the down goes on to the screen";
    play->enabled = true;

    ui.Click({270, 280});
    EXPECT_EQ(Clicks(), 1);
}

TEST_F(PointerRoutingTest, InactiveAndDisabledElementsAreNotHit) {
    GameObject* hidden = ui.Find("/Canvas/Surface/Screen/Hidden");
    UiSystem& system = ui.engine.ui;
    EXPECT_EQ(&system.Raycast({60, 60})->Object(), ui.Find("/Canvas/Surface/Screen"));

    hidden->SetActive(true);
    EXPECT_EQ(&system.Raycast({60, 60})->Object(), hidden);
    hidden->GetComponent<Graphic>()->enabled = false;
    EXPECT_EQ(&system.Raycast({60, 60})->Object(), ui.Find("/Canvas/Surface/Screen"));

    ui.Find("/Canvas")->GetComponent<Canvas>()->enabled = false;
    EXPECT_EQ(system.Raycast({60, 60}), nullptr);
}

TEST_F(PointerRoutingTest, TargetsOfAPressOutliveTheElementUnderIt) {
    // The screen goes away mid-drag (the menu gives way to the game screen): the surface that
    // took the drag still gets its steps and its end.
    ui.Down({100, 500});
    ui.Move({100, 540});
    ui.engine.GetScene().Destroy(ui.Find("/Canvas/Surface/Screen"));
    UiLog::lines.clear();
    ui.Move({100, 580});
    ui.Up({100, 580});
    EXPECT_EQ(UiLog::lines, (Lines{"Surface:drag@100,580", "Surface:dragEnd@100,580"}));
}

} // namespace
} // namespace rv::test
