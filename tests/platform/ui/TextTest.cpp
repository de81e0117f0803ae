// Text measurement with the shipped font, and where a text's glyphs land in its rectangle.
#include "platform/ui/UiKit.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

namespace rv::test {
namespace {

std::shared_ptr<Font> ShippedFont() {
    auto font = std::make_shared<Font>();
    std::string error;
    EXPECT_TRUE(
        font->Open(std::string(ROLVANE_SOURCE_DIR) + "/assets/fonts/Comfortaa-Bold.ttf", error))
        << error;
    return font;
}

TEST(TextTest, MeasuresLinesFromTheFontsAdvances) {
    std::shared_ptr<Font> font = ShippedFont();
    const float size = 40;
    EXPECT_EQ(font->Measure("", size), (Vec2{0, 0}));
    float a = font->Advance('A', 0, size);
    EXPECT_GT(a, 0.3f * size);
    EXPECT_LT(a, 1.2f * size);
    EXPECT_FLOAT_EQ(font->LineWidth("AB", size),
                    font->Advance('A', 'B', size) + font->Advance('B', 0, size));
    // Widths scale with the size; a wider word is wider.
    EXPECT_NEAR(font->LineWidth("LEVEL 7", 2 * size), 2 * font->LineWidth("LEVEL 7", size), 1e-3f);
    EXPECT_GT(font->LineWidth("WWW", size), font->LineWidth("iii", size));
    // Lines: the widest counts, and each adds a line height times the spacing.
    Vec2 two = font->Measure("LEVEL 7\nOK", size, 1.5f);
    EXPECT_FLOAT_EQ(two.x, font->LineWidth("LEVEL 7", size));
    EXPECT_FLOAT_EQ(two.y, 2 * font->LineHeight(size) * 1.5f);
    EXPECT_NEAR(font->LineHeight(size), font->Ascent(size) + font->Descent(size), 0.3f * size);
    // A character the atlas lacks measures as the '?' drawn in its place.
    EXPECT_FLOAT_EQ(font->LineWidth("\xE2\x82\xAC", size), font->LineWidth("?", size));
    EXPECT_FLOAT_EQ(font->LineWidth("\xC3\xA9", size), font->Advance(0xE9, 0, size));

    Font closed;
    std::string error;
    EXPECT_FALSE(closed.Open(std::string(ROLVANE_SOURCE_DIR) + "/assets/fonts/OFL.txt", error));
    EXPECT_NE(error.find("not a TrueType font"), std::string::npos) << error;
    EXPECT_EQ(closed.LineWidth("abc", size), 0);
}

// The glyphs' horizontal and vertical extent in pixels.
struct Extent {
    float left = 1e9f, right = -1e9f, bottom = 1e9f, top = -1e9f;
    int quads = 0;
};

Extent GlyphExtent(const UiDrawList& list) {
    Extent e;
    for (const UiVertex& v : list.vertices) {
        e.left = std::min(e.left, v.position.x);
        e.right = std::max(e.right, v.position.x);
        e.bottom = std::min(e.bottom, v.position.y);
        e.top = std::max(e.top, v.position.y);
    }
    e.quads = int(list.vertices.size() / 4);
    return e;
}

TEST(TextTest, AlignmentPlacesTheLinesInTheRectangle) {
    UiScene ui;
    ui.engine.screen = {1080, 1920, 1};
    Scene& scene = ui.engine.GetScene();
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>(); // two pixels a unit
    GameObject* label = scene.CreateObject("Label", &root->transform);
    label->AddComponent<UiRect>()->sizeDelta = {400, 200};
    Text* text = label->AddComponent<Text>();
    text->font = ShippedFont();
    text->fontSize = 40;
    text->text = "GO ON";
    Vec2 size = text->PreferredSize();
    EXPECT_EQ(size, text->font->Measure("GO ON", 40));

    auto draw = [&](Text::Align h, Text::VerticalAlign v) {
        text->alignment = h;
        text->verticalAlignment = v;
        ui.engine.Frame(1.0f / 60.0f);
        return GlyphExtent(ui.engine.render.ui);
    };
    using H = Text::Align;
    using V = Text::VerticalAlign;
    Extent left = draw(H::Left, V::Top);
    Extent center = draw(H::Center, V::Middle);
    Extent right = draw(H::Right, V::Bottom);
    EXPECT_EQ(left.quads, 4) << "the blank draws nothing";
    ASSERT_EQ(ui.engine.render.ui.commands.size(), 1u);
    EXPECT_TRUE(ui.engine.render.ui.commands[0].alphaOnlyTexture);
    // The rectangle spans x 140..940 and y 760..1160 pixels; the text shifts by the free room
    // (pen positions are snapped to whole pixels, hence the tolerance).
    const float roomX = 2 * (400 - size.x), roomY = 2 * (200 - size.y);
    EXPECT_NEAR(center.left - left.left, roomX / 2, 1.01f);
    EXPECT_NEAR(right.left - left.left, roomX, 1.01f);
    EXPECT_NEAR(left.top - center.top, roomY / 2, 1.01f);
    EXPECT_NEAR(left.top - right.top, roomY, 1.01f);
    EXPECT_GE(left.left, 140);
    EXPECT_LT(left.left, 140 + 0.2f * 80);
    EXPECT_LE(left.top, 1160);
    EXPECT_LE(right.right, 940 + 1);
    EXPECT_GE(right.bottom, 760 - 1);

    // A line more, as high as the font says.
    text->text = "GO\nON";
    Extent lines = draw(H::Center, V::Middle);
    EXPECT_GT(lines.top - lines.bottom, 2 * 40 * 0.9f);
}

// A text is laid out again only when something it depends on changed; each such change
// shows on the next frame.
TEST(TextTest, AKeptLayoutFollowsEveryChangeOfPlaceSizeFontAndWords) {
    UiScene ui;
    ui.engine.screen = {1080, 1920, 1};
    Scene& scene = ui.engine.GetScene();
    GameObject* root = scene.CreateObject("Canvas");
    root->AddComponent<Canvas>();
    GameObject* label = scene.CreateObject("Label", &root->transform);
    UiRect* rect = label->AddComponent<UiRect>();
    rect->sizeDelta = {400, 200};
    Text* text = label->AddComponent<Text>();
    text->font = ShippedFont();
    text->fontSize = 40;
    text->text = "GO";
    auto draw = [&] {
        ui.engine.Frame(1.0f / 60.0f);
        return GlyphExtent(ui.engine.render.ui);
    };
    Extent first = draw();
    Extent again = draw();
    EXPECT_EQ(again.left, first.left);
    EXPECT_EQ(again.top, first.top);

    rect->anchoredPosition = {50, 0};
    Extent moved = draw();
    EXPECT_NEAR(moved.left - first.left, 100, 1.01f) << "two pixels a unit";
    text->fontSize = 80;
    Extent bigger = draw();
    EXPECT_GT(bigger.right - bigger.left, 1.8f * (moved.right - moved.left));
    text->text = "GONE";
    EXPECT_EQ(draw().quads, 4);
    text->font = ShippedFont();
    EXPECT_EQ(draw().quads, 4) << "another font of the same file";
}

} // namespace
} // namespace rv::test
