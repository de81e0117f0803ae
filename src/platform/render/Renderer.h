#pragma once
// Draws the scene. The null renderer serves headless runs, tests and CI.

namespace rv {

class Scene;

class Renderer {
public:
    virtual ~Renderer() = default;
    virtual void Render(Scene& scene) = 0;
};

class NullRenderer : public Renderer {
public:
    void Render(Scene&) override {}
};

} // namespace rv
