/*
 * Paints a sweep into an RGB buffer and hands it to PngFile. Each grid cell becomes a solid block
 * whose colour is the average of its outcomes over the moments. The white box and cross are drawn
 * afterwards, because they overwrite the blocks beneath them.
 */
#include "app/solve/ShotSpacePicture.h"

#include "platform/render/PngFile.h"

#include <algorithm>

namespace rv {

namespace {

constexpr int WIDTH = 720;
constexpr int HEIGHT = 360;

} // namespace

std::array<uint8_t, 3> ShotSpacePicture::Colour(ShotOutcome outcome) {
    switch (outcome) {
    case ShotOutcome::Sunk:
        return {46, 204, 113}; // green
    case ShotOutcome::Stopped:
        return {142, 142, 142}; // grey
    case ShotOutcome::Hazard:
        return {224, 38, 43}; // red
    case ShotOutcome::OutOfBounds:
        return {59, 130, 246}; // blue
    case ShotOutcome::Fell:
        return {43, 27, 61}; // dark violet
    case ShotOutcome::Undecided:
        break;
    }
    return {255, 210, 63}; // yellow
}

bool ShotSpacePicture::Write(const std::string& path, const SweepResult& sweep,
                             const ForgivingShot& best) {
    const SweepGrid& g = sweep.grid;
    // Whole pixels per cell, so the picture can be smaller than WIDTH: 100 angles give 7 pixels
    // each and 700 across. With more than 720 angles the cell stays at 1 pixel and the picture
    // grows wider instead.
    int cellW = std::max(1, WIDTH / g.angles);
    int cellH = std::max(1, HEIGHT / g.pulls);
    int width = cellW * g.angles, height = cellH * g.pulls;
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    auto put = [&](int x, int y, std::array<float, 3> c) {
        size_t at = (size_t(y) * size_t(width) + size_t(x)) * 3;
        for (int k = 0; k < 3; ++k) {
            // Clamping comes before the rounding half, so 255 becomes 255.5 and truncates back to
            // 255 rather than wrapping to 0.
            rgb[at + size_t(k)] = uint8_t(std::clamp(c[size_t(k)], 0.0f, 255.0f) + 0.5f);
        }
    };
    for (int p = 0; p < g.pulls; ++p) {
        for (int a = 0; a < g.angles; ++a) {
            std::array<float, 3> mix{};
            for (int m = 0; m < g.moments; ++m) {
                std::array<uint8_t, 3> c = Colour(sweep.At(m, p, a).outcome);
                for (int k = 0; k < 3; ++k) {
                    mix[size_t(k)] += float(c[size_t(k)]) / float(g.moments);
                }
            }
            // Pull grows upwards; row 0 of the picture is its top.
            int top = (g.pulls - 1 - p) * cellH;
            for (int y = top; y < top + cellH; ++y) {
                for (int x = a * cellW; x < (a + 1) * cellW; ++x) {
                    put(x, y, mix);
                }
            }
        }
    }
    if (best.found) {
        // Both edges are inclusive. With 7-pixel cells, angle 10 and radius 2 cover columns 8 to
        // 12, which is x 56 to 90. put checks no bounds, so the box must lie within the grid.
        int x0 = (best.angle - best.angleRadius) * cellW;
        int x1 = (best.angle + best.angleRadius + 1) * cellW - 1;
        int y0 = (g.pulls - 1 - (best.pull + best.pullRadius)) * cellH;
        int y1 = (g.pulls - (best.pull - best.pullRadius)) * cellH - 1;
        const std::array<float, 3> white{255, 255, 255};
        for (int x = x0; x <= x1; ++x) {
            put(x, y0, white);
            put(x, y1, white);
        }
        for (int y = y0; y <= y1; ++y) {
            put(x0, y, white);
            put(x1, y, white);
        }
        // The centre shot itself.
        int cx = best.angle * cellW + cellW / 2, cy = (g.pulls - 1 - best.pull) * cellH + cellH / 2;
        // The cross is clamped because its arms can reach past the border when cells are tiny.
        for (int d = -2; d <= 2; ++d) {
            put(std::clamp(cx + d, 0, width - 1), cy, white);
            put(cx, std::clamp(cy + d, 0, height - 1), white);
        }
    }
    return PngFile::WriteRgb(path, width, height, rgb);
}

} // namespace rv
