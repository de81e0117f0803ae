/*
 * Works out how many pixels a UI unit takes and the root rectangle that follows from it. Load
 * replaces unusable settings with usable ones, and the canvas is registered with the UiSystem from
 * OnCreate to OnDestroy. The variants without a parameter pass the engine's current screen size to
 * the ones that calculate.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiSystem.h"

#include <cmath>

namespace rv {

void Canvas::Load(FieldReader& reader) {
    reader.ReadEnum("scaleMode", scaleMode,
                    {{"constantPixelSize", ScaleMode::ConstantPixelSize},
                     {"scaleWithScreenSize", ScaleMode::ScaleWithScreenSize}});
    reader.Read("referenceResolution", referenceResolution);
    reader.Read("matchWidthOrHeight", matchWidthOrHeight);
    reader.Read("scaleFactor", scaleFactor);
    reader.Read("sortOrder", sortOrder);
    // Each bad value is reported and then replaced, so loading goes on; a side of 0 would
    // otherwise be divided by.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0) {
        reader.Error("referenceResolution", "both sides must be above 0");
        referenceResolution = {540, 960};
    }
    if (matchWidthOrHeight < 0 || matchWidthOrHeight > 1) {
        reader.Error("matchWidthOrHeight", "must lie from 0 to 1");
        matchWidthOrHeight = Clamp01(matchWidthOrHeight);
    }
    if (scaleFactor <= 0) {
        reader.Error("scaleFactor", "must be above 0");
        scaleFactor = 1;
    }
}

void Canvas::OnCreate() {
    Context().Get<UiSystem>().Add(this);
}

void Canvas::OnDestroy() {
    Context().Get<UiSystem>().Remove(this);
}

float Canvas::ScaleFactorFor(Vec2 screen) const {
    if (scaleMode == ScaleMode::ConstantPixelSize) {
        return scaleFactor;
    }
    // A runtime change (a tablet's reference resolution, say) may be anything: stay finite.
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 ||
        screen.y <= 0) {
        return 1;
    }
    // Blending logarithms makes opposite ratios cancel: twice the reference width and half its
    // height give 1 and -1, which at a match of 0.5 blend to 0, a scale of 1. Twice the width at
    // the same height gives 2 to the power 0.5, about 1.41.
    float logWidth = std::log2(screen.x / referenceResolution.x);
    float logHeight = std::log2(screen.y / referenceResolution.y);
    return std::exp2(Lerp(logWidth, logHeight, Clamp01(matchWidthOrHeight)));
}

float Canvas::ScaleFactor() const {
    const Screen& screen = Context().screen;
    return ScaleFactorFor({float(screen.width), float(screen.height)});
}

UiPlacement Canvas::RootPlacementFor(Vec2 screen) const {
    // For a 1080 x 1920 screen at scale 2, the origin is (540, 960) in pixels, while the rectangle
    // is 540 x 960 units with its minimum corner at (-270, -480).
    float scale = ScaleFactorFor(screen);
    UiPlacement placement;
    placement.origin = screen * 0.5f;
    placement.scale = {scale, scale};
    placement.rectSize = screen / scale;
    placement.rectMin = placement.rectSize * -0.5f;
    placement.canvasScale = scale;
    return placement;
}

UiPlacement Canvas::RootPlacement() const {
    const Screen& screen = Context().screen;
    return RootPlacementFor({float(screen.width), float(screen.height)});
}

bool Canvas::IsRoot() const {
    // Starts at the parent, as the canvas on this object must not count as its own ancestor.
    for (const Transform* t = GetTransform().Parent(); t; t = t->Parent()) {
        if (t->Object().GetComponent<Canvas>()) {
            return false;
        }
    }
    return true;
}

} // namespace rv
