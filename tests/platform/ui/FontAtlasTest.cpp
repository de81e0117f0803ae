// Font atlases made ahead on a worker and kept for the sizes a scene names: the same pictures
// and glyphs as atlases made when first drawn, each kept size made once however many others
// come and go, and a size never named still drawn.
#include "platform/ui/Font.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rv {
namespace {

std::unique_ptr<Font> ShippedFont() {
    auto font = std::make_unique<Font>();
    std::string error;
    EXPECT_TRUE(
        font->Open(std::string(ROLVANE_SOURCE_DIR) + "/assets/fonts/Comfortaa-Bold.ttf", error))
        << error;
    return font;
}

// Every code point the atlases hold, and one they do not.
std::vector<uint32_t> CodePoints() {
    std::vector<uint32_t> all;
    for (uint32_t c = 32; c < 127; ++c) {
        all.push_back(c);
    }
    for (uint32_t c = 160; c < 256; ++c) {
        all.push_back(c);
    }
    for (uint32_t c : {0x2018u, 0x201Du, 0x2022u, 0x2026u, 0x20ACu}) {
        all.push_back(c);
    }
    return all;
}

// From the smallest size to the largest, and past both ends (clamped); the large ones have
// empty runs longer than a count holds.
TEST(FontAtlas, AnAtlasMadeAheadIsTheOneMadeWhenFirstDrawn) {
    for (int size : {1, 4, 11, 30, 66, 88, 128, 300}) {
        SCOPED_TRACE("size " + std::to_string(size));
        std::unique_ptr<Font> ahead = ShippedFont(), onUse = ShippedFont();
        ahead->BuildAhead({size});
        ahead->FinishAhead();
        EXPECT_EQ(ahead->AtlasesMade().ahead, 1);
        std::shared_ptr<const Image> a = ahead->AtlasImage(size), b = onUse->AtlasImage(size);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(ahead->AtlasesMade().onFirstUse, 0) << "the atlas made ahead was not taken";
        EXPECT_EQ(onUse->AtlasesMade().onFirstUse, 1);
        EXPECT_EQ(a->width, b->width);
        EXPECT_EQ(a->height, b->height);
        EXPECT_EQ(a->format, Image::Format::Coverage);
        EXPECT_TRUE(a->pixels == b->pixels);
        EXPECT_EQ(a->pixels.size(), size_t(a->width) * size_t(a->height));
        for (uint32_t c : CodePoints()) {
            Font::Glyph g, h;
            bool found = ahead->FindGlyph(size, c, g);
            ASSERT_EQ(found, onUse->FindGlyph(size, c, h)) << c;
            if (found) {
                EXPECT_TRUE(g.min == h.min && g.max == h.max && g.uvMin == h.uvMin &&
                            g.uvMax == h.uvMax)
                    << c;
            }
        }
    }
}

// An atlas's empty rows below the glyphs are cut off, as far as a power of two (which keeps
// texture coordinates exact): every glyph still lies inside the picture.
TEST(FontAtlas, EveryGlyphLiesInsideItsAtlas) {
    std::unique_ptr<Font> font = ShippedFont();
    for (int size : {4, 20, 33, 66, 128}) {
        std::shared_ptr<const Image> atlas = font->AtlasImage(size);
        ASSERT_TRUE(atlas);
        EXPECT_EQ(atlas->height & (atlas->height - 1), 0) << "a power of two: " << atlas->height;
        EXPECT_LE(atlas->height, atlas->width);
        for (uint32_t c : CodePoints()) {
            Font::Glyph g;
            if (font->FindGlyph(size, c, g)) {
                EXPECT_LE(g.uvMin.y, 1.0f) << "size " << size << " code point " << c;
            }
        }
    }
}

// A size the scene keeps is made once, however many other sizes are drawn between its uses;
// a size it does not keep is let go among the others and made again.
TEST(FontAtlas, AKeptSizeIsMadeOnceWhileOthersComeAndGo) {
    struct Case {
        const char* name;
        bool kept;
        int madeOfThatSize;
    };
    for (const Case& c : {Case{"kept", true, 1}, Case{"not kept", false, 2}}) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<Font> font = ShippedFont();
        const int size = 33;
        if (c.kept) {
            font->BuildAhead({size});
            font->FinishAhead();
        }
        ASSERT_TRUE(font->AtlasImage(size));
        Font::AtlasCounts before = font->AtlasesMade();
        const int others = 20;
        for (int other = 40; other < 40 + others; ++other) {
            ASSERT_TRUE(font->AtlasImage(other));
        }
        ASSERT_TRUE(font->AtlasImage(size));
        Font::AtlasCounts after = font->AtlasesMade();
        EXPECT_EQ(after.ahead, before.ahead);
        EXPECT_EQ(after.onFirstUse - before.onFirstUse, others + (c.madeOfThatSize - 1));
        // Drawn again straight after: nothing made.
        ASSERT_TRUE(font->AtlasImage(size));
        EXPECT_EQ(font->AtlasesMade().onFirstUse, after.onFirstUse);
    }
}

// Sizes the scene never named are made when first drawn, while the worker goes on with the
// named ones; a named size drawn before the worker reaches it is made once, not twice.
TEST(FontAtlas, SizesNeverNamedStillDrawAndNoneIsMadeTwice) {
    std::unique_ptr<Font> font = ShippedFont();
    std::vector<int> named = {88, 66, 48, 44, 40, 36, 34, 32, 30};
    font->BuildAhead(named);
    Font::Glyph glyph;
    ASSERT_TRUE(font->FindGlyph(27, 'A', glyph));
    EXPECT_GT(glyph.max.x, glyph.min.x);
    std::shared_ptr<const Image> unnamed = font->AtlasImage(27);
    ASSERT_TRUE(unnamed);
    int lit = 0;
    for (uint8_t coverage : unnamed->pixels) {
        lit += coverage > 0;
    }
    EXPECT_GT(lit, 1000);
    // The last named, probably before the worker is there.
    ASSERT_TRUE(font->AtlasImage(30));
    font->FinishAhead();
    for (int size : named) {
        ASSERT_TRUE(font->AtlasImage(size));
    }
    Font::AtlasCounts made = font->AtlasesMade();
    EXPECT_EQ(made.ahead + made.onFirstUse, int(named.size()) + 1);
}

TEST(FontAtlas, AClosedFontMakesNothingAhead) {
    Font closed;
    closed.BuildAhead({20, 30});
    closed.FinishAhead();
    EXPECT_EQ(closed.AtlasesMade().ahead, 0);
    EXPECT_FALSE(closed.AtlasImage(20));
}

} // namespace
} // namespace rv
