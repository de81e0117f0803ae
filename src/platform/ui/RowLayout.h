#pragma once
// Lays the active children that have a UiRect out in one horizontal row, in child order,
// `spacing` units apart, the row centred on this element's rectangle both ways. Each child
// keeps its size, anchors and pivot; only its anchored position is set. Children's own scales
// do not widen the row. The UI lays rows out every frame before drawing and before routing
// presses; UpdateLayout does it at once (after adding children, say).

#include "platform/core/Component.h"
#include "platform/ui/UiPlacement.h"

namespace rv {

class RowLayout : public Component {
public:
    float spacing = 0; // units

    void Load(FieldReader& reader) override;

    void UpdateLayout();
    // Lays the children out in this element's placement; returns the row's width in units.
    float Arrange(const UiPlacement& own);
};

} // namespace rv
