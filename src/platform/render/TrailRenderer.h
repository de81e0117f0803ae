#pragma once
// A ribbon left behind a moving object: a point is laid wherever the object has moved at
// least minVertexDistance since the last one, each point lives `time` seconds, and the newest
// point always sits on the object. Simulated by the engine on game time (EffectWorld); the
// renderer draws Points() as a strip, oldest first. Disabling the component hides the ribbon
// and lays no points, but the old ones still age away.
//
// Scene fields: "time" (seconds a point lives, default 0.5), "minVertexDistance" (world units,
// default 0.05), "startWidth", "endWidth" (world units at the newest and the oldest end,
// default 0.2 and 0), "startColor", "endColor" (the same for colour, default white to clear
// white).

#include "platform/core/Component.h"
#include "platform/math/Math.h"
#include "platform/render/DrawnPose.h"

#include <vector>

namespace rv {

class EffectWorld;

struct TrailPoint {
    Vec3 position{}; // world space
    float age = 0;   // seconds
    float width = 0;
    Rgba color;
};

class TrailRenderer : public Component {
public:
    ~TrailRenderer() override;

    float time = 0.5f;
    float minVertexDistance = 0.05f;
    float startWidth = 0.2f;
    float endWidth = 0;
    Rgba startColor{1, 1, 1, 1};
    Rgba endColor{1, 1, 1, 0};

    // Removes every point: the ribbon starts afresh from where the object now is.
    void Clear() { points_.clear(); }
    // Oldest first; the last one is the object's own position.
    const std::vector<TrailPoint>& Points() const { return points_; }
    bool Visible() const { return IsActiveAndEnabled(); }

    void Simulate(float seconds);

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    std::vector<TrailPoint> points_;
    // The last point is the moving head, not yet laid down.
    bool hasHead_ = false;
    EffectWorld* world_ = nullptr;
    // The head follows what is drawn, so that it stays on a ball drawn between steps.
    DrawnPoseSource drawnPose_;
};

} // namespace rv
