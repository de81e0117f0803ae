#pragma once
// The layout rectangle of a UI element, placed in its parent's rectangle as common engines do:
// the anchors are fractions of the parent's rectangle (together a point, apart a stretched
// area), the pivot is the fraction of this rectangle that sits at the anchored position,
// measured from the anchors' reference point, and sizeDelta is what the rectangle adds to the
// anchors' area (the plain size when the anchors meet). The object's local scale (x and y)
// scales the element about its pivot, children included; its local position is not used.
// An object under a canvas without a UiRect fills its parent.

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/ui/UiPlacement.h"

namespace rv {

class Canvas;
class GameObject;

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};  // units
    Vec2 sizeDelta{100, 100}; // units

    void Load(FieldReader& reader) override;

    // The placement of an element with `rect` (nullptr: none, it fills its parent) and the
    // object's local scale, inside its parent's placement.
    static UiPlacement Place(const UiPlacement& parent, const UiRect* rect, Vec3 localScale);
    // The placement of any object, worked out from its canvas down with the current screen.
    // Outside any canvas the screen itself is the parent, one unit a pixel.
    static UiPlacement PlacementOf(const GameObject& object);

    UiPlacement Placement() const { return PlacementOf(Object()); }
    // The rectangle's size in units, from the anchors, the parent and sizeDelta.
    Vec2 Size() const { return Placement().rectSize; }
    // Sets sizeDelta so that the rectangle has this size under its current parent.
    void SetSize(Vec2 size);
    // Units from the pivot of a point in window pixels (bottom-left), and back.
    Vec2 ScreenToLocal(Vec2 pixels) const { return Placement().ToLocal(pixels); }
    Vec2 LocalToScreen(Vec2 local) const { return Placement().ToScreen(local); }
    // The anchored position that puts the pivot on a point in window pixels (bottom-left)
    // under the current parent: a position given in pixels, converted through the canvas
    // scale and the anchors.
    Vec2 AnchoredPositionAt(Vec2 pixels) const;
    // The root canvas this element is drawn in; nullptr outside any.
    Canvas* GetCanvas() const;
};

} // namespace rv
