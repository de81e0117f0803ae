#pragma once
// Draws the engine's particle emitters as camera-facing soft quads and its trail renderers as
// ribbons turned toward the camera, all in one blended draw built on the CPU each frame.

#include "platform/math/Mat4.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlStreamMesh.h"

#include <string>
#include <vector>

namespace rv {

class EffectWorld;

class GlEffects {
public:
    GlEffects() = default;
    GlEffects(const GlEffects&) = delete;
    GlEffects& operator=(const GlEffects&) = delete;

    bool Init(const GlApi& gl, bool gles, const std::string& shaderFolder,
              const GlProgramCache& cache, std::string& error);
    const GlProgram& Program() const { return program_; }
    // Depth test on (effects hide behind the table), depth writes off; returns the draw
    // calls made (0 or 1).
    int Draw(const EffectWorld& effects, const Mat4& viewProjection, Vec3 eye, Quat eyeRotation);

private:
    struct Vertex {
        Vec3 position;
        Vec2 uv;
        Rgba color;
    };
    void AddParticles(const EffectWorld& effects, Vec3 right, Vec3 up);
    void AddRibbons(const EffectWorld& effects, Vec3 eye);
    bool CompileProgram();

    const GlApi* gl_ = nullptr;
    GlProgram program_;
    GLint viewProjection_ = -1;
    GlStreamMesh mesh_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace rv
