/*
 * Creates tweens and sequences, holds them in one list and advances that list once per Update. The
 * To overloads wrap a getter and setter into a typed value and pass it to Add; the Transform
 * shortcuts build on To. Kill and KillAll only set a flag, and Release only empties a slot, so
 * positions in the list hold still while a loop runs. Slots are removed in one place, the end of
 * Update. Callbacks may append to the list, so loops that can run them go by index up to a size
 * taken beforehand.
 */
#include "platform/tween/TweenManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

#include <algorithm>

namespace rv {

namespace {

template <class T>
std::unique_ptr<detail::TweenValue> MakeValue(std::function<T()> getter,
                                              std::function<void(T)> setter, T end) {
    return std::make_unique<detail::TypedTweenValue<T>>(std::move(getter), std::move(setter), end);
}

} // namespace

TweenManager::~TweenManager() = default;

Tween& TweenManager::Add(std::unique_ptr<detail::TweenValue> value, float duration) {
    auto tween = std::make_unique<Tween>(std::move(value), duration);
    // Taken before the move. The tween lives on the heap, so the reference outlasts the move and
    // later growth of the list.
    Tween& ref = *tween;
    tweens_.push_back(std::move(tween));
    return ref;
}

Tween& TweenManager::To(std::function<float()> getter, std::function<void(float)> setter, float end,
                        float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end), duration);
}

Tween& TweenManager::To(std::function<Vec2()> getter, std::function<void(Vec2)> setter, Vec2 end,
                        float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end), duration);
}

Tween& TweenManager::To(std::function<Vec3()> getter, std::function<void(Vec3)> setter, Vec3 end,
                        float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end), duration);
}

Tween& TweenManager::To(std::function<Rgba()> getter, std::function<void(Rgba)> setter, Rgba end,
                        float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end), duration);
}

Tween& TweenManager::To(std::function<Quat()> getter, std::function<void(Quat)> setter, Quat end,
                        float duration) {
    return Add(MakeValue(std::move(getter), std::move(setter), end), duration);
}

Tween& TweenManager::Move(Transform& transform, Vec3 worldEnd, float duration) {
    // The closures hold a bare pointer and do not keep the transform alive. The life token set as
    // target ties the tween to the object, and Matches compares it to find the tween by entity id.
    Transform* t = &transform;
    return To([t] { return t->Position(); }, [t](Vec3 p) { t->SetPosition(p); }, worldEnd, duration)
        .SetTarget(transform.Object().Life());
}

Tween& TweenManager::MoveLocal(Transform& transform, Vec3 localEnd, float duration) {
    Transform* t = &transform;
    return To([t] { return t->LocalPosition(); }, [t](Vec3 p) { t->SetLocalPosition(p); }, localEnd,
              duration)
        .SetTarget(transform.Object().Life());
}

Tween& TweenManager::Rotate(Transform& transform, Quat worldEnd, float duration) {
    Transform* t = &transform;
    return To([t] { return t->Rotation(); }, [t](Quat q) { t->SetRotation(q); }, worldEnd, duration)
        .SetTarget(transform.Object().Life());
}

Tween& TweenManager::Rotate(Transform& transform, Vec3 worldEulerEnd, float duration) {
    // A quaternion keeps the final orientation, not the number of turns: from 0, an end of 270
    // degrees about one axis turns 90 the other way.
    return Rotate(transform, Quat::Euler(worldEulerEnd), duration);
}

Tween& TweenManager::RotateLocal(Transform& transform, Quat localEnd, float duration) {
    Transform* t = &transform;
    return To([t] { return t->LocalRotation(); }, [t](Quat q) { t->SetLocalRotation(q); }, localEnd,
              duration)
        .SetTarget(transform.Object().Life());
}

Tween& TweenManager::RotateLocal(Transform& transform, Vec3 localEulerEnd, float duration) {
    return RotateLocal(transform, Quat::Euler(localEulerEnd), duration);
}

Tween& TweenManager::Scale(Transform& transform, Vec3 localEnd, float duration) {
    Transform* t = &transform;
    return To([t] { return t->LocalScale(); }, [t](Vec3 s) { t->SetLocalScale(s); }, localEnd,
              duration)
        .SetTarget(transform.Object().Life());
}

Sequence& TweenManager::NewSequence() {
    // The sequence gets the manager so that, as a friend, it can take tweens out of the list
    // through Release.
    auto sequence = std::make_unique<Sequence>(*this);
    Sequence& ref = *sequence;
    tweens_.push_back(std::move(sequence));
    return ref;
}

std::unique_ptr<Tween> TweenManager::Release(Tween& tween) {
    // Searches from the newest slot back. The test comes before the decrement, so slot 0 is still
    // visited and an empty list ends at once.
    for (size_t i = tweens_.size(); i-- > 0;) {
        if (tweens_[i].get() == &tween) {
            // The slot stays, empty, so a running Update keeps its indices.
            return std::unique_ptr<Tween>(static_cast<Tween*>(tweens_[i].release()));
        }
    }
    return nullptr;
}

bool TweenManager::Matches(const TweenBase& tween, const TweenId& id) {
    if (id.IsEmpty() || !tween.IsActive()) {
        return false;
    }
    // Without the check for a token, an id that has none would match every tween that has no
    // target.
    return tween.Id() == id || (id.Token() && tween.Target() == id.Token());
}

size_t TweenManager::Kill(const TweenId& id) {
    size_t count = 0;
    for (auto& tween : tweens_) {
        if (tween && Matches(*tween, id)) {
            // Only marked: erasing here would shift the slots under an Update or Complete that is
            // calling this from a callback.
            tween->killed_ = true;
            ++count;
        }
    }
    return count;
}

size_t TweenManager::Complete(const TweenId& id) {
    // A count and not a flag, since Complete may itself be called from a callback of Update;
    // leaving it must not let a nested Update through.
    ++running_;
    size_t count = 0;
    // Tweens made by the completion callbacks are left alone, even when they match.
    const size_t end = tweens_.size();
    for (size_t i = 0; i < end; ++i) {
        // A pointer to the tween, not a reference to its slot: a callback that adds a tween can
        // reallocate the list.
        TweenBase* tween = tweens_[i].get();
        if (tween && Matches(*tween, id) && tween->CompleteNow()) {
            ++count;
        }
    }
    --running_;
    return count;
}

void TweenManager::KillAll() {
    for (auto& tween : tweens_) {
        if (tween) {
            tween->killed_ = true;
        }
    }
}

bool TweenManager::IsTweening(const TweenId& id) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const auto& tween) { return tween && Matches(*tween, id); });
}

size_t TweenManager::ActiveCount() const {
    // Slots emptied by Release are skipped, so a tween handed to a sequence no longer counts by
    // itself.
    return static_cast<size_t>(std::count_if(tweens_.begin(), tweens_.end(),
                                             [](const auto& t) { return t && t->IsActive(); }));
}

void TweenManager::Update(float gameDeltaSeconds, float unscaledDeltaSeconds) {
    if (running_ > 0) {
        return; // called from a tween callback
    }
    ++running_;
    // A negative delta counts as 0, so time passed to tweens never runs backwards.
    const float game = std::max(0.0f, gameDeltaSeconds);
    const float unscaled = std::max(0.0f, unscaledDeltaSeconds);
    // Tweens made during this update wait for the next one.
    const size_t end = tweens_.size();
    for (size_t i = 0; i < end; ++i) {
        TweenBase* tween = tweens_[i].get();
        if (tween && tween->IsActive()) {
            tween->Advance(tween->IgnoresTimeScale() ? unscaled : game);
        }
    }
    // Frees finished and killed tweens and drops emptied slots, keeping the order of the rest.
    // References to the freed ones end here.
    std::erase_if(tweens_, [](const auto& t) { return !t || !t->IsActive(); });
    --running_;
}

} // namespace rv
