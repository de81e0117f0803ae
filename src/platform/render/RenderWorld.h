#pragma once
// What there is to draw this frame: the live mesh renderers and cameras (each adds itself on
// creation and leaves on destruction), the shared meshes and the UI's draw list.

#include "platform/render/MeshLibrary.h"
#include "platform/render/UiDrawList.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace rv {

class Camera;
class MeshRenderer;

class RenderWorld {
public:
    void Add(MeshRenderer* renderer) {
        renderers_.push_back(renderer);
        ++renderersRevision_;
    }
    void Remove(MeshRenderer* renderer) {
        Erase(renderers_, renderer);
        ++renderersRevision_;
    }
    // Changes whenever a mesh renderer comes or goes.
    uint64_t RenderersRevision() const { return renderersRevision_; }
    void Add(Camera* camera) { cameras_.push_back(camera); }
    void Remove(Camera* camera) { Erase(cameras_, camera); }

    const std::vector<MeshRenderer*>& MeshRenderers() const { return renderers_; }
    const std::vector<Camera*>& Cameras() const { return cameras_; }
    // The first camera, in creation order, that is enabled on an active object.
    Camera* MainCamera() const;

    MeshLibrary meshes;
    // Screen-space triangles the UI fills each frame; drawn over the scene.
    UiDrawList ui;

private:
    template <class T> static void Erase(std::vector<T*>& list, T* item) {
        list.erase(std::remove(list.begin(), list.end(), item), list.end());
    }
    std::vector<MeshRenderer*> renderers_;
    uint64_t renderersRevision_ = 0;
    std::vector<Camera*> cameras_;
};

} // namespace rv
