/*
 * Turns text into glyph quads and draws them, with an optional blinking caret. Paint picks the
 * atlas for the canvas's scale and calls LayOut only when an input differs from those recorded in
 * laidFor_; otherwise it reuses the stored quads. LayOut fills glyphs_ in window pixels but
 * caretAt_ in the element's units, so Paint converts only the caret. Colour is applied while
 * painting and needs no new layout.
 */
#include "platform/ui/Text.h"

#include "platform/core/FieldReader.h"
#include "platform/ui/DrawKey.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/Utf8.h"

#include <cmath>

namespace rv {

namespace {

constexpr uint32_t FALLBACK = '?';
constexpr double CARET_BLINK_SECONDS = 0.5;
constexpr float CARET_WIDTH_EM = 0.08f;

// Empty text counts as one line and a trailing newline adds an empty one, so "a\n" gives 2. This
// matches the number of passes LayOut's loop makes, which keeps the block height in step with the
// lines placed.
int LineCount(std::string_view text) {
    int lines = 1;
    for (char c : text) {
        lines += c == '\n' ? 1 : 0;
    }
    return lines;
}

} // namespace

void Text::Load(FieldReader& reader) {
    reader.Read("text", text);
    reader.Read("font", font);
    reader.Read("fontSize", fontSize);
    LoadColor(reader);
    reader.ReadEnum("alignment", alignment,
                    {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}});
    reader.ReadEnum("verticalAlignment", verticalAlignment,
                    {{"top", VerticalAlign::Top},
                     {"middle", VerticalAlign::Middle},
                     {"bottom", VerticalAlign::Bottom}});
    reader.Read("lineSpacing", lineSpacing);
    LoadRaycastTarget(reader);
    if (!reader.Has("font")) {
        reader.Error("font", "a text needs a font, by its name in resources.fonts");
    }
    // A size of zero or less is reported and replaced by the default, so that later layout works
    // with a positive em size.
    if (fontSize <= 0) {
        reader.Error("fontSize", "must be above 0");
        fontSize = 36;
    }
    if (lineSpacing <= 0) {
        reader.Error("lineSpacing", "must be above 0");
        lineSpacing = 1;
    }
}

int Text::PixelSize(float canvasScale) const {
    // Rounds to a whole pixel size before clamping: 36 units at a canvas scale of 1.5 give 54.
    // LayOut's factor k makes up for whatever rounding and clamping change.
    return Font::ClampPixelSize(int(std::lround(fontSize * canvasScale)));
}

Vec2 Text::PreferredSize() const {
    if (!font || !font->IsOpen()) {
        return {0, 0};
    }
    return font->Measure(text, fontSize, lineSpacing);
}

bool Text::CaretShown(double unscaledSeconds) const {
    // One cycle lasts a second: at 3.2 the remainder 0.2 shows the caret, at 3.7 the remainder 0.7
    // hides it.
    return caretVisible_ &&
           std::fmod(unscaledSeconds, 2 * CARET_BLINK_SECONDS) < CARET_BLINK_SECONDS;
}

void Text::AddDrawKey(DrawKey& key, double unscaledSeconds) const {
    Graphic::AddDrawKey(key, unscaledSeconds);
    key.Add(std::string_view(text));
    key.Add(font.get());
    key.Add(fontSize);
    key.Add(alignment);
    key.Add(verticalAlignment);
    key.Add(lineSpacing);
    // The caret enters as shown or hidden, not as a time, so this entry changes only when the
    // caret blinks on or off.
    key.Add(CaretShown(unscaledSeconds));
}

void Text::Paint(UiPainter& painter, const UiPlacement& p, float alpha) {
    bool caret = CaretShown(painter.Time());
    // Empty text with a visible caret must carry on, because LayOut is what sets the caret's
    // position.
    if (!font || !font->IsOpen() || (text.empty() && !caret)) {
        return;
    }
    Rgba c = DrawColor(alpha);
    if (c.a <= 0) {
        return;
    }
    int pixelSize = PixelSize(p.canvasScale);
    std::shared_ptr<const Image> atlas = font->AtlasImage(pixelSize);
    painter.SetImage(atlas, true);
    // Compared field by field: a copy of the text would allocate every frame.
    const Layout& l = laidFor_;
    // Each input that LayOut reads has to be compared here and stored below, or a change to it
    // would leave stale quads on screen. The pixel size is covered by fontSize and canvasScale,
    // from which it is derived.
    if (l.text != text || l.font != font.get() || l.atlas != atlas.get() ||
        l.fontSize != fontSize || l.lineSpacing != lineSpacing || l.alignment != alignment ||
        l.verticalAlignment != verticalAlignment || !(l.origin == p.origin) ||
        !(l.scale == p.scale) || !(l.rectMin == p.rectMin) || !(l.rectSize == p.rectSize) ||
        l.canvasScale != p.canvasScale) {
        LayOut(p, pixelSize);
        laidFor_ = {text,        font.get(), atlas.get(),       fontSize,
                    lineSpacing, alignment,  verticalAlignment, p.origin,
                    p.scale,     p.rectMin,  p.rectSize,        p.canvasScale};
    }
    for (const Glyph& g : glyphs_) {
        painter.AddQuad(g.min, g.max, g.uvMin, g.uvMax, c);
    }
    if (caret) {
        // Dropping the atlas starts a separate command, so the caret is drawn as a plain coloured
        // bar.
        painter.SetImage(nullptr);
        float ascent = font->Ascent(fontSize), descent = font->Descent(fontSize);
        Vec2 lowCorner{caretAt_.x, caretAt_.y - descent};
        Vec2 highCorner{caretAt_.x + fontSize * CARET_WIDTH_EM, caretAt_.y + ascent};
        painter.AddQuad(p.ToScreen(lowCorner), p.ToScreen(highCorner), {0, 0}, {1, 1}, c);
    }
}

void Text::LayOut(const UiPlacement& p, int pixelSize) {
    glyphs_.clear();
    // Atlas pixels to units.
    float k = fontSize / float(pixelSize);
    float ascent = font->Ascent(fontSize), descent = font->Descent(fontSize);
    float lineHeight = font->LineHeight(fontSize) * lineSpacing;
    float blockHeight = float(LineCount(text)) * lineHeight;
    Vec2 lo = p.rectMin, hi = p.RectMax();
    // The y axis points up and the block hangs down from top. For a rectangle from 0 to 100 and a
    // block of 40, the middle case gives 70, so the lines fill 70 down to 30.
    float top = verticalAlignment == VerticalAlign::Top      ? hi.y
                : verticalAlignment == VerticalAlign::Bottom ? lo.y + blockHeight
                                                             : (lo.y + hi.y + blockHeight) * 0.5f;
    // Glyphs sit in the middle of their line's height.
    float firstBaseline = top - (lineHeight - ascent - descent) * 0.5f - ascent;

    size_t start = 0;
    // The body runs before the end test, so even empty text sets caretAt_ once; each later line
    // overwrites it, leaving the caret after the last one.
    for (int line = 0;; ++line) {
        size_t end = text.find('\n', start);
        std::string_view row = std::string_view(text).substr(
            start, end == std::string::npos ? std::string::npos : end - start);
        float width = font->LineWidth(row, fontSize);
        float x = alignment == Align::Left    ? lo.x
                  : alignment == Align::Right ? hi.x - width
                                              : (lo.x + hi.x - width) * 0.5f;
        float baseline = firstBaseline - float(line) * lineHeight;
        // Pen positions are snapped to whole pixels so that glyphs land on the atlas's grid.
        Vec2 penStart = p.ToScreen({x, baseline});
        penStart = {std::round(penStart.x), std::round(penStart.y)};
        float pen = 0;
        size_t i = 0;
        // Decoding runs one code point ahead because Advance also takes the following one. Zero
        // marks the end of the row, so a decoded zero ends it too.
        uint32_t codepoint = row.empty() ? 0 : utf8::Next(row, i);
        while (codepoint != 0) {
            uint32_t next = i < row.size() ? utf8::Next(row, i) : 0;
            Font::Glyph glyph;
            if (font->FindGlyph(pixelSize, codepoint, glyph) ||
                font->FindGlyph(pixelSize, FALLBACK, glyph)) {
                // The pen adds up unrounded and only the result is snapped, so errors do not build
                // up: advances of 10.4 pixels from 0 land at 10, 21 and 31, not 10, 20 and 30.
                Vec2 at{std::round(penStart.x + pen * p.scale.x), penStart.y};
                // Offsets go from atlas pixels to units by k, then to window pixels by scale. With
                // size 36, atlas size 54 and scale 1.5, the two cancel and the glyph is drawn one
                // to one.
                Vec2 g0{at.x + glyph.min.x * k * p.scale.x, at.y + glyph.min.y * k * p.scale.y};
                Vec2 g1{at.x + glyph.max.x * k * p.scale.x, at.y + glyph.max.y * k * p.scale.y};
                // A glyph without width adds no quad, yet the pen still moves on below.
                if (glyph.max.x > glyph.min.x) {
                    glyphs_.push_back({g0, g1, glyph.uvMin, glyph.uvMax});
                }
            }
            // The advance is asked for the original code point, even where the fallback glyph was
            // drawn.
            pen += font->Advance(codepoint, next, fontSize);
            codepoint = next;
        }
        caretAt_ = {x + pen, baseline};
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
}

} // namespace rv
