#pragma once
// A shared material: the "resources.materials" section of a scene file. Every renderer that
// names a material holds the same object, so recolouring it recolours all of them at once.

#include "platform/math/Math.h"

namespace rv {

class FieldReader;

struct Material {
    Rgba color{1, 1, 1, 1};    // main colour; alpha below 1 draws blended
    Rgba emission{0, 0, 0, 1}; // added after lighting, so the surface glows
    bool unlit = false;        // colour as authored, no light
    float specular = 0;        // strength of a soft highlight, 0..1
    float shininess = 24;      // highlight exponent: larger is tighter
    bool additive = false;     // adds to what is behind it (sparks, fire)
    bool castShadow = false;   // lays a soft shadow on the felt (BlobShadow)

    void Load(FieldReader& reader);
    bool Blended() const { return additive || color.a < 1; }
};

} // namespace rv
