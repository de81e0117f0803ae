// Layout maths of the screen-space UI: rectangles in their parents, the canvas scaler and the
// row layout, on objects made in code.
#include "platform/ui/UiKit.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/UiRect.h"

namespace rv::test {
namespace {

// Bottom-left and top-right corners in pixels.
struct Box {
    Vec2 min, max;
};

Box Bounds(const UiPlacement& p) {
    Box box;
    p.ScreenBounds(box.min, box.max);
    return box;
}

// Each edge is checked on its own to a thousandth of a pixel, so a failure tells which side is off
// and, through the label, in which case.
void ExpectBox(const Box& got, const Box& want, const std::string& what) {
    EXPECT_NEAR(got.min.x, want.min.x, 1e-3f) << what;
    EXPECT_NEAR(got.min.y, want.min.y, 1e-3f) << what;
    EXPECT_NEAR(got.max.x, want.max.x, 1e-3f) << what;
    EXPECT_NEAR(got.max.y, want.max.y, 1e-3f) << what;
}

// UiRect::Place gets the parent's placement and the scale as arguments, so these cases need no
// canvas, no parent object and no frame.
TEST(UiLayoutTest, AnchorsPivotPositionSizeAndScaleInTheParent) {
    // A parent of 400 x 300 units, one unit a pixel, its pivot in the middle at (200, 150).
    UiPlacement parent;
    parent.origin = {200, 150};
    // Measured from the pivot: 200 - 200 = 0 and 150 - 150 = 0, so the parent covers x 0 to 400
    // and y 0 to 300.
    parent.rectMin = {-200, -150};
    parent.rectSize = {400, 300};
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, position, sizeDelta;
        Vec3 scale;
        Box expected;
    };
    // The size is the span between the anchors plus sizeDelta, and the position moves the pivot
    // from its anchor point. Stretched across: 400 - 100 = 300 wide and 0 + 60 high, with the
    // pivot's bottom middle at (200, 150 + 10), gives x 50 to 350 and y 160 to 220. Scale leaves
    // the pivot where it is: 100 x 50 doubled about (200, 150) gives x 100 to 300 and y 100 to
    // 200.
    const Case cases[] = {
        {"centred",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {1, 1, 1},
         {{150, 125}, {250, 175}}},
        {"bottom-left corner",
         {0, 0},
         {0, 0},
         {0, 0},
         {10, 20},
         {100, 50},
         {1, 1, 1},
         {{10, 20}, {110, 70}}},
        {"top-right corner",
         {1, 1},
         {1, 1},
         {1, 1},
         {-10, -20},
         {100, 50},
         {1, 1, 1},
         {{290, 230}, {390, 280}}},
        {"pivot at the top-left",
         {.5f, .5f},
         {.5f, .5f},
         {0, 1},
         {0, 0},
         {100, 50},
         {1, 1, 1},
         {{200, 100}, {300, 150}}},
        {"stretched to fill",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {0, 0},
         {1, 1, 1},
         {{0, 0}, {400, 300}}},
        {"stretched with margins",
         {0, 0},
         {1, 1},
         {.5f, .5f},
         {0, 0},
         {-20, -40},
         {1, 1, 1},
         {{10, 20}, {390, 280}}},
        {"stretched across, pivot at the bottom",
         {0, .5f},
         {1, .5f},
         {.5f, 0},
         {0, 10},
         {-100, 60},
         {1, 1, 1},
         {{50, 160}, {350, 220}}},
        {"scaled about its pivot",
         {.5f, .5f},
         {.5f, .5f},
         {.5f, .5f},
         {0, 0},
         {100, 50},
         {2, 2, 1},
         {{100, 100}, {300, 200}}},
        {"scaled about a corner pivot",
         {0, 0},
         {0, 0},
         {0, 0},
         {0, 0},
         {100, 50},
         {.5f, .5f, 1},
         {{0, 0}, {50, 25}}},
    };
    UiScene ui;
    UiRect* rect = ui.engine.GetScene().CreateObject("R")->AddComponent<UiRect>();
    // One rect serves all the cases. Each sets all five layout fields, so nothing is left over
    // from the case before; a new field in Case has to be set here too.
    for (const Case& c : cases) {
        rect->anchorMin = c.anchorMin;
        rect->anchorMax = c.anchorMax;
        rect->pivot = c.pivot;
        rect->anchoredPosition = c.position;
        rect->sizeDelta = c.sizeDelta;
        ExpectBox(Bounds(UiRect::Place(parent, rect, c.scale)), c.expected, c.what);
    }
}

TEST(UiLayoutTest, CanvasScalerFollowsWidthHeightOrBoth) {
    struct Case {
        Canvas::ScaleMode mode;
        float match;
        Vec2 screen;
        float expected;
    };
    using Mode = Canvas::ScaleMode;
    // Width gives 1080 / 540 = 2 and height 960 / 960 = 1. Match 0 takes the first, 1 the second,
    // and 0.5 their geometric mean, the root of 2 * 1, about 1.414 and not 1.5. The constant mode
    // leaves the screen out and gives back the canvas's own scaleFactor.
    const Case cases[] = {
        {Mode::ScaleWithScreenSize, 0, {540, 960}, 1},
        {Mode::ScaleWithScreenSize, 0, {1080, 1920}, 2},
        {Mode::ScaleWithScreenSize, 0, {1080, 960}, 2},
        {Mode::ScaleWithScreenSize, 1, {1080, 960}, 1},
        {Mode::ScaleWithScreenSize, 0.5f, {1080, 960}, std::sqrt(2.0f)},
        {Mode::ScaleWithScreenSize, 1, {768, 1024}, 1024.0f / 960.0f},
        {Mode::ConstantPixelSize, 0, {1080, 1920}, 1.5f},
    };
    UiScene ui;
    Canvas* canvas = ui.engine.GetScene().CreateObject("Canvas")->AddComponent<Canvas>();
    // The reference counts in the cases that scale with the screen, and scaleFactor in the
    // constant one.
    canvas->referenceResolution = {540, 960};
    canvas->scaleFactor = 1.5f;
    for (const Case& c : cases) {
        canvas->scaleMode = c.mode;
        canvas->matchWidthOrHeight = c.match;
        EXPECT_NEAR(canvas->ScaleFactorFor(c.screen), c.expected, 1e-5f)
            << c.screen.x << "x" << c.screen.y << " match " << c.match;
    }
}

// Placements are asked for without running a frame, so they have to follow from the scene and the
// engine's screen as they stand at the call.
TEST(UiLayoutTest, ElementsUnderAScaledCanvasLandOnThePixelsTheyShould) {
    UiScene ui;
    ui.engine.screen = {1080, 1920, 1};
    Scene& scene = ui.engine.GetScene();
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>(); // reference 540 x 960, so two pixels a unit
    GameObject* corner = scene.CreateObject("Corner", &root->transform);
    UiRect* rect = corner->AddComponent<UiRect>();
    // Anchors and pivot all sit at the parent's top-left corner, so the element hangs from there:
    // 100 x 50 units at two pixels each is 200 x 100 pixels, from y 1920 down to 1820.
    rect->anchorMin = rect->anchorMax = rect->pivot = {0, 1};
    rect->sizeDelta = {100, 50};
    ExpectBox(Bounds(rect->Placement()), {{0, 1820}, {200, 1920}}, "top-left corner");
    // Size is in the element's own units, so the canvas's factor of two does not show in it.
    EXPECT_EQ(rect->Size(), (Vec2{100, 50}));

    GameObject* inner = scene.CreateObject("Inner", &corner->transform);
    // Inner fills Corner's 200 x 100 pixels and is then halved about its pivot, left at the
    // default middle, (100, 1870). That makes 100 x 50 pixels: x 50 to 150 and y 1845 to 1895.
    inner->transform.SetLocalScale({0.5f, 0.5f, 1});
    UiRect* innerRect = inner->AddComponent<UiRect>();
    innerRect->anchorMin = {0, 0};
    innerRect->anchorMax = {1, 1};
    innerRect->sizeDelta = {0, 0};
    ExpectBox(Bounds(innerRect->Placement()), {{50, 1845}, {150, 1895}}, "half size inside");
    // Pixels to the element's units and back.
    EXPECT_EQ(innerRect->ScreenToLocal({150, 1895}), (Vec2{50, 25}));
    // Local points count from the pivot at (100, 1870). Two pixels a unit times the half scale
    // makes one pixel a unit, so (-50, -25) lands on (50, 1845).
    EXPECT_EQ(innerRect->LocalToScreen({-50, -25}), (Vec2{50, 1845}));

    // The anchors stay stretched over the parent's 100 x 50, so the size asked for is kept as a
    // difference: 40 - 100 = -60 and 20 - 50 = -30.
    innerRect->SetSize({40, 20});
    EXPECT_EQ(innerRect->Size(), (Vec2{40, 20}));
    EXPECT_EQ(innerRect->sizeDelta, (Vec2{-60, -30}));

    // Resizing the window moves everything with it.
    ui.engine.screen = {540, 960, 1};
    // At 540 x 960 the factor is 1, so the same 100 x 50 units are now as many pixels, still hung
    // from the top: y 910 to 960.
    ExpectBox(Bounds(rect->Placement()), {{0, 910}, {100, 960}}, "after a resize");
}

TEST(UiLayoutTest, RowLayoutCentresActiveChildrenWithSpacing) {
    UiScene ui;
    ui.engine.screen = {400, 200, 1};
    Scene& scene = ui.engine.GetScene();
    GameObject* root = scene.CreateObject("Canvas");
    Canvas* canvas = root->AddComponent<Canvas>();
    // With the scale factor left at its default, one unit is one pixel here, and the boxes below
    // rely on it.
    canvas->scaleMode = Canvas::ScaleMode::ConstantPixelSize;
    GameObject* row = scene.CreateObject("Row", &root->transform);
    UiRect* rowRect = row->AddComponent<UiRect>();
    rowRect->sizeDelta = {400, 100}; // centred: x 0..400, y 50..150
    RowLayout* layout = row->AddComponent<RowLayout>();
    layout->spacing = 10;

    struct Child {
        float width;
        Vec2 anchor, pivot;
        bool active;
    };
    const Child children[] = {
        {50, {.5f, .5f}, {.5f, .5f}, true},
        {80, {0, 0}, {0, 0}, true},          // other anchors and pivot land in the same row
        {30, {.5f, .5f}, {.5f, .5f}, false}, // inactive: left out
        {50, {1, 1}, {1, .5f}, true},
    };
    std::vector<UiRect*> rects;
    for (const Child& c : children) {
        GameObject* child = scene.CreateObject("Item", &row->transform);
        child->SetActive(c.active);
        UiRect* rect = child->AddComponent<UiRect>();
        rect->anchorMin = rect->anchorMax = c.anchor;
        rect->pivot = c.pivot;
        rect->sizeDelta = {c.width, 40};
        rect->anchoredPosition = {123, 45}; // overwritten
        // Inactive children are kept as well, so that an index here means the same child as in the
        // table: rects[2] is the inactive one.
        rects.push_back(rect);
    }
    layout->UpdateLayout();
    // 50 + 80 + 50 and two gaps of 10: 200 wide, from x 100 to 300, heights centred on y 100.
    ExpectBox(Bounds(rects[0]->Placement()), {{100, 80}, {150, 120}}, "first");
    // The first ends at 150, so this one starts at 150 + 10 = 160 and ends at 240, and the last
    // starts at 250. A height of 40 about y 100 is 80 to 120.
    ExpectBox(Bounds(rects[1]->Placement()), {{160, 80}, {240, 120}}, "second");
    ExpectBox(Bounds(rects[3]->Placement()), {{250, 80}, {300, 120}}, "last");
    EXPECT_EQ(rects[2]->anchoredPosition, (Vec2{123, 45})) << "inactive children stay put";
    // Arrange returns the width its active children and gaps take up, 180 + 20, not the row's own
    // 400.
    EXPECT_NEAR(layout->Arrange(rowRect->Placement()), 200, 1e-4f);

    // The frame's layout pass keeps the row centred when a child comes or goes.
    rects[2]->Object().SetActive(true);
    ui.engine.Frame(1.0f / 60.0f);
    // The third child adds its 30 and one more gap: 240 wide, so the row now runs from x 80 to 320
    // and the first and last both move outwards.
    ExpectBox(Bounds(rects[0]->Placement()), {{80, 80}, {130, 120}}, "first of four");
    ExpectBox(Bounds(rects[3]->Placement()), {{270, 80}, {320, 120}}, "last of four");
}

} // namespace
} // namespace rv::test
