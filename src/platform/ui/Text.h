#pragma once
// A UI text: UTF-8 lines (split at '\n', no wrapping) in a font at an em size in UI units,
// aligned in the element's rectangle horizontally and vertically. Glyphs come from the font's
// atlas at the canvas's pixel size, so text stays sharp at any window size; an element's own
// scale (a pop-in tween) scales the drawn glyphs.

#include "platform/ui/Font.h"
#include "platform/ui/Graphic.h"

#include <memory>
#include <string>

namespace rv {

class Text : public Graphic {
public:
    enum class Align { Left, Center, Right };
    enum class VerticalAlign { Top, Middle, Bottom };

    std::string text;
    std::shared_ptr<Font> font;
    float fontSize = 36; // em size, units
    // color (default white) and raycastTarget come from Graphic.
    Align alignment = Align::Center;
    VerticalAlign verticalAlignment = VerticalAlign::Middle;
    float lineSpacing = 1; // times the font's line height

    void Load(FieldReader& reader) override;
    void Paint(UiPainter& painter, const UiPlacement& placement, float alpha) override;
    void AddDrawKey(DrawKey& key, double unscaledSeconds) const override;

    // The atlas size the glyphs come from on a canvas of this scale (pixels to the em).
    int PixelSize(float canvasScale) const;
    // The size the text takes: its widest line and the height of its lines, units.
    Vec2 PreferredSize() const;
    // A blinking caret after the last character (an input field in focus).
    void SetCaretVisible(bool visible) { caretVisible_ = visible; }
    bool CaretVisible() const { return caretVisible_; }

private:
    // What the glyphs were last laid out for, and where they went (pixels), so that a text
    // that did not change is not laid out again each frame.
    struct Layout {
        std::string text;
        const Font* font = nullptr;
        const Image* atlas = nullptr;
        float fontSize = 0, lineSpacing = 0;
        Align alignment = Align::Center;
        VerticalAlign verticalAlignment = VerticalAlign::Middle;
        Vec2 origin{}, scale{}, rectMin{}, rectSize{};
        float canvasScale = 0;
    };
    struct Glyph {
        Vec2 min, max, uvMin, uvMax;
    };
    void LayOut(const UiPlacement& p, int pixelSize);
    bool CaretShown(double unscaledSeconds) const;

    bool caretVisible_ = false;
    Layout laidFor_;
    std::vector<Glyph> glyphs_;
    Vec2 caretAt_{}; // units
};

} // namespace rv
