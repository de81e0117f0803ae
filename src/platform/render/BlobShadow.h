#pragma once
// A soft shadow on the felt under a mesh: a rounded rectangle (a disc for balls and standing
// cylinders) lying on the shadow plane, its footprint the mesh's box seen from above, pushed
// away from the light by its height and softened and faded as it rises. Cheap enough for
// every obstacle on a software rasteriser, where a shadow map is not.

#include "platform/math/Math.h"

#include <optional>

namespace rv {

class MeshRenderer;
struct LightingSettings;

struct BlobShadow {
    Vec2 center;      // world x, z on the plane
    Vec2 axis;        // unit x, z direction of the first half extent
    Vec2 halfExtents; // world units along axis and across it
    float radius = 0; // corner rounding, world units
    float blur = 0;   // width of the soft edge, world units
    float alpha = 0;  // 0..1, times the shadow colour's alpha

    // Nothing for a mesh that casts no shadow, is hidden, or lies below the plane.
    static std::optional<BlobShadow> Of(const MeshRenderer& renderer,
                                        const LightingSettings& lighting);
};

} // namespace rv
