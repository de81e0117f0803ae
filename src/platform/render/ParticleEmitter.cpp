/*
 * Simulates one emitter's particles in steps of game time. OnCreate registers the emitter with the
 * EffectWorld and seeds its random sequence; playing only sets state, and the particles appear in
 * the next Simulate. Simulate moves and retires the old particles first, then emits new ones
 * already advanced to the end of the frame, and finally sets size and colour for them all. The
 * emitter's last position is carried between frames so that a moving emitter can spread its
 * particles along its path.
 */
#include "platform/render/ParticleEmitter.h"

#include "platform/core/EngineContext.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/render/EffectWorld.h"

#include <algorithm>
#include <cmath>

namespace rv {

namespace {

constexpr int MAX_PARTICLES_LIMIT = 100000;

} // namespace

ParticleEmitter::~ParticleEmitter() {
    // Null if OnCreate never ran, in which case there is nothing to deregister.
    if (world_) {
        world_->Remove(this);
    }
}

void ParticleEmitter::Load(FieldReader& reader) {
    reader.Read("playOnStart", playOnStart);
    reader.Read("loop", loop);
    reader.ReadAbove("duration", duration, 0.0f);
    reader.ReadAtLeast("rate", rate, 0.0f);
    reader.ReadAtLeast("burstCount", burstCount, 0);
    reader.ReadBetween("maxParticles", maxParticles, 0, MAX_PARTICLES_LIMIT);
    reader.ReadAbove("lifetime", lifetime, 0.0f);
    reader.Read("startSpeed", startSpeed);
    reader.Read("direction", direction);
    reader.ReadBetween("spread", spread, 0.0f, 180.0f);
    reader.ReadAtLeast("radius", radius, 0.0f);
    reader.Read("gravity", gravity);
    reader.ReadAtLeast("startSize", startSize, 0.0f);
    reader.ReadAtLeast("endSize", endSize, 0.0f);
    reader.Read("sizeCurve", sizeCurve);
    reader.Read("startColor", startColor);
    reader.Read("endColor", endColor);
    reader.Read("colorCurve", colorCurve);
    reader.Read("worldSpace", worldSpace);
    reader.Read("seed", seed);
}

void ParticleEmitter::OnCreate() {
    world_ = &Context().Get<EffectWorld>();
    world_->Add(this);
    // The seed alone fixes the sequence, and replaying does not restart it. The cast to 32 bits
    // keeps a negative seed from being sign-extended.
    random_ = uint64_t(uint32_t(seed)) * 0x9E3779B97F4A7C15ull + 1;
    if (playOnStart) {
        PlayOne();
    }
}

void ParticleEmitter::Play(bool withChildren) {
    if (!withChildren) {
        PlayOne();
        return;
    }
    for (ParticleEmitter* e : Object().GetComponentsInChildren<ParticleEmitter>(true)) {
        e->PlayOne();
    }
}

void ParticleEmitter::PlayOne() {
    if (emitting_) {
        return;
    }
    emitting_ = true;
    // Without this, the first particles would be strewn from wherever the emitter stood when last
    // simulated or cleared. The burst is only marked as due here; Simulate emits it.
    lastOrigin_ = GetTransform().Position();
    cycleTime_ = 0;
    pendingEmission_ = 0;
    burstDone_ = false;
}

void ParticleEmitter::Stop(bool withChildren) {
    if (!withChildren) {
        emitting_ = false;
        return;
    }
    for (ParticleEmitter* e : Object().GetComponentsInChildren<ParticleEmitter>(true)) {
        e->emitting_ = false;
    }
}

void ParticleEmitter::Clear(bool withChildren) {
    if (!withChildren) {
        ClearOne();
        return;
    }
    for (ParticleEmitter* e : Object().GetComponentsInChildren<ParticleEmitter>(true)) {
        e->ClearOne();
    }
}

void ParticleEmitter::ClearOne() {
    particles_.clear();
    // Cleared after a jump: the next particles must not be strewn along it.
    lastOrigin_ = GetTransform().Position();
}

float ParticleEmitter::Random01() {
    // SplitMix64: each emitter has its own sequence, so effects never shift the game's draws.
    uint64_t z = (random_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 24 bits fit a float exactly, so the result is at least 0 and never rounds up to 1.
    return float(z >> 40) / float(1ull << 24);
}

void ParticleEmitter::Emit(int count, float spanSeconds) {
    const Transform& t = GetTransform();
    Quat rotation = t.Rotation();
    Vec3 origin = t.Position();
    Vec3 axis = direction.SqrLength() > 0 ? direction.Normalized() : Vec3{0, 1, 0};
    // A frame whose z is the emission axis.
    Vec3 helper = std::fabs(axis.y) < 0.99f ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
    // The helper switches to x when the axis is nearly vertical, since the cross product of
    // parallel vectors has no direction to normalise. Axis and side are perpendicular unit
    // vectors, so up needs no normalising.
    Vec3 side = Vec3::Cross(helper, axis).Normalized();
    Vec3 up = Vec3::Cross(axis, side);
    float cosSpread = std::cos(spread * DEG_TO_RAD);
    Vec3 simulationGravity = worldSpace ? gravity : t.InverseTransformDirection(gravity);
    for (int i = 0; i < count && int(particles_.size()) < maxParticles; ++i) {
        // Uniform over the cone's cap of directions.
        float cosTheta = 1 - Random01() * (1 - cosSpread);
        // Rounding can push the cosine's square just past 1; the clamp keeps the square root from
        // giving NaN.
        float sinTheta = std::sqrt(std::max(0.0f, 1 - cosTheta * cosTheta));
        float phi = 2 * PI * Random01();
        Vec3 local =
            axis * cosTheta + side * (sinTheta * std::cos(phi)) + up * (sinTheta * std::sin(phi));
        Vec3 offset{};
        if (radius > 0) {
            // The cube root evens out the distance by volume: a draw of 1/8 gives half the radius,
            // and the inner half of a ball holds 1/8 of its volume. The floor on the length avoids
            // dividing by zero.
            Vec3 d{Random01() * 2 - 1, Random01() * 2 - 1, Random01() * 2 - 1};
            offset = d * (radius * std::cbrt(Random01()) / std::max(d.Length(), 1e-6f));
        }
        // Spread over the frame, so that a moving emitter leaves a stream, not clumps.
        float before = spanSeconds * (1 - (float(i) + 0.5f) / float(count));
        // `before` is how long ago the particle was born. For 2 particles over 0.1 s it is 0.075
        // and then 0.025, so the oldest come first. If maxParticles cuts the loop short, the rest
        // of the count is dropped, not owed to a later frame.
        Particle p;
        p.age = before;
        p.lifetime = lifetime;
        p.size = startSize;
        p.color = startColor;
        Vec3 fall = simulationGravity * before;
        if (worldSpace) {
            // Steps back along the emitter's path to where it stood at birth: 0.075 s ago in a 0.1
            // s span is three quarters of the way back to the last origin. A burst has a span of
            // 0, which must not be divided by, and starts at the current origin.
            Vec3 from =
                spanSeconds > 0 ? Vec3::Lerp(origin, lastOrigin_, before / spanSeconds) : origin;
            p.velocity = rotation * local * startSpeed;
            // Covers the missed time in one go, as start velocity times t plus half gravity times
            // t squared. The velocity gains its fall only afterwards, because this formula needs
            // the starting one.
            p.position = from + rotation * offset + (p.velocity + fall * 0.5f) * before;
            p.velocity += fall;
        } else {
            p.velocity = local * startSpeed;
            p.local = offset + (p.velocity + fall * 0.5f) * before;
            p.velocity += fall;
            p.position = t.TransformPoint(p.local);
        }
        particles_.push_back(p);
    }
}

void ParticleEmitter::Simulate(float seconds) {
    const Transform& t = GetTransform();
    // Worked out again on each call, so that gravity keeps pointing the same way in the world
    // while a local-space emitter turns.
    Vec3 localGravity = worldSpace ? gravity : t.InverseTransformDirection(gravity);
    for (Particle& p : particles_) {
        p.age += seconds;
        p.velocity += localGravity * seconds;
        if (worldSpace) {
            p.position += p.velocity * seconds;
        } else {
            p.local += p.velocity * seconds;
            p.position = t.TransformPoint(p.local);
        }
    }
    particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                    [](const Particle& p) { return p.age >= p.lifetime; }),
                     particles_.end());

    // One call can cross several cycles. With a duration of 1, 0.75 s already gone and a step of
    // 0.5 s, the first pass emits for 0.25 s and ends the cycle; a looping emitter then starts the
    // next with its burst and spends the other 0.25 s there.
    while (emitting_) {
        if (!burstDone_) {
            burstDone_ = true;
            Emit(burstCount, 0);
        }
        float left = duration - cycleTime_;
        float step = std::min(seconds, left);
        // The fraction is carried over, so low rates still emit: 10 a second at 0.016 s a frame
        // adds 0.16 each time, giving one particle on the seventh frame and leaving 0.12.
        pendingEmission_ += rate * step;
        int count = int(pendingEmission_);
        pendingEmission_ -= float(count);
        Emit(count, step);
        cycleTime_ += step;
        seconds -= step;
        if (cycleTime_ < duration) {
            break;
        }
        if (!loop) {
            emitting_ = false;
            break;
        }
        cycleTime_ = 0;
        burstDone_ = false;
        // When the frame ends exactly with the cycle, the new cycle's burst waits for the next
        // call.
        if (seconds <= 0) {
            break;
        }
    }

    // Must follow the emission, which still needs the previous frame's position.
    lastOrigin_ = t.Position();
    for (Particle& p : particles_) {
        // A new particle can already be past its lifetime if the frame was longer than that; the
        // clamp holds it at its end look until the next call removes it.
        float life = Clamp01(p.age / p.lifetime);
        p.size = Lerp(startSize, endSize, sizeCurve.Evaluate(life));
        p.color = Rgba::Lerp(startColor, endColor, colorCurve.Evaluate(life));
    }
}

} // namespace rv
