#pragma once
// The root of a screen-space UI: it covers the whole window and carries the scaler that sets
// how many pixels one UI unit takes. With scaleWithScreenSize the UI is authored for the
// reference resolution and scaled as common engines do: the scale is the weighted geometric
// mean of (screen width / reference width) and (screen height / reference height), weighted
// by matchWidthOrHeight (0: follow the width, 1: follow the height). Canvases draw in
// ascending sortOrder, then in creation order; a canvas under another canvas is a plain
// element of it.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/UiPlacement.h"

namespace rv {

class Canvas : public Component {
public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{540, 960}; // pixels
    float matchWidthOrHeight = 0;       // 0..1
    float scaleFactor = 1;              // pixels per unit with constantPixelSize
    int sortOrder = 0;

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

    // Pixels per UI unit on a screen of this many pixels.
    float ScaleFactorFor(Vec2 screenPixels) const;
    // The same for the engine's screen now.
    float ScaleFactor() const;
    // The canvas's rectangle: the whole screen in units, pivot in the middle.
    UiPlacement RootPlacement() const;
    UiPlacement RootPlacementFor(Vec2 screenPixels) const;
    // Whether no ancestor carries a canvas.
    bool IsRoot() const;
};

} // namespace rv
