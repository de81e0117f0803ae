/*
 * Builds one indexed triangle mesh on the CPU from the visible emitters and trails of the effect
 * world and draws it with a single call. Init reads the shaders and records the vertex layout.
 * Each Draw clears the two shared lists, lets AddRibbons and AddParticles append to them, compiles
 * the program if need be, then uploads and draws. Ribbons go in first, so particles blend over
 * them.
 */
#include "platform/render/GlEffects.h"

#include "platform/render/EffectWorld.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"

#include <algorithm>
#include <cstddef>

namespace rv {

bool GlEffects::Init(const GlApi& gl, bool gles, const std::string& shaderFolder,
                     const GlProgramCache& cache, std::string& error) {
    // Kept as a pointer, so the GlApi must outlive this object.
    gl_ = &gl;
    program_.UseCache(cache);
    // Compiled when the first effect is drawn: many screens show none.
    if (!program_.Read(gl, gles, shaderFolder + "/effect.vert", shaderFolder + "/effect.frag",
                       error)) {
        return false;
    }
    mesh_.Create(gl);
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           GlStreamMesh::AttributeOffset(offsetof(Vertex, position)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           GlStreamMesh::AttributeOffset(offsetof(Vertex, uv)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                           GlStreamMesh::AttributeOffset(offsetof(Vertex, color)));
    mesh_.Unbind();
    vertices_.reserve(4096);
    indices_.reserve(6144);
    return true;
}

void GlEffects::AddParticles(const EffectWorld& effects, Vec3 right, Vec3 up) {
    for (const ParticleEmitter* emitter : effects.Emitters()) {
        if (!emitter->Visible()) {
            continue;
        }
        for (const Particle& p : emitter->Particles()) {
            if (p.size <= 0 || p.color.a <= 0) {
                continue;
            }
            // Half extents along the camera's axes: size 2 at the origin, with right (1,0,0) and
            // up (0,1,0), gives corners from (-1,-1,0) to (1,1,0).
            Vec3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
            // Indices count from the start of the shared list: with 8 vertices already there, the
            // triangles are 8 9 10 and 8 10 11.
            uint32_t first = uint32_t(vertices_.size());
            vertices_.push_back({p.position - r - u, {0, 0}, p.color});
            vertices_.push_back({p.position + r - u, {1, 0}, p.color});
            vertices_.push_back({p.position + r + u, {1, 1}, p.color});
            vertices_.push_back({p.position - r + u, {0, 1}, p.color});
            indices_.insert(indices_.end(),
                            {first, first + 1, first + 2, first, first + 2, first + 3});
        }
    }
}

void GlEffects::AddRibbons(const EffectWorld& effects, Vec3 eye) {
    for (const TrailRenderer* trail : effects.Trails()) {
        const std::vector<TrailPoint>& points = trail->Points();
        // A single point has no direction and no segment. Past this test, points.size() - 1 below
        // cannot wrap.
        if (!trail->Visible() || points.size() < 2) {
            continue;
        }
        uint32_t first = uint32_t(vertices_.size());
        Vec3 lastSide{1, 0, 0};
        for (size_t i = 0; i < points.size(); ++i) {
            const TrailPoint& p = points[i];
            // Along the ribbon at this point, from its neighbours.
            Vec3 along = points[std::min(i + 1, points.size() - 1)].position -
                         points[i > 0 ? i - 1 : 0].position;
            Vec3 side = Vec3::Cross(along, eye - p.position).Normalized();
            // A ribbon seen end on has no side; it keeps the last one.
            if (side.SqrLength() < 0.5f) {
                side = lastSide;
            }
            lastSide = side;
            Vec3 half = side * (p.width * 0.5f);
            vertices_.push_back({p.position - half, {0, 0.5f}, p.color});
            vertices_.push_back({p.position + half, {1, 0.5f}, p.color});
        }
        // The n points make n - 1 segments of two triangles each. With first 0, segment 1 gives 2
        // 3 5 and 2 5 4.
        for (uint32_t i = 0; i + 1 < points.size(); ++i) {
            uint32_t a = first + i * 2;
            indices_.insert(indices_.end(), {a, a + 1, a + 3, a, a + 3, a + 2});
        }
    }
}

bool GlEffects::CompileProgram() {
    // A uniform's location exists only once the program is linked, so it is asked for on the call
    // that first compiles it and then kept.
    bool compiledBefore = program_.Compiled();
    // On a failure the effects are left out and the game goes on.
    if (!program_.CompiledOnFirstUse()) {
        return false;
    }
    if (!compiledBefore) {
        viewProjection_ = program_.Uniform("uViewProjection");
    }
    return true;
}

int GlEffects::Draw(const EffectWorld& effects, const Mat4& viewProjection, Vec3 eye,
                    Quat eyeRotation) {
    vertices_.clear();
    indices_.clear();
    AddRibbons(effects, eye);
    AddParticles(effects, eyeRotation * Vec3{1, 0, 0}, eyeRotation * Vec3{0, 1, 0});
    // The empty test comes first, so a frame without effects does not set off the compile.
    if (indices_.empty() || !CompileProgram()) {
        return 0;
    }
    const GlApi& gl = *gl_;
    mesh_.Upload(vertices_.data(), vertices_.size() * sizeof(Vertex), indices_.data(),
                 indices_.size());

    gl.UseProgram(program_.Id());
    gl.UniformMatrix4fv(viewProjection_, 1, GL_FALSE, viewProjection.m);
    gl.Enable(GL_DEPTH_TEST);
    // With depth writes on, a quad drawn early would hide those behind it that come later in the
    // list.
    gl.DepthMask(GL_FALSE);
    // Both sides: a ribbon may twist, and a quad has no back worth culling.
    gl.Disable(GL_CULL_FACE);
    gl.Enable(GL_BLEND);
    gl.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    gl.DrawElements(GL_TRIANGLES, GLsizei(indices_.size()), GL_UNSIGNED_INT, nullptr);
    // Put back because glClear obeys this mask too.
    gl.DepthMask(GL_TRUE);
    mesh_.Unbind();
    return 1;
}

} // namespace rv
