// The UI keeps the list it drew while nothing it was drawn from changes: each change of what
// the list shows must still reach it in the frame it is made.
#include "platform/ui/UiKit.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiImage.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <functional>

namespace rv::test {
namespace {

// Sizes are compared first, so that the loops below can index both lists with one counter and not
// run past the shorter. Everything is compared exactly, with no tolerance.
bool SameList(const UiDrawList& a, const UiDrawList& b) {
    if (a.vertices.size() != b.vertices.size() || a.indices != b.indices ||
        a.commands.size() != b.commands.size()) {
        return false;
    }
    for (size_t i = 0; i < a.vertices.size(); ++i) {
        const UiVertex &x = a.vertices[i], &y = b.vertices[i];
        if (!(x.position == y.position) || !(x.uv == y.uv) || x.color.r != y.color.r ||
            x.color.g != y.color.g || x.color.b != y.color.b || x.color.a != y.color.a) {
            return false;
        }
    }
    // The commands have to match in their image and index range too, so the same triangles split
    // into other commands count as a different list.
    for (size_t i = 0; i < a.commands.size(); ++i) {
        const UiDrawCommand &x = a.commands[i], &y = b.commands[i];
        if (x.image != y.image || x.alphaOnlyTexture != y.alphaOnlyTexture ||
            x.firstIndex != y.firstIndex || x.indexCount != y.indexCount) {
            return false;
        }
    }
    return true;
}

// The showcase screen (texts, a row, a radial fill, a sliced button, sprites) after a few
// steady frames, so that its list is being kept.
struct KeptShowcase {
    KeptShowcase() {
        ui.Load(UiFixture("showcase.json"));
        for (int i = 0; i < 3; ++i) {
            ui.engine.Frame(1.0f / 60.0f);
        }
    }
    // The engine's list against one drawn afresh into another list.
    ::testing::AssertionResult ShowsTheUi() {
        // The fresh drawing is made at the clock's present unscaled time with no frame run in
        // between, so what depends on time, such as a blinking caret, is compared at the moment
        // the last frame ended on.
        UiDrawList fresh;
        ui.engine.ui.Draw(fresh, ui.engine.clock.UnscaledTime());
        if (SameList(ui.engine.render.ui, fresh)) {
            return ::testing::AssertionSuccess();
        }
        return ::testing::AssertionFailure() << "the kept list is not what the UI shows now";
    }
    // Gives null when the path or the component is not there. The tests below use the result
    // unchecked, so their paths and component types have to match showcase.json.
    template <class T> T* On(const std::string& path) {
        GameObject* object = ui.Find(path);
        return object ? object->GetComponent<T>() : nullptr;
    }
    void Frame() { ui.engine.Frame(1.0f / 60.0f); }

    UiScene ui;
};

TEST(UiKeptListTest, ASteadyUiKeepsItsListAndAChangeDrawsItAgain) {
    KeptShowcase s;
    // A reference and not a copy: the mark has to go into the engine's own list, and each check
    // has to read what the last frame left there.
    UiDrawList& list = s.ui.engine.render.ui;
    ASSERT_GT(list.vertices.size(), 100u);
    // A mark no drawing would make: it stays while the list is kept.
    list.vertices[0].color.r = 42;
    s.Frame();
    EXPECT_EQ(list.vertices[0].color.r, 42) << "an unchanged UI is drawn again";
    s.On<Text>("/Canvas/Timer/Seconds")->text = "3";
    s.Frame();
    // A lost mark proves only that the list was drawn again. The next check proves that it was
    // drawn from the new text.
    EXPECT_NE(list.vertices[0].color.r, 42);
    EXPECT_TRUE(s.ShowsTheUi());
}

// One entry of the table below: the words that name it in a failure, and the edit to make on a
// steady showcase.
struct Change {
    const char* what;
    std::function<void(KeptShowcase&)> make;
};

// An unnoticed change leaves the engine's list as it was, while the fresh one in ShowsTheUi
// already has the change, so the two differ. An entry therefore has to alter the drawing: one with
// no visible effect would pass whether it was noticed or not.
TEST(UiKeptListTest, EveryKindOfChangeIsDrawnInTheFrameItIsMade) {
    const std::vector<Change> changes = {
        {"a text's words",
         [](KeptShowcase& s) { s.On<Text>("/Canvas/Timer/Seconds")->text = "3"; }},
        {"a text's size", [](KeptShowcase& s) { s.On<Text>("/Canvas/Title")->fontSize = 30; }},
        {"a text's alignment",
         [](KeptShowcase& s) { s.On<Text>("/Canvas/Small")->alignment = Text::Align::Left; }},
        {"a colour", [](KeptShowcase& s) { s.On<Text>("/Canvas/Title")->color.g = 0.9f; }},
        {"a fill", [](KeptShowcase& s) { s.On<UiImage>("/Canvas/Timer")->fillAmount = 0.3f; }},
        {"an image type",
         [](KeptShowcase& s) { s.On<UiImage>("/Canvas/Next")->imageType = UiImage::Type::Simple; }},
        {"a sprite",
         [](KeptShowcase& s) {
             s.On<UiImage>("/Canvas/Hand")->sprite =
                 s.ui.engine.GetScene().GetResources().Find<Sprite>("circle");
         }},
        {"a rect", [](KeptShowcase& s) { s.On<UiRect>("/Canvas/Hand")->anchoredPosition.x += 7; }},
        {"a size in a row",
         [](KeptShowcase& s) {
             // Only B is edited, but a row places its children by all their widths, so B's
             // neighbours may have to move in the same frame.
             s.On<UiRect>("/Canvas/Bar/B")->sizeDelta = {60, 60};
         }},
        {"a row's spacing", [](KeptShowcase& s) { s.On<RowLayout>("/Canvas/Bar")->spacing = 30; }},
        {"a scale",
         [](KeptShowcase& s) {
             s.ui.Find("/Canvas/Hand")->transform.SetLocalScale({0.5f, 0.5f, 1});
         }},
        {"an object hidden", [](KeptShowcase& s) { s.ui.Find("/Canvas/Bar/C")->SetActive(false); }},
        {"a graphic disabled",
         [](KeptShowcase& s) { s.On<Text>("/Canvas/Small")->enabled = false; }},
        {"a button made uninteractable",
         [](KeptShowcase& s) { s.On<Button>("/Canvas/Next")->interactable = false; }},
        {"a button held",
         [](KeptShowcase& s) {
             // The press is only queued here and the loop's next frame takes it. UiScene::Down
             // would run a frame of its own, and the check would then come one frame late.
             s.ui.engine.input.Push({InputKind::PointerDown, {270, 230}, {}});
         }},
        {"a group's opacity",
         [](KeptShowcase& s) {
             // The group is new on the object, so this entry covers both an added component and
             // the alpha it brings.
             s.ui.Find("/Canvas/Timer")->AddComponent<OpacityGroup>()->alpha = 0.5f;
         }},
        {"an object added",
         [](KeptShowcase& s) {
             GameObject* o =
                 s.ui.engine.GetScene().CreateObject("Extra", &s.ui.Find("/Canvas")->transform);
             o->AddComponent<UiRect>()->sizeDelta = {20, 20};
             o->AddComponent<UiImage>();
         }},
        {"an object destroyed",
         [](KeptShowcase& s) { s.ui.engine.GetScene().Destroy(s.ui.Find("/Canvas/Hand")); }},
        {"an object moved under another",
         [](KeptShowcase& s) {
             s.ui.Find("/Canvas/Small")->transform.SetParent(&s.ui.Find("/Canvas/Next")->transform);
         }},
        {"the window's size",
         [](KeptShowcase& s) {
             // No object in the scene is touched: the change is in the engine's screen alone.
             s.ui.engine.screen = {1080, 1920, 1};
         }},
        {"the canvas's scaler",
         [](KeptShowcase& s) {
             s.On<Canvas>("/Canvas")->referenceResolution = {1080, 1920};
         }},
        {"a caret shown",
         [](KeptShowcase& s) { s.On<Text>("/Canvas/Small")->SetCaretVisible(true); }},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        // A new showcase for each entry, so that no change adds to or hides another.
        KeptShowcase s;
        // Checked before the change as well, so that a later mismatch can only come from the
        // change or the frames after it.
        ASSERT_TRUE(s.ShowsTheUi());
        // Drawn into another list, the engine's must be checked again in the next frame.
        s.Frame();
        // The second frame is there so that the change meets a list that is being kept again, not
        // one due for a check anyway.
        s.Frame();
        change.make(s);
        s.Frame();
        EXPECT_TRUE(s.ShowsTheUi());
    }
}

// After the caret is switched on nothing is edited: only time passes, and that alone has to get
// the list drawn again. The 90 frames cover 1.5 seconds.
TEST(UiKeptListTest, ABlinkingCaretIsDrawnEachTimeItTurns) {
    KeptShowcase s;
    s.On<Text>("/Canvas/Small")->SetCaretVisible(true);
    size_t shown = 0, hidden = 0;
    for (int i = 0; i < 90; ++i) {
        s.Frame();
        ASSERT_TRUE(s.ShowsTheUi()) << "frame " << i;
        size_t vertices = s.ui.engine.render.ui.vertices.size();
        shown = std::max(shown, vertices);
        // Zero means no count yet. Without that case the minimum would stay at its starting 0, and
        // the last check would pass with no blink at all.
        hidden = hidden == 0 ? vertices : std::min(hidden, vertices);
    }
    // If the caret never turned, every frame would have the same vertex count and the comparisons
    // above would have shown nothing about blinking.
    EXPECT_GT(shown, hidden) << "the caret came and went";
}

} // namespace
} // namespace rv::test
