/*
 * Computes where elements lie from their anchors, pivot, offset and size. PlacementOf climbs the
 * parents until it meets a root canvas or runs out, then Place applies each level on the way back
 * down. No result is stored, so each call sees current values but repeats the climb. SetSize and
 * AnchoredPositionAt solve Place's equations backwards and must change along with it.
 */
#include "platform/ui/UiRect.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Canvas.h"

namespace rv {

namespace {

Vec2 Mul(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}

// Outside any canvas the screen itself is the parent, one unit a pixel.
UiPlacement ParentPlacementOf(const GameObject& object) {
    if (const Transform* parent = object.transform.Parent()) {
        return UiRect::PlacementOf(parent->Object());
    }
    const Screen& screen = object.GetScene().Context().screen;
    UiPlacement placement;
    placement.rectSize = {float(screen.width), float(screen.height)};
    return placement;
}

} // namespace

void UiRect::Load(FieldReader& reader) {
    reader.Read("anchorMin", anchorMin);
    reader.Read("anchorMax", anchorMax);
    reader.Read("pivot", pivot);
    reader.Read("anchoredPosition", anchoredPosition);
    reader.Read("sizeDelta", sizeDelta);
    // One crossed axis is enough to collapse both onto anchorMin.
    if (anchorMin.x > anchorMax.x || anchorMin.y > anchorMax.y) {
        reader.Error("anchorMax", "must not lie left of or below anchorMin");
        anchorMax = anchorMin;
    }
}

UiPlacement UiRect::Place(const UiPlacement& parent, const UiRect* rect, Vec3 localScale) {
    // An object without a UiRect passes its parent's placement on, and its own local scale is
    // ignored.
    if (rect == nullptr) {
        return parent;
    }
    Vec2 anchorLow = parent.rectMin + Mul(parent.rectSize, rect->anchorMin);
    Vec2 anchorHigh = parent.rectMin + Mul(parent.rectSize, rect->anchorMax);
    Vec2 span = anchorHigh - anchorLow;
    // The size is relative to the anchors' span: in a parent 200 wide, anchors 0 and 1 with a
    // sizeDelta of -20 give 180.
    Vec2 size = span + rect->sizeDelta;
    Vec2 pivotInParent = anchorLow + Mul(span, rect->pivot) + rect->anchoredPosition;

    UiPlacement placed;
    placed.origin = parent.ToScreen(pivotInParent);
    placed.scale = Mul(parent.scale, {localScale.x, localScale.y});
    // Puts the pivot at the local origin: width 180 with pivot 0.5 runs from -90 to 90.
    placed.rectMin = -Mul(size, rect->pivot);
    placed.rectSize = size;
    placed.canvasScale = parent.canvasScale;
    return placed;
}

UiPlacement UiRect::PlacementOf(const GameObject& object) {
    if (const Canvas* canvas = object.GetComponent<Canvas>(); canvas && canvas->IsRoot()) {
        return canvas->RootPlacement();
    }
    return Place(ParentPlacementOf(object), object.GetComponent<UiRect>(),
                 object.transform.LocalScale());
}

void UiRect::SetSize(Vec2 size) {
    // With anchors 0 and 1 in a parent 200 wide, a size of 150 stores -50; with equal anchors the
    // size is stored as it is.
    sizeDelta = size - Mul(ParentPlacementOf(Object()).rectSize, anchorMax - anchorMin);
}

Vec2 UiRect::AnchoredPositionAt(Vec2 pixels) const {
    UiPlacement parent = ParentPlacementOf(Object());
    Vec2 anchorLow = parent.rectMin + Mul(parent.rectSize, anchorMin);
    Vec2 span = Mul(parent.rectSize, anchorMax - anchorMin);
    // Subtracts the anchor reference that Place adds, leaving the offset that brings the pivot to
    // the given pixel.
    return parent.ToLocal(pixels) - (anchorLow + Mul(span, pivot));
}

Canvas* UiRect::GetCanvas() const {
    for (const Transform* t = &GetTransform(); t; t = t->Parent()) {
        // The search begins at this object itself and passes over canvases that are not roots;
        // null means no root canvas lies above.
        if (Canvas* canvas = t->Object().GetComponent<Canvas>(); canvas && canvas->IsRoot()) {
            return canvas;
        }
    }
    return nullptr;
}

} // namespace rv
