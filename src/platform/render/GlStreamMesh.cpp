/*
 * Keeps one vertex array and two growing buffers for geometry that changes every frame. Create
 * must run first, since the other calls go through the GlApi pointer it stores, and that object
 * must outlive this one. Upload then refills both buffers from the start, growing a buffer's
 * storage only when the data outgrows it.
 */
#include "platform/render/GlStreamMesh.h"

#include <algorithm>

namespace rv {

namespace {

void StreamUpload(const GlApi& gl, GLenum target, const void* data, size_t bytes,
                  size_t& capacityBytes) {
    // At least doubling keeps reallocations rare: from a capacity of 1000 bytes, a frame of 1200
    // allocates 2000, and a later one of 1900 allocates nothing.
    if (bytes > capacityBytes) {
        capacityBytes = std::max(bytes, capacityBytes * 2);
        gl.BufferData(target, GLsizeiptr(capacityBytes), nullptr, GL_STREAM_DRAW);
    }
    gl.BufferSubData(target, 0, GLsizeiptr(bytes), data);
}

} // namespace

GlStreamMesh::~GlStreamMesh() {
    // Nothing to delete if Create never ran.
    if (gl_ && vao_) {
        gl_->DeleteVertexArrays(1, &vao_);
        gl_->DeleteBuffers(1, &vertexBuffer_);
        gl_->DeleteBuffers(1, &indexBuffer_);
    }
}

void GlStreamMesh::Create(const GlApi& gl) {
    gl_ = &gl;
    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vertexBuffer_);
    gl.GenBuffers(1, &indexBuffer_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
}

void GlStreamMesh::Upload(const void* vertices, size_t vertexBytes, const uint32_t* indices,
                          size_t indexCount) {
    const GlApi& gl = *gl_;
    // The vertex array comes first because the element buffer binding is part of its state;
    // otherwise the index buffer would attach to whichever array was bound before.
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vertexBuffer_);
    StreamUpload(gl, GL_ARRAY_BUFFER, vertices, vertexBytes, vertexCapacity_);
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer_);
    StreamUpload(gl, GL_ELEMENT_ARRAY_BUFFER, indices, indexCount * sizeof(uint32_t),
                 indexCapacity_);
}

void GlStreamMesh::Unbind() const {
    gl_->BindVertexArray(0);
}

} // namespace rv
