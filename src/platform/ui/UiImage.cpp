/*
 * Draws a tinted sprite, or plain colour, as a single quad, a nine-part grid or a partial fill.
 * Paint sets the picture once and then branches on imageType; the helpers only add geometry to the
 * painter, so they depend on that call coming first. Shapes are worked out in the element's units
 * and pass through ToScreen last, with texture coordinates cut alongside. AddDrawKey lists the
 * fields that affect the result, so a new drawing option belongs there too.
 */
#include "platform/ui/UiImage.h"

#include "platform/core/FieldReader.h"
#include "platform/ui/DrawKey.h"
#include "platform/ui/UiPainter.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

// Degrees clockwise from the top of each origin.
float OriginDegrees(UiImage::FillOrigin origin) {
    switch (origin) {
    case UiImage::FillOrigin::Top:
        return 0;
    case UiImage::FillOrigin::Right:
        return 90;
    case UiImage::FillOrigin::Bottom:
        return 180;
    case UiImage::FillOrigin::Left:
        return 270;
    }
    return 0;
}

// Where the ray at `degrees` clockwise from the top leaves the square [-1, 1]^2.
Vec2 SquareEdge(float degrees) {
    float radians = degrees * DEG_TO_RAD;
    // Sine goes to x and cosine to y because angles start at the top and run clockwise: 90 gives
    // (1, 0).
    Vec2 d{std::sin(radians), std::cos(radians)};
    float m = std::max(std::fabs(d.x), std::fabs(d.y));
    // Dividing by the larger component pushes the point out to the square's edge, so 45 degrees
    // gives (1, 1). That component is never below about 0.7, so the division is sound.
    return d / m;
}

} // namespace

void UiImage::Load(FieldReader& reader) {
    LoadColor(reader);
    reader.Read("sprite", sprite);
    reader.ReadEnum("imageType", imageType,
                    {{"simple", Type::Simple}, {"sliced", Type::Sliced}, {"filled", Type::Filled}});
    reader.ReadEnum("fillMethod", fillMethod,
                    {{"horizontal", FillMethod::Horizontal},
                     {"vertical", FillMethod::Vertical},
                     {"radial360", FillMethod::Radial360}});
    reader.ReadEnum("fillOrigin", fillOrigin,
                    {{"bottom", FillOrigin::Bottom},
                     {"right", FillOrigin::Right},
                     {"top", FillOrigin::Top},
                     {"left", FillOrigin::Left}});
    reader.Read("fillClockwise", fillClockwise);
    reader.Read("fillAmount", fillAmount);
    LoadRaycastTarget(reader);
    if (fillAmount < 0 || fillAmount > 1) {
        reader.Error("fillAmount", "must lie from 0 to 1");
        fillAmount = Clamp01(fillAmount);
    }
    bool sideways = fillOrigin == FillOrigin::Left || fillOrigin == FillOrigin::Right;
    // Only an origin named in the data can clash with the method. It is reported but kept, and
    // PaintFilled then treats it as left for a horizontal fill or bottom for a vertical one.
    if (reader.Has("fillOrigin") && ((fillMethod == FillMethod::Horizontal && !sideways) ||
                                     (fillMethod == FillMethod::Vertical && sideways))) {
        reader.Error("fillOrigin", fillMethod == FillMethod::Horizontal
                                       ? "a horizontal fill starts at left or right"
                                       : "a vertical fill starts at bottom or top");
    }
    // The field's initial Top suits a radial fill only, so a straight fill without a named origin
    // gets a matching edge here.
    if (!reader.Has("fillOrigin") && fillMethod == FillMethod::Horizontal) {
        fillOrigin = FillOrigin::Left;
    } else if (!reader.Has("fillOrigin") && fillMethod == FillMethod::Vertical) {
        fillOrigin = FillOrigin::Bottom;
    }
}

void UiImage::Paint(UiPainter& painter, const UiPlacement& placement, float alpha) {
    Rgba c = DrawColor(alpha);
    if (c.a <= 0) {
        return;
    }
    painter.SetImage(sprite ? sprite->image : nullptr);
    switch (imageType) {
    case Type::Simple:
        painter.AddQuad(placement.ToScreen(placement.rectMin),
                        placement.ToScreen(placement.RectMax()), {0, 1}, {1, 0}, c);
        break;
    case Type::Sliced:
        PaintSliced(painter, placement, c);
        break;
    case Type::Filled:
        PaintFilled(painter, placement, c);
        break;
    }
}

void UiImage::AddDrawKey(DrawKey& key, double unscaledSeconds) const {
    Graphic::AddDrawKey(key, unscaledSeconds);
    key.Add(sprite.get());
    // The image and border are added beside the sprite's address because they can change while the
    // Sprite object stays the same.
    key.Add(sprite ? sprite->image.get() : nullptr);
    key.Add(sprite ? sprite->border : 0.0f);
    key.Add(imageType);
    key.Add(fillMethod);
    key.Add(fillOrigin);
    key.Add(fillClockwise);
    key.Add(fillAmount);
}

void UiImage::PaintSliced(UiPainter& painter, const UiPlacement& p, Rgba color) const {
    const Image* picture = sprite && sprite->image ? sprite->image.get() : nullptr;
    float border = sprite ? sprite->border : 0;
    // Without a usable border or picture there is nothing to slice, so one stretched quad is
    // drawn; leaving here also avoids dividing by a zero width or height below.
    if (picture == nullptr || border <= 0 || picture->width <= 0 || picture->height <= 0) {
        painter.AddQuad(p.ToScreen(p.rectMin), p.ToScreen(p.RectMax()), {0, 1}, {1, 0}, color);
        return;
    }
    // A rectangle smaller than two borders squeezes the corners rather than overlapping them.
    float bx = std::min(border, std::fabs(p.rectSize.x) * 0.5f);
    float by = std::min(border, std::fabs(p.rectSize.y) * 0.5f);
    Vec2 lo = p.rectMin, hi = p.RectMax();
    // Four cuts on each axis bound three strips: a width of 200 with border 52 cuts at 0, 52, 148
    // and 200.
    float xs[4] = {lo.x, lo.x + bx, hi.x - bx, hi.x};
    float ys[4] = {lo.y, lo.y + by, hi.y - by, hi.y};
    // The full border is used here even if bx or by was squeezed: at width 60 a border of 52
    // shrinks to 30 units, but still shows all 52 picture pixels.
    float u = border / float(picture->width), v = border / float(picture->height);
    float us[4] = {0, u, 1 - u, 1};
    // These fall while ys rises, since v is 0 at the picture's top row.
    float vs[4] = {1, 1 - v, v, 0};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            painter.AddQuad(p.ToScreen({xs[col], ys[row]}), p.ToScreen({xs[col + 1], ys[row + 1]}),
                            {us[col], vs[row]}, {us[col + 1], vs[row + 1]}, color);
        }
    }
}

void UiImage::PaintFilled(UiPainter& painter, const UiPlacement& p, Rgba color) const {
    float amount = Clamp01(fillAmount);
    if (amount <= 0) {
        return;
    }
    Vec2 lo = p.rectMin, hi = p.RectMax();
    Vec2 uvLo{0, 1}, uvHi{1, 0};
    switch (fillMethod) {
    case FillMethod::Horizontal:
        // Rectangle and texture are cut by the same share, so the picture is cropped, not
        // squashed. A quarter of a 200-unit width from the right keeps the last 50 units and u
        // from 0.75 to 1.
        if (fillOrigin == FillOrigin::Right) {
            lo.x = hi.x - p.rectSize.x * amount;
            uvLo.x = 1 - amount;
        } else {
            hi.x = lo.x + p.rectSize.x * amount;
            uvHi.x = amount;
        }
        break;
    case FillMethod::Vertical:
        if (fillOrigin == FillOrigin::Top) {
            lo.y = hi.y - p.rectSize.y * amount;
            // The upper edge has v 0, so the cut lower edge lies at v equal to amount.
            uvLo.y = amount;
        } else {
            hi.y = lo.y + p.rectSize.y * amount;
            uvHi.y = 1 - amount;
        }
        break;
    case FillMethod::Radial360:
        PaintRadial(painter, p, color, amount);
        return;
    }
    painter.AddQuad(p.ToScreen(lo), p.ToScreen(hi), uvLo, uvHi, color);
}

void UiImage::PaintRadial(UiPainter& painter, const UiPlacement& p, Rgba color,
                          float amount) const {
    Vec2 center = p.RectCenter();
    Vec2 half = p.rectSize * 0.5f;
    // Maps the square [-1, 1] to both rectangle and texture. Angles are therefore measured in the
    // square: 45 degrees hits the rectangle's corner whatever its proportions.
    auto vertex = [&](Vec2 s) {
        Vec2 local{center.x + s.x * half.x, center.y + s.y * half.y};
        return painter.AddVertex(p.ToScreen(local), {(s.x + 1) * 0.5f, 1 - (s.y + 1) * 0.5f},
                                 color);
    };
    if (amount >= 1) {
        painter.AddQuad(p.ToScreen(p.rectMin), p.ToScreen(p.RectMax()), {0, 1}, {1, 0}, color);
        return;
    }
    // The swept wedge, as a fan from the centre through the square's corners it passes.
    float origin = OriginDegrees(fillOrigin);
    float sweep = 360 * amount;
    // The fan is always built clockwise; a counterclockwise fill simply starts earlier. A quarter
    // from the top then runs from -90 to 0 and covers the upper left.
    float start = fillClockwise ? origin : origin - sweep;
    float end = start + sweep;
    uint32_t hub = vertex({0, 0});
    uint32_t previous = vertex(SquareEdge(start));
    // Gives the first corner angle past start, corners lying at 45 plus multiples of 90: start 0
    // gives 45, start 45 gives 135, start -90 gives -45.
    float corner = 45 + 90 * std::floor((start - 45) / 90 + 1);
    // Without a vertex at each corner passed, a straight chord would cut it off. Half a turn from
    // 0 passes 45 and 135 and closes at 180, making three triangles.
    for (; corner < end; corner += 90) {
        // Guards against float rounding in the formula above, which could otherwise add a triangle
        // with no area.
        if (corner <= start) {
            continue;
        }
        uint32_t next = vertex(SquareEdge(corner));
        painter.AddTriangle(hub, previous, next);
        previous = next;
    }
    painter.AddTriangle(hub, previous, vertex(SquareEdge(end)));
}

} // namespace rv
