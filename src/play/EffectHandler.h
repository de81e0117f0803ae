#pragma once
// Root behaviour of every visual effect template: applies one step to all of the effect's
// particle emitters (nested emitters included) and trail ribbons.
//
// Scene fields: "particleSystems" (list of ParticleEmitter objects), "trailsRenderer" (list of
// TrailRenderer objects).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

#include <vector>

namespace rv {

class ParticleEmitter;
class TrailRenderer;

class EffectHandler : public Component {
public:
    std::vector<Handle<ParticleEmitter>> particleSystems;
    std::vector<Handle<TrailRenderer>> trailsRenderer;

    const std::vector<Handle<TrailRenderer>>& TrailsRenderer() const { return trailsRenderer; }

    // Plays every emitter once; a non-zero destroyTime (seconds of game time) removes the
    // effect's object that long from now, whatever is still alive in it.
    void PlayEffect(float destroyTime);
    // Plays every emitter and sets its own loop flag (nested emitters keep theirs).
    void PlayLoopingEffect(bool isNeedLoop);
    // Removes live particles and trail points at once; emitters keep emitting.
    void Clear();
    // Stops emission (emitted particles live out) and hides the trails.
    void StopEffect();
    // Authoring aid: rebuilds both lists from the active emitters and trails of the subtree.
    void FillParticleSystemsAndTrailsRendererDEBUG();

    void Load(FieldReader& reader) override;
    void OnDestroy() override;
};

} // namespace rv
