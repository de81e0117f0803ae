#pragma once
// A PNG read back for checks on what was drawn, and colour tests that hold under lighting.

#include "platform/math/Math.h"

#include <stb/stb_image.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace rv::test {

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb; // rows from the top

    static Picture Load(const std::string& path) {
        Picture p;
        int channels = 0;
        if (uint8_t* data = stbi_load(path.c_str(), &p.width, &p.height, &channels, 3)) {
            p.rgb.assign(data, data + size_t(p.width) * size_t(p.height) * 3);
            stbi_image_free(data);
        }
        return p;
    }
    Rgba At(int x, int y) const {
        const uint8_t* px = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
        return {px[0] / 255.0f, px[1] / 255.0f, px[2] / 255.0f, 1};
    }
    // Share of the pixels in [x0, x1) x [y0, y1) (rows from the top) that pass `test`.
    template <class Test> float Share(int x0, int y0, int x1, int y1, Test test) const {
        long hits = 0, all = 0;
        for (int y = std::max(y0, 0); y < std::min(y1, height); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) {
                hits += test(At(x, y));
                ++all;
            }
        }
        return all ? float(hits) / float(all) : 0.0f;
    }
};

// The same hue and at least half the colourfulness of `material`: light and emission change
// brightness, not the direction of a colour away from grey.
inline bool LooksLike(Rgba pixel, Rgba material) {
    auto chroma = [](Rgba c) {
        float grey = (c.r + c.g + c.b) / 3;
        return Vec3{c.r - grey, c.g - grey, c.b - grey};
    };
    Vec3 p = chroma(pixel), m = chroma(material);
    if (p.Length() < 0.5f * m.Length()) {
        return false;
    }
    return Vec3::Dot(p.Normalized(), m.Normalized()) > 0.97f;
}

inline bool LooksWhite(Rgba pixel) {
    float lo = std::min({pixel.r, pixel.g, pixel.b});
    float hi = std::max({pixel.r, pixel.g, pixel.b});
    return lo > 0.75f && hi - lo < 0.15f;
}

} // namespace rv::test
