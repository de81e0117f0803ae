#pragma once
// Fills the UI draw list: triangles in window pixels, grouped into one command for each run
// of shapes that share a picture. The lists keep their capacity from frame to frame, so a
// steady UI allocates nothing.

#include "platform/math/Math.h"
#include "platform/render/Image.h"
#include "platform/render/UiDrawList.h"

#include <memory>

namespace rv {

class UiPainter {
public:
    UiPainter(UiDrawList& list, double unscaledSeconds);

    // The picture of the shapes that follow; nullptr draws plain colour. A font atlas is
    // alphaOnly: its alpha is coverage and the colour comes from the vertices.
    void SetImage(const std::shared_ptr<const Image>& image, bool alphaOnly = false);
    uint32_t AddVertex(Vec2 position, Vec2 uv, Rgba color);
    void AddTriangle(uint32_t a, uint32_t b, uint32_t c);
    // An upright rectangle from its bottom-left to its top-right pixel corner; uv of the same
    // corners (picture rows run from the top, so the bottom edge has the larger v).
    void AddQuad(Vec2 min, Vec2 max, Vec2 uvMin, Vec2 uvMax, Rgba color);

    // Seconds since the engine started, unscaled (blinking carets).
    double Time() const { return time_; }
    const UiDrawList& List() const { return list_; }

private:
    UiDrawList& list_;
    double time_;
    std::shared_ptr<const Image> image_;
    bool alphaOnly_ = false;
    bool commandOpen_ = false;
};

} // namespace rv
