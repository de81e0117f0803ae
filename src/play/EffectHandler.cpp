/*
 * Runs one step over a visual effect's emitters and, for clearing and stopping, over its trails
 * too. The lists come from scene data or from the rebuild method, and entries whose object is gone
 * are skipped. Only PlayEffect can set a removal timer, which is tied to this component and
 * dropped when it is destroyed.
 */
#include "play/EffectHandler.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"

namespace rv {

void EffectHandler::Load(FieldReader& reader) {
    reader.Read("particleSystems", particleSystems);
    reader.Read("trailsRenderer", trailsRenderer);
}

void EffectHandler::PlayEffect(float destroyTime) {
    for (const Handle<ParticleEmitter>& emitter : particleSystems) {
        if (ParticleEmitter* e = emitter.Get()) {
            e->Play(true);
        }
    }
    // Zero means no timer, so the object stays until something else removes it. A repeat call does
    // not postpone an earlier timer: after PlayEffect(3), another call one second later still
    // leaves the removal at 3 seconds.
    if (Approximately(destroyTime, 0)) {
        return;
    }
    // Game time, like the rest of play; gone with the object if it dies first.
    GetEngine()
        .tweens.NewSequence()
        .AppendInterval(destroyTime)
        .AppendCallback([this] { GetScene().Destroy(&Object()); })
        .SetId(this)
        .SetTarget(Life());
}

void EffectHandler::PlayLoopingEffect(bool isNeedLoop) {
    for (const Handle<ParticleEmitter>& emitter : particleSystems) {
        if (ParticleEmitter* e = emitter.Get()) {
            e->Play(true);
            e->loop = isNeedLoop;
        }
    }
}

void EffectHandler::Clear() {
    for (const Handle<ParticleEmitter>& emitter : particleSystems) {
        if (ParticleEmitter* e = emitter.Get()) {
            e->Clear(true);
        }
    }
    for (const Handle<TrailRenderer>& trail : trailsRenderer) {
        if (TrailRenderer* t = trail.Get()) {
            t->Clear();
        }
    }
}

// Nothing in this class enables the trails again, so playing the effect afterwards brings back its
// emitters only.
void EffectHandler::StopEffect() {
    for (const Handle<ParticleEmitter>& emitter : particleSystems) {
        if (ParticleEmitter* e = emitter.Get()) {
            e->Stop(true);
        }
    }
    for (const Handle<TrailRenderer>& trail : trailsRenderer) {
        if (TrailRenderer* t = trail.Get()) {
            t->enabled = false;
        }
    }
}

void EffectHandler::FillParticleSystemsAndTrailsRendererDEBUG() {
    // Objects of inactive branches are left out, as the authoring tools do.
    std::vector<Handle<ParticleEmitter>> emitters;
    for (ParticleEmitter* e : Object().GetComponentsInChildren<ParticleEmitter>()) {
        emitters.emplace_back(e);
    }
    std::vector<Handle<TrailRenderer>> trails;
    for (TrailRenderer* t : Object().GetComponentsInChildren<TrailRenderer>()) {
        trails.emplace_back(t);
    }
    // Replaced, not appended to, so running this twice does not double the entries.
    particleSystems = std::move(emitters);
    trailsRenderer = std::move(trails);
}

void EffectHandler::OnDestroy() {
    GetEngine().tweens.Kill(this);
}

} // namespace rv
