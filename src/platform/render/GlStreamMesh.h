#pragma once
// A vertex array with its vertex and index buffers for geometry built on the CPU every frame
// (particles and trails, the felt's shadows). The buffers keep their storage from frame to
// frame and grow (at least doubling) only when a frame's data no longer fits, so a steady
// scene allocates nothing.

#include "platform/render/GlApi.h"

#include <cstddef>
#include <cstdint>

namespace rv {

class GlStreamMesh {
public:
    GlStreamMesh() = default;
    GlStreamMesh(const GlStreamMesh&) = delete;
    GlStreamMesh& operator=(const GlStreamMesh&) = delete;
    ~GlStreamMesh();

    // Makes the vertex array and its buffers and leaves them bound, for the caller to lay out
    // its vertex attributes (AttributeOffset); Unbind ends that.
    void Create(const GlApi& gl);
    // Uploads a frame's vertices and indices and leaves the vertex array bound for the draw.
    void Upload(const void* vertices, size_t vertexBytes, const uint32_t* indices,
                size_t indexCount);
    void Unbind() const;

    static const void* AttributeOffset(size_t bytes) {
        return reinterpret_cast<const void*>(bytes);
    }

private:
    const GlApi* gl_ = nullptr;
    GLuint vao_ = 0, vertexBuffer_ = 0, indexBuffer_ = 0;
    size_t vertexCapacity_ = 0, indexCapacity_ = 0; // bytes
};

} // namespace rv
