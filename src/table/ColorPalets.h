#pragma once
// One authored colour palette of the table: what the palette changer writes into the five
// shared materials and the camera's background.

#include "platform/math/Math.h"

namespace rv {

class FieldReader;

struct ColorPalets {
    Rgba dnoColor{0, 0, 0, 1}; // the bottom and the holes
    Rgba planeColor{1, 1, 1, 1};
    Rgba planeEmmissionColor{0, 0, 0, 1};
    Rgba borderColor{1, 1, 1, 1};
    Rgba borderEmissionColor{0, 0, 0, 1};
    Rgba woodColor{1, 1, 1, 1};
    Rgba backColor{1, 1, 1, 1};

    void Load(FieldReader& reader);
};

} // namespace rv
