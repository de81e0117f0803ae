#pragma once
// The window's drawable size in pixels (or the headless stand-in for it).

namespace rv {

struct Screen {
    int width = 540;
    int height = 960;
    // Pixels per point of the display, for thresholds given in points.
    float scale = 1;
};

} // namespace rv
