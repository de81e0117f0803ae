#pragma once
// What the screen-space UI hands the renderer each frame: coloured, textured triangles in
// window pixels from the bottom-left corner, in drawing order (back to front). It lives in
// Engine::render.ui; the renderer draws it over the scene, blended by alpha.

#include "platform/math/Math.h"
#include "platform/render/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace rv {

struct UiVertex {
    Vec2 position; // pixels, origin bottom-left
    Vec2 uv;       // 0..1 across the image; (0, 0) is its top-left corner
    Rgba color;
};

struct UiDrawCommand {
    std::shared_ptr<const Image> image; // nullptr: plain colour
    bool alphaOnlyTexture = false;      // font atlas: use the texture's alpha, colour from vertex
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiDrawCommand> commands;

    void Clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
};

} // namespace rv
