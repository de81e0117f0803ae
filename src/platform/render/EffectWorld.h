#pragma once
// The live particle emitters and trail ribbons (each adds itself on creation and leaves on
// destruction), simulated once a frame on game time after the late updates, so that they
// start from where everything ended up. The renderer draws from these lists.

#include <vector>

namespace rv {

class ParticleEmitter;
class TrailRenderer;

class EffectWorld {
public:
    void Add(ParticleEmitter* emitter) { emitters_.push_back(emitter); }
    void Remove(ParticleEmitter* emitter);
    void Add(TrailRenderer* trail) { trails_.push_back(trail); }
    void Remove(TrailRenderer* trail);

    // In creation order; include emitters and trails of inactive objects (skip them when
    // drawing: see ParticleEmitter::Visible, TrailRenderer::Visible).
    const std::vector<ParticleEmitter*>& Emitters() const { return emitters_; }
    const std::vector<TrailRenderer*>& Trails() const { return trails_; }

    void Simulate(float seconds);

private:
    std::vector<ParticleEmitter*> emitters_;
    std::vector<TrailRenderer*> trails_;
};

} // namespace rv
