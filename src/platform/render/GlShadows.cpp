#include "platform/render/GlShadows.h"

#include "platform/render/BlobShadow.h"
#include "platform/render/LightingSettings.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace rv {

namespace {

// Just above the felt, so that the depth test does not fight it.
constexpr float LIFT = 0.006f;
// Points on each quarter circle of a corner.
constexpr int CORNER_STEPS = 6;
constexpr int OUTLINE_POINTS = 4 * (CORNER_STEPS + 1);
// The soft edge as rings at these distances out from the outline, in blur widths, with these
// strengths: a smooth step from full to nothing, in straight pieces. Full strength reaches
// the footprint's edge, so that what stands on the felt is seen standing in its shadow.
constexpr float RING_OFFSETS[] = {0, 2.0f / 3, 4.0f / 3, 2};
constexpr float RING_STRENGTHS[] = {1, 0.74f, 0.26f, 0};
constexpr int RINGS = 4;

// A point of the outline grown by `grow` (negative: shrunk), in the shadow's own frame.
Vec2 OutlinePoint(const BlobShadow& shadow, int index, float grow) {
    int corner = index / (CORNER_STEPS + 1);
    int step = index % (CORNER_STEPS + 1);
    // Corners counter-clockwise from the (+, +) one; each sweeps its quarter.
    const Vec2 signs[4] = {{1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
    Vec2 sign = signs[corner];
    float r = shadow.radius;
    float rr = r + grow;
    if (rr <= 0) {
        return {sign.x * std::max(shadow.halfExtents.x + grow, 0.0f),
                sign.y * std::max(shadow.halfExtents.y + grow, 0.0f)};
    }
    float angle = (float(corner) + float(step) / CORNER_STEPS) * (PI / 2);
    Vec2 center{sign.x * (shadow.halfExtents.x - r), sign.y * (shadow.halfExtents.y - r)};
    return center + Vec2{std::cos(angle), std::sin(angle)} * rr;
}

} // namespace

bool GlShadows::Init(const GlApi& gl, bool gles, const std::string& shaderFolder,
                     const GlProgramCache& cache, std::string& error) {
    gl_ = &gl;
    program_.UseCache(cache);
    if (!program_.Build(gl, gles, shaderFolder + "/shadow.vert", shaderFolder + "/shadow.frag",
                        error)) {
        return false;
    }
    viewProjection_ = program_.Uniform("uViewProjection");
    color_ = program_.Uniform("uColor");
    mesh_.Create(gl);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           GlStreamMesh::AttributeOffset(offsetof(Vertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           GlStreamMesh::AttributeOffset(offsetof(Vertex, alpha)));
    mesh_.Unbind();
    vertices_.reserve(32 * (1 + RINGS * OUTLINE_POINTS));
    indices_.reserve(32 * 3 * (2 * RINGS - 1) * OUTLINE_POINTS);
    return true;
}

void GlShadows::AddShadow(const BlobShadow& shadow, float y) {
    Vec2 u = shadow.axis, v{-u.y, u.x};
    auto place = [&](Vec2 local, float alpha) {
        Vec2 at = shadow.center + u * local.x + v * local.y;
        vertices_.push_back({{at.x, y, at.y}, alpha});
    };
    uint32_t middle = uint32_t(vertices_.size());
    place({0, 0}, shadow.alpha);
    uint32_t first = uint32_t(vertices_.size());
    for (int ring = 0; ring < RINGS; ++ring) {
        for (int i = 0; i < OUTLINE_POINTS; ++i) {
            place(OutlinePoint(shadow, i, RING_OFFSETS[ring] * shadow.blur),
                  RING_STRENGTHS[ring] * shadow.alpha);
        }
    }
    auto at = [&](int ring, int i) {
        return first + uint32_t(ring * OUTLINE_POINTS + (i % OUTLINE_POINTS));
    };
    for (int i = 0; i < OUTLINE_POINTS; ++i) {
        indices_.insert(indices_.end(), {middle, at(0, i), at(0, i + 1)});
    }
    for (int ring = 0; ring + 1 < RINGS; ++ring) {
        for (int i = 0; i < OUTLINE_POINTS; ++i) {
            indices_.insert(indices_.end(), {at(ring, i), at(ring + 1, i), at(ring + 1, i + 1),
                                             at(ring, i), at(ring + 1, i + 1), at(ring, i + 1)});
        }
    }
}

int GlShadows::Draw(const std::vector<MeshRenderer*>& renderers, const LightingSettings& lighting,
                    const Mat4& viewProjection) {
    vertices_.clear();
    indices_.clear();
    if (lighting.shadowColor.a <= 0) {
        return 0;
    }
    float y = lighting.shadowPlaneHeight + LIFT;
    for (const MeshRenderer* renderer : renderers) {
        std::optional<BlobShadow> shadow = BlobShadow::Of(*renderer, lighting);
        if (!shadow) {
            continue;
        }
        AddShadow(*shadow, y);
    }
    if (indices_.empty()) {
        return 0;
    }
    const GlApi& gl = *gl_;
    mesh_.Upload(vertices_.data(), vertices_.size() * sizeof(Vertex), indices_.data(),
                 indices_.size());

    gl.UseProgram(program_.Id());
    gl.UniformMatrix4fv(viewProjection_, 1, GL_FALSE, viewProjection.m);
    const Rgba& c = lighting.shadowColor;
    gl.Uniform4f(color_, c.r, c.g, c.b, c.a);
    gl.Enable(GL_DEPTH_TEST);
    gl.DepthMask(GL_FALSE);
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    gl.DrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
    gl.DepthMask(GL_TRUE);
    mesh_.Unbind();
    return 1;
}

} // namespace rv
