#pragma once
// Where a UI element lies this frame: its rectangle in its own units, with the pivot at the
// origin, and how those units map to window pixels (from the bottom-left). A child's units
// are its parent's units times the child's local scale, so scaling an element scales what is
// under it too.

#include "platform/math/Math.h"

#include <algorithm>

namespace rv {

struct UiPlacement {
    Vec2 origin{};         // pixels of the pivot
    Vec2 scale{1, 1};      // pixels per unit along x and y
    Vec2 rectMin{};        // bottom-left corner of the rectangle, units from the pivot
    Vec2 rectSize{};       // units
    float canvasScale = 1; // the canvas's pixels per unit, without any element's own scale

    Vec2 RectMax() const { return rectMin + rectSize; }
    Vec2 RectCenter() const { return rectMin + rectSize * 0.5f; }
    Vec2 ToScreen(Vec2 local) const {
        return {origin.x + local.x * scale.x, origin.y + local.y * scale.y};
    }
    // Units from the pivot; the origin when the element is scaled to nothing.
    Vec2 ToLocal(Vec2 pixels) const {
        return {scale.x != 0 ? (pixels.x - origin.x) / scale.x : 0,
                scale.y != 0 ? (pixels.y - origin.y) / scale.y : 0};
    }
    // The rectangle in pixels, corners ordered even under a negative scale.
    void ScreenBounds(Vec2& min, Vec2& max) const {
        Vec2 a = ToScreen(rectMin), b = ToScreen(RectMax());
        min = {std::min(a.x, b.x), std::min(a.y, b.y)};
        max = {std::max(a.x, b.x), std::max(a.y, b.y)};
    }
    // Edges included, so that a press on the border of two elements finds one of them.
    bool Contains(Vec2 pixels) const {
        Vec2 min, max;
        ScreenBounds(min, max);
        return pixels.x >= min.x && pixels.x <= max.x && pixels.y >= min.y && pixels.y <= max.y;
    }
};

} // namespace rv
