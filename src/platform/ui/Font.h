#pragma once
// A TrueType font for UI texts: the "resources.fonts" section of a scene file.
//
//   "fonts": { "main": { "file": "../fonts/Comfortaa-Bold.ttf" } }
//
// `file` is relative to the folder of the scene file that names it. Sizes are em sizes in UI
// units, as common engines give font sizes. Glyphs are drawn from atlases (alpha-only
// pictures), one for each pixel size, made ahead for the sizes the scene uses (BuildAhead)
// or on first use; they hold Latin-1 and the typographic quotes and ellipsis, and anything
// else shows as '?'.

#include "platform/math/Math.h"
#include "platform/render/Image.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rv {

class FieldReader;

class Font {
public:
    std::string file;

    Font();
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    void Load(FieldReader& reader);
    // Reads the font file; false with a message when it is missing or not a font.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const;

    // Metrics at em size `size`, in the same units: ascent above the baseline, descent below
    // it (a positive number), and the distance between two baselines.
    float Ascent(float size) const;
    float Descent(float size) const;
    float LineHeight(float size) const;
    // The pen's step after `codepoint` when `next` follows (0: nothing follows), kerning
    // included.
    float Advance(uint32_t codepoint, uint32_t next, float size) const;
    // Width of one line (no line breaks), UTF-8.
    float LineWidth(std::string_view line, float size) const;
    // Widest line and the height of all lines (lineSpacing times the line height each).
    Vec2 Measure(std::string_view text, float size, float lineSpacing = 1) const;

    // One glyph of an atlas: its box in atlas pixels from the pen on the baseline (y up) and
    // the texture coordinates of the box's bottom-left and top-right corners.
    struct Glyph {
        Vec2 min, max;
        Vec2 uvMin, uvMax;
    };
    // The atlas drawn at `pixelSize` pixels to the em (clamped to 4..128), made on first use:
    // a coverage picture (white with the glyphs' coverage in alpha).
    std::shared_ptr<const Image> AtlasImage(int pixelSize);
    // False for a code point the atlas lacks (draw '?' instead); also made on first use.
    bool FindGlyph(int pixelSize, uint32_t codepoint, Glyph& glyph);
    static int ClampPixelSize(int pixelSize);

    // The sizes the scene's texts are drawn at: kept from now on however many other sizes
    // come and go (until the next call names others), and those not made yet made ahead on a
    // worker thread, in the order given. Drawing a size the worker is on waits for it; a size
    // never named is made when first drawn, as before.
    void BuildAhead(const std::vector<int>& pixelSizes);
    // Until the worker has made every size named (a test's; drawing never needs it).
    void FinishAhead();
    // Atlases made so far: ahead, and when first drawn (each size again after it was let go).
    struct AtlasCounts {
        int ahead = 0;
        int onFirstUse = 0;
    };
    AtlasCounts AtlasesMade() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace rv
