/*
 * Keeps the lists of emitters and trails and advances the active ones, emitters first.
 */
#include "platform/render/EffectWorld.h"

#include "platform/core/GameObject.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"

#include <algorithm>

namespace rv {

void EffectWorld::Remove(ParticleEmitter* emitter) {
    // Keeps the remaining order, and does nothing for an emitter that is not listed.
    emitters_.erase(std::remove(emitters_.begin(), emitters_.end(), emitter), emitters_.end());
}

void EffectWorld::Remove(TrailRenderer* trail) {
    trails_.erase(std::remove(trails_.begin(), trails_.end(), trail), trails_.end());
}

void EffectWorld::Simulate(float seconds) {
    // No emitter may join or leave during this loop, which walks the list itself.
    for (ParticleEmitter* emitter : emitters_) {
        if (emitter->IsActiveAndEnabled()) {
            emitter->Simulate(seconds);
        }
    }
    for (TrailRenderer* trail : trails_) {
        if (trail->IsAlive() && trail->Object().ActiveInHierarchy()) {
            trail->Simulate(seconds);
        }
    }
}

} // namespace rv
