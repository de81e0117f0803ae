#include "table/HoleGlow.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/render/MeshRenderer.h"
#include "table/HoleMagnet.h"

#include <algorithm>
#include <cmath>

namespace rv {

void HoleGlow::Load(FieldReader& reader) {
    reader.Read("magnet", magnet);
    reader.Read("ring", ring);
    reader.Read("idleColor", idleColor);
    reader.Read("pulledColor", pulledColor);
    reader.ReadAbove("riseSeconds", riseSeconds, 0.0f);
    reader.ReadAbove("fallSeconds", fallSeconds, 0.0f);
    reader.ReadAtLeast("pulseRate", pulseRate, 0.0f);
    reader.ReadBetween("pullInScale", pullInScale, 0.1f, 1.0f);
}

void HoleGlow::OnStart() {
    if (MeshRenderer* renderer = ring.Get()) {
        renderer->MakeMaterialUnique();
    }
    Show();
}

void HoleGlow::OnUpdate() {
    // On game time: an ad's pause or the pause card holds the glow where it is, as the ball.
    float seconds = GetEngine().clock.DeltaTime();
    HoleMagnet* pull = magnet.Get();
    bool pulled = pull && pull->TrackedBall() != nullptr;
    if (pulled) {
        level_ = std::min(1.0f, level_ + seconds / riseSeconds);
        phase_ = std::fmod(phase_ + seconds * pulseRate, 1.0f);
    } else {
        level_ = std::max(0.0f, level_ - seconds / fallSeconds);
    }
    Show();
}

void HoleGlow::Show() {
    MeshRenderer* renderer = ring.Get();
    if (renderer == nullptr || !renderer->material) {
        return;
    }
    renderer->material->color = Rgba::Lerp(idleColor, pulledColor, level_);
    // Breathes in towards the hole and back, only while lit.
    float breath = 0.5f - 0.5f * std::cos(phase_ * 2 * PI);
    float scale = 1 - (1 - pullInScale) * breath * level_;
    Transform& t = renderer->GetTransform();
    Vec3 s = t.LocalScale();
    // Left alone at rest, so that an idle hole moves no transform.
    if (s.x != scale || s.y != scale) {
        t.SetLocalScale({scale, scale, s.z});
    }
}

} // namespace rv
