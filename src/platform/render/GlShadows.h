#pragma once
// Draws the blob shadows of the shadow-casting meshes (BlobShadow) in one blended draw, over
// the opaque scene and under everything blended: depth-tested so that what stands on the
// felt hides them, without depth writes. Each is a rounded rectangle in rings whose strength
// falls from full inside the soft edge to nothing outside it: shaded per vertex, since on a
// software rasteriser a distance worked out per pixel made the frame a sixth dearer.

#include "platform/math/Mat4.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlStreamMesh.h"

#include <string>
#include <vector>

namespace rv {

class MeshRenderer;
struct BlobShadow;
struct LightingSettings;

class GlShadows {
public:
    GlShadows() = default;
    GlShadows(const GlShadows&) = delete;
    GlShadows& operator=(const GlShadows&) = delete;

    bool Init(const GlApi& gl, bool gles, const std::string& shaderFolder,
              const GlProgramCache& cache, std::string& error);
    const GlProgram& Program() const { return program_; }
    // Returns the draw calls made (0 or 1).
    int Draw(const std::vector<MeshRenderer*>& renderers, const LightingSettings& lighting,
             const Mat4& viewProjection);

private:
    struct Vertex {
        Vec3 position;
        float alpha;
    };

    void AddShadow(const BlobShadow& shadow, float y);

    const GlApi* gl_ = nullptr;
    GlProgram program_;
    GLint viewProjection_ = -1, color_ = -1;
    GlStreamMesh mesh_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
};

} // namespace rv
