#pragma once
// Makes, owns and runs the tweens and sequences of one engine.
//
// The engine calls Update once per frame. A tween made during Update (from a callback, say)
// first advances in the next Update. Kill, Complete and KillAll are safe from any callback;
// dropped tweens are freed at the end of Update, so a Tween& stays usable until then.
//
// Shortcuts for other kinds of targets (UI elements, opacity groups) build on To(): pass the
// getter and setter of the property and SetTarget() the element's life token.

#include "platform/tween/Tween.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

namespace rv {

class Transform;

class TweenManager {
public:
    TweenManager() = default;
    ~TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    Tween& To(std::function<float()> getter, std::function<void(float)> setter, float end,
              float duration);
    Tween& To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
              float duration);
    Tween& To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
              float duration);
    Tween& To(std::function<Rgba()> getter, std::function<void(Rgba)> setter, Rgba end,
              float duration);
    // Spherical, along the shorter arc.
    Tween& To(std::function<Quat()> getter, std::function<void(Quat)> setter, Quat end,
              float duration);

    // Transform shortcuts; each targets the transform's GameObject.
    Tween& Move(Transform& transform, Vec3 worldEnd, float duration);
    Tween& MoveLocal(Transform& transform, Vec3 localEnd, float duration);
    Tween& Rotate(Transform& transform, Quat worldEnd, float duration);
    // Euler end in degrees, reached along the shorter arc.
    Tween& Rotate(Transform& transform, Vec3 worldEulerEnd, float duration);
    Tween& RotateLocal(Transform& transform, Quat localEnd, float duration);
    Tween& RotateLocal(Transform& transform, Vec3 localEulerEnd, float duration);
    Tween& Scale(Transform& transform, Vec3 localEnd, float duration);

    Sequence& NewSequence();

    // An entity id also selects the tweens targeting that entity. Only tweens and sequences
    // run by the manager are selected, not the tweens inside a sequence.
    // Stops them without callbacks; returns how many were stopped.
    size_t Kill(const TweenId& id);
    // Jumps each to its end (the end of its last play; of the current play when endless),
    // then runs its completion callback; a sequence first runs the callbacks of the current
    // play it has not reached. Returns how many were completed.
    size_t Complete(const TweenId& id);
    void KillAll();
    bool IsTweening(const TweenId& id) const;
    // Tweens and sequences still playing or waiting on their delay.
    size_t ActiveCount() const;

    // Game-time tweens advance by gameDelta, the ones ignoring time scale by unscaledDelta.
    void Update(float gameDeltaSeconds, float unscaledDeltaSeconds);

private:
    friend class Sequence;
    Tween& Add(std::unique_ptr<detail::TweenValue> value, float duration);
    // Hands a tween run by the manager over to a sequence; null when it is not run here.
    std::unique_ptr<Tween> Release(Tween& tween);
    static bool Matches(const TweenBase& tween, const TweenId& id);

    std::vector<std::unique_ptr<TweenBase>> tweens_;
    int running_ = 0; // Update or Complete in progress
};

} // namespace rv
