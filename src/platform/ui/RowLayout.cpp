/*
 * Centres a horizontal row of children inside this element by rewriting their anchored positions.
 * UpdateLayout looks up the element's current placement and passes it to Arrange, which walks the
 * children twice: first to sum the widths, then to place each child from the left edge that sum
 * gives. Both passes must skip the same children and measure them the same way, or the row would
 * end up off centre.
 */
#include "platform/ui/RowLayout.h"

#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace rv {

void RowLayout::Load(FieldReader& reader) {
    reader.Read("spacing", spacing);
}

void RowLayout::UpdateLayout() {
    Arrange(UiRect::PlacementOf(Object()));
}

float RowLayout::Arrange(const UiPlacement& own) {
    float width = 0;
    int count = 0;
    for (Transform* child : GetTransform().Children()) {
        const GameObject& object = child->Object();
        if (const UiRect* rect = object.GetComponent<UiRect>(); rect && object.ActiveSelf()) {
            width += UiRect::Place(own, rect, {1, 1, 1}).rectSize.x;
            ++count;
        }
    }
    if (count == 0) {
        return 0;
    }
    // Gaps lie only between children: widths 100, 50 and 50 with spacing 10 make 220, so the row
    // starts 110 left of the centre.
    width += spacing * float(count - 1);

    Vec2 center = own.RectCenter();
    float left = center.x - width * 0.5f;
    for (Transform* child : GetTransform().Children()) {
        GameObject& object = child->Object();
        UiRect* rect = object.GetComponent<UiRect>();
        if (!rect || !object.ActiveSelf()) {
            continue;
        }
        Vec2 size = UiRect::Place(own, rect, {1, 1, 1}).rectSize;
        // The point the anchored position is measured from.
        Vec2 anchorLow{own.rectMin.x + own.rectSize.x * rect->anchorMin.x,
                       own.rectMin.y + own.rectSize.y * rect->anchorMin.y};
        Vec2 anchorHigh{own.rectMin.x + own.rectSize.x * rect->anchorMax.x,
                        own.rectMin.y + own.rectSize.y * rect->anchorMax.y};
        Vec2 reference{anchorLow.x + (anchorHigh.x - anchorLow.x) * rect->pivot.x,
                       anchorLow.y + (anchorHigh.y - anchorLow.y) * rect->pivot.y};
        Vec2 pivotAt{left + size.x * rect->pivot.x, center.y + size.y * (rect->pivot.y - 0.5f)};
        // UiRect::Place adds the anchored position to this same reference, so the difference puts
        // the pivot exactly at pivotAt.
        rect->anchoredPosition = pivotAt - reference;
        left += size.x + spacing;
    }
    return width;
}

} // namespace rv
