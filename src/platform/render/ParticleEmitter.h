#pragma once
// A point emitter of particles, simulated by the engine on game time (EffectWorld); the
// renderer draws Particles() as camera-facing quads.
//
// One emission cycle lasts `duration` seconds: it starts with `burstCount` particles and
// then emits `rate` per second. A looping emitter starts a new cycle (burst included) when
// one ends; otherwise it stops emitting and its particles live out their lifetime.
// Operations take a withChildren flag: true applies them to the emitters on this object's
// descendants too (nested emitters), as effect bundles do.
//
// Scene fields: "playOnStart" (default true), "loop" (default false), "duration" (seconds,
// default 1), "rate" (particles per second, default 10), "burstCount" (default 0),
// "maxParticles" (default 256), "lifetime" (seconds, default 1), "startSpeed" (units per
// second, default 1), "direction" (local [x, y, z], default up), "spread" (degrees, half-angle
// of the emission cone, default 30; 180 is every direction), "radius" (particles start within
// this ball, default 0), "gravity" (world [x, y, z] in units per second squared, default 0),
// "startSize", "endSize" (world units, default 0.1 and 0), "sizeCurve" (ease from start to
// end size over a particle's life, default linear), "startColor", "endColor", "colorCurve"
// (the same for colour), "worldSpace" (default true: particles stay where they were emitted
// when the emitter moves; false: they move with it), "seed" (of this emitter's own random
// sequence, default 1).

#include "platform/core/Component.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"

#include <cstdint>
#include <vector>

namespace rv {

class EffectWorld;

struct Particle {
    Vec3 position{}; // world space
    Vec3 velocity{}; // in the simulation space (world, or the emitter's local frame)
    Vec3 local{};    // position in the emitter's frame, for local-space emitters
    float age = 0;   // seconds
    float lifetime = 1;
    float size = 0;
    Rgba color;
};

class ParticleEmitter : public Component {
public:
    ~ParticleEmitter() override;

    bool playOnStart = true;
    bool loop = false;
    float duration = 1;
    float rate = 10;
    int burstCount = 0;
    int maxParticles = 256;
    float lifetime = 1;
    float startSpeed = 1;
    Vec3 direction{0, 1, 0};
    float spread = 30;
    float radius = 0;
    Vec3 gravity{};
    float startSize = 0.1f;
    float endSize = 0;
    EaseCurve sizeCurve = EaseCurve::Linear();
    Rgba startColor{1, 1, 1, 1};
    Rgba endColor{1, 1, 1, 0};
    EaseCurve colorCurve = EaseCurve::Linear();
    bool worldSpace = true;
    int seed = 1;

    // Starts a cycle; an emitter that is already emitting carries on undisturbed.
    void Play(bool withChildren = true);
    // Stops emitting; emitted particles live out their lifetime.
    void Stop(bool withChildren = true);
    // Removes every live particle at once; emission goes on.
    void Clear(bool withChildren = true);

    bool IsEmitting() const { return emitting_; }
    // Emitting, or with particles still alive.
    bool IsAlive() const { return emitting_ || !particles_.empty(); }
    size_t ParticleCount() const { return particles_.size(); }
    const std::vector<Particle>& Particles() const { return particles_; }
    // Drawn while the emitter is enabled on an active object.
    bool Visible() const { return IsActiveAndEnabled(); }

    // Ages, moves and emits for `seconds` of game time (EffectWorld calls it each frame).
    void Simulate(float seconds);

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    void PlayOne();
    void ClearOne();
    // Emits `count` particles spread over the last spanSeconds of the frame.
    void Emit(int count, float spanSeconds);
    float Random01();

    bool emitting_ = false;
    float cycleTime_ = 0;       // seconds into the current cycle
    float pendingEmission_ = 0; // fractional particles carried to the next frame
    bool burstDone_ = false;
    uint64_t random_ = 0;
    Vec3 lastOrigin_{}; // where the emitter stood at the end of the last frame
    std::vector<Particle> particles_;
    EffectWorld* world_ = nullptr;
};

} // namespace rv
