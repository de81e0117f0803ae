/*
 * Keeps a trail's points up to date. OnCreate registers the trail with the EffectWorld and the
 * destructor takes it out; each Simulate drops the provisional head, ages and expires the laid
 * points, adds new ones at the drawn position, then recomputes width and colour from age.
 */
#include "platform/render/TrailRenderer.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/render/EffectWorld.h"

#include <algorithm>

namespace rv {

TrailRenderer::~TrailRenderer() {
    if (world_) {
        world_->Remove(this);
    }
}

void TrailRenderer::Load(FieldReader& reader) {
    reader.Read("time", time);
    reader.Read("minVertexDistance", minVertexDistance);
    reader.Read("startWidth", startWidth);
    reader.Read("endWidth", endWidth);
    reader.Read("startColor", startColor);
    reader.Read("endColor", endColor);
    // Written as a negation so that NaN is refused too; Simulate divides by time.
    if (!(time > 0)) {
        reader.Error("time", "must be above 0");
        time = 0.5f;
    }
    if (minVertexDistance < 0) {
        reader.Error("minVertexDistance", "must not be negative");
        minVertexDistance = 0.05f;
    }
    if (startWidth < 0 || endWidth < 0) {
        reader.Error(startWidth < 0 ? "startWidth" : "endWidth", "must not be negative");
        startWidth = std::max(startWidth, 0.0f);
        endWidth = std::max(endWidth, 0.0f);
    }
}

void TrailRenderer::OnCreate() {
    world_ = &Context().Get<EffectWorld>();
    world_->Add(this);
}

void TrailRenderer::Simulate(float seconds) {
    // The head goes first, so that the distance below is measured from the last laid point;
    // otherwise slow movement would add a point every step.
    if (hasHead_ && !points_.empty()) {
        points_.pop_back();
    }
    hasHead_ = false;
    for (TrailPoint& p : points_) {
        p.age += seconds;
    }
    points_.erase(std::remove_if(points_.begin(), points_.end(),
                                 [this](const TrailPoint& p) { return p.age >= time; }),
                  points_.end());
    if (enabled) {
        Vec3 here = drawnPose_.Of(GetTransform()).position;
        if (points_.empty() || Vec3::Distance(points_.back().position, here) >= minVertexDistance) {
            points_.push_back({here, 0, 0, {}});
        }
        // With the default 0.05, an object 0.03 from the last laid point gets a head here,
        // replaced on the next call.
        if (!(points_.back().position == here)) {
            points_.push_back({here, 0, 0, {}});
            hasHead_ = true;
        }
    }
    // With the defaults, a point aged 0.25 has life 0.5 and width 0.1.
    for (TrailPoint& p : points_) {
        float life = Clamp01(p.age / time);
        p.width = Lerp(startWidth, endWidth, life);
        p.color = Rgba::Lerp(startColor, endColor, life);
    }
}

} // namespace rv
