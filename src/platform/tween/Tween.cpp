/*
 * Moves playheads and writes the values they stand for. An update turns a time step into a
 * position, which loops, yoyo direction and ease map to a progress, and the mixed value goes out
 * through the setter. A sequence cuts its step into spans at item boundaries and sends its tweens
 * to absolute local positions, so the same tweens can also run backwards. Start values are
 * captured on a tween's first play after its delay and kept across loops. Callbacks may stop a
 * sequence mid-step, so its render methods return false to unwind.
 */
#include "platform/tween/Tween.h"

#include "platform/tween/TweenManager.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

namespace rv {

namespace {

// Unclamped, so eases that overshoot carry through (rotations stay on their arc); exact at
// t = 0 and t = 1.
float Mix(float a, float b, float t) {
    return a * (1 - t) + b * t;
}
Vec2 Mix(Vec2 a, Vec2 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t)};
}
Vec3 Mix(Vec3 a, Vec3 b, float t) {
    return {Mix(a.x, b.x, t), Mix(a.y, b.y, t), Mix(a.z, b.z, t)};
}
Rgba Mix(Rgba a, Rgba b, float t) {
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t), Mix(a.a, b.a, t)};
}
Quat Mix(Quat a, Quat b, float t) {
    return Quat::Slerp(a, b, t);
}

float Offset(float start, float by) {
    return start + by;
}
Vec2 Offset(Vec2 start, Vec2 by) {
    return start + by;
}
Vec3 Offset(Vec3 start, Vec3 by) {
    return start + by;
}
Rgba Offset(Rgba start, Rgba by) {
    return {start.r + by.r, start.g + by.g, start.b + by.b, start.a + by.a};
}
// The order matters, as quaternion products do not commute: the offset multiplies on the right.
// Normalising keeps rounding from leaving a non-unit rotation for Slerp.
Quat Offset(Quat start, Quat by) {
    return (start * by).Normalized();
}

} // namespace

namespace detail {

// Must run once per tween, because a relative end is overwritten with the absolute one: start 3
// and end 2 give end 5, and a second call would give 8.
template <class T> void TypedTweenValue<T>::Capture(bool relative) {
    start = getter();
    if (relative) {
        end = Offset(start, end);
    }
}

// The two ends bypass Mix so the stored values are written exactly, rotations included. Progress
// comes from the ease and may lie outside 0 to 1.
template <class T> void TypedTweenValue<T>::Apply(float progress) {
    if (progress == 0) {
        setter(start);
    } else if (progress == 1) {
        setter(end);
    } else {
        setter(Mix(start, end, progress));
    }
}

// The templates' bodies live here, so a new value type needs Mix and Offset overloads, a line here
// and a matching extern declaration in the header.
template struct TypedTweenValue<float>;
template struct TypedTweenValue<Vec2>;
template struct TypedTweenValue<Vec3>;
template struct TypedTweenValue<Rgba>;
template struct TypedTweenValue<Quat>;

} // namespace detail

float TweenBase::TotalLength() const {
    if (loops_ < 0) {
        return std::numeric_limits<float>::infinity();
    }
    // The delay counts once, not per play: delay 1, duration 2 and 3 loops give 7.
    return delay_ + LoopDuration() * static_cast<float>(loops_);
}

// ---- Tween ----

Tween::Tween(std::unique_ptr<detail::TweenValue> value, float duration)
    : value_(std::move(value)), duration_(duration > 0 ? duration : 0) {}

// Splits play time into a loop index and a fraction of that loop. With duration 2, time 2.5 is
// loop 1 at 0.25, which a yoyo turns into 0.75 before easing. A zero duration keeps fraction 1, so
// the value sits at the end.
float Tween::ProgressAt(float playTime, bool atEnd) const {
    long long loop = 0;
    float fraction = 1;
    // The end needs its own case: with duration 2 and 2 loops, time 4 would divide into the start
    // of a third play. A yoyo with an even loop count finishes on its start value.
    if (atEnd) {
        loop = loops_ - 1;
    } else if (duration_ > 0) {
        loop = static_cast<long long>(std::floor(playTime / duration_));
        fraction =
            std::clamp((playTime - static_cast<float>(loop) * duration_) / duration_, 0.0f, 1.0f);
    }
    if (loopType_ == LoopType::Yoyo && loop % 2 != 0) {
        fraction = 1 - fraction;
    }
    return ease_.Evaluate(fraction);
}

void Tween::Goto(float position, bool notify) {
    if (!IsActive()) {
        return;
    }
    if (TargetDead()) {
        killed_ = true;
        return;
    }
    const float total = TotalLength();
    position = std::clamp(position, 0.0f, total);
    if (loops_ < 0 && duration_ > 0 && position - delay_ >= 2 * duration_) {
        // Endless: two plays keep the yoyo phase and the playhead small enough for floats.
        position = delay_ + std::fmod(position - delay_, 2 * duration_);
    }
    // Compared before position_ is overwritten. An endless tween that wrapped looks backward here,
    // which is harmless since it never reaches its infinite total.
    const bool forward = position >= position_;
    position_ = position;
    if (!begun_) {
        if (position < delay_) {
            return;
        }
        value_->Capture(relative_);
        begun_ = true;
    }
    const bool atEnd = position >= total;
    value_->Apply(ProgressAt(std::max(0.0f, position - delay_), atEnd));

    // Completion fires on arriving at the end going forward, not while resting there. Moving back
    // clears reachedEnd_, so a looping sequence can complete the tween again on a later pass.
    // Inside a sequence finished_ stays false, or the tween could not be replayed.
    const bool completing = atEnd && forward && !reachedEnd_;
    reachedEnd_ = atEnd;
    if (completing && !inSequence_) {
        // Set before the callbacks, so a Complete or Kill from them finds it done.
        finished_ = true;
    }
    if (notify && onUpdate_) {
        onUpdate_();
    }
    // onUpdate_ may have killed the tween, so killed_ is tested again.
    if (notify && completing && !killed_ && onComplete_) {
        onComplete_();
    }
}

bool Tween::CompleteNow() {
    if (!IsActive()) {
        return false;
    }
    if (TargetDead()) {
        killed_ = true;
        return false;
    }
    // An endless tween has no end to jump to, so the current play becomes the last. With duration
    // 2 and 3 seconds played, loops_ becomes 2 and the end is at 4 seconds after the delay.
    if (loops_ < 0) {
        const float play = position_ - delay_;
        const int current =
            duration_ > 0 && play > 0 ? static_cast<int>(std::floor(play / duration_)) : 0;
        loops_ = current + 1;
    }
    Goto(TotalLength(), true);
    return finished_;
}

// ---- Sequence ----

Sequence& Sequence::Append(Tween& tween) {
    return Insert(duration_, tween);
}

Sequence& Sequence::Join(Tween& tween) {
    return Insert(lastTweenStart_, tween);
}

Sequence& Sequence::Insert(float time, Tween& tween) {
    assert(!begun_ && "a playing sequence cannot take new items");
    if (begun_) {
        return *this;
    }
    std::unique_ptr<Tween> owned = manager_.Release(tween);
    assert(owned && "the tween is not run by this sequence's manager");
    if (!owned) {
        return *this;
    }
    // An endless tween would make the timeline's duration infinite.
    if (owned->loops_ < 0) {
        owned->loops_ = 1;
    }
    owned->inSequence_ = true;
    lastTweenStart_ = std::max(0.0f, time);
    AddItem(Item{lastTweenStart_, std::move(owned), {}});
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (!begun_ && seconds > 0) {
        // No item is stored; the longer duration alone moves later appends and holds the loop
        // open.
        duration_ += seconds;
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    return InsertCallback(duration_, std::move(callback));
}

Sequence& Sequence::InsertCallback(float time, std::function<void()> callback) {
    assert(!begun_ && "a playing sequence cannot take new items");
    if (!begun_ && callback) {
        AddItem(Item{std::max(0.0f, time), nullptr, std::move(callback)});
    }
    return *this;
}

void Sequence::AddItem(Item item) {
    // An item inside the timeline leaves the duration alone: at duration 5, a tween of length 2
    // inserted at 1 ends at 3.
    const float end = item.start + (item.tween ? item.tween->TotalLength() : 0.0f);
    duration_ = std::max(duration_, end);
    // Sorted by start; equal starts keep the order they were added in.
    auto at = std::upper_bound(items_.begin(), items_.end(), item.start,
                               [](float t, const Item& i) { return t < i.start; });
    items_.insert(at, std::move(item));
}

void Sequence::Begin() {
    marks_.clear();
    for (const Item& item : items_) {
        marks_.push_back(item.start);
        if (item.tween) {
            marks_.push_back(item.start + item.tween->TotalLength());
        }
    }
    std::sort(marks_.begin(), marks_.end());
    marks_.erase(std::unique(marks_.begin(), marks_.end()), marks_.end());
    begun_ = true;
    fresh_ = true;
    loop_ = 0;
    loopTime_ = 0;
}

void Sequence::Advance(float dt) {
    if (!IsActive()) {
        return;
    }
    if (TargetDead()) {
        killed_ = true;
        return;
    }
    // While busy_ is set, CompleteNow only records the request, so a callback cannot re-enter the
    // item loop; the request is honoured below.
    busy_ = true;
    Play(dt);
    busy_ = false;
    if (pendingComplete_) {
        pendingComplete_ = false;
        CompleteNow();
    }
}

void Sequence::Play(float dt) {
    if (!begun_) {
        elapsed_ += dt;
        if (elapsed_ < delay_) {
            return;
        }
        Begin();
        // Time beyond the delay goes into the timeline: with delay 1, reaching 1.2 plays the first
        // 0.2.
        dt = elapsed_ - delay_;
    }
    float remaining = dt;
    // One pass per loop touched, so a long step may finish several: with duration 2, a step of 5
    // from the start plays two loops and 1 second of the third.
    while (true) {
        const float left = duration_ - loopTime_;
        if (remaining < left) {
            const float to = loopTime_ + remaining;
            if (!PlayLoopSpan(loopTime_, to, true)) {
                return;
            }
            loopTime_ = to;
            break;
        }
        if (!PlayLoopSpan(loopTime_, duration_, true)) {
            return;
        }
        remaining -= left;
        loopTime_ = duration_;
        if (loops_ >= 0 && loop_ >= loops_ - 1) {
            finished_ = true;
            if (onUpdate_) {
                onUpdate_();
            }
            if (onComplete_) {
                onComplete_();
            }
            return;
        }
        ++loop_;
        if (loops_ < 0 && loop_ >= 2) {
            loop_ -= 2; // only the yoyo phase matters when endless
        }
        loopTime_ = 0;
        // A yoyo needs no rewind, as the next play starts where this one ended. It also leaves
        // fresh_ false, so a callback at the turning point does not fire twice.
        if (loopType_ == LoopType::Restart) {
            RewindAll();
            fresh_ = true;
            if (Stopped()) {
                return;
            }
        }
        // Without this the loop would never exit, since a zero duration uses up none of the
        // remaining time.
        if (duration_ <= 0 && loops_ < 0) {
            break; // an empty endless timeline plays one pass per update
        }
    }
    if (onUpdate_) {
        onUpdate_();
    }
}

// Takes from and to as time played in this loop. On a backward loop they are mirrored: with
// duration 5, 1 to 2 becomes 4 down to 3.
bool Sequence::PlayLoopSpan(float from, float to, bool notify) {
    if (ForwardLoop()) {
        const bool includeFrom = fresh_;
        fresh_ = false;
        return RenderForward(from, to, includeFrom, notify);
    }
    return RenderBackward(duration_ - from, duration_ - to, notify);
}

// With marks 0, 1, 2 and 3, a step from 0.5 to 2.5 renders 0.5 to 1, 1 to 2 and 2 to 2.5.
// includeFrom holds for the first span only, as later starts were already covered as the previous
// span's end.
bool Sequence::RenderForward(float from, float to, bool includeFrom, bool notify) {
    float at = from;
    for (auto mark = std::upper_bound(marks_.begin(), marks_.end(), from);
         mark != marks_.end() && *mark < to; ++mark) {
        if (!RenderForwardSpan(at, *mark, includeFrom, notify)) {
            return false;
        }
        includeFrom = false;
        at = *mark;
    }
    return RenderForwardSpan(at, to, includeFrom, notify);
}

bool Sequence::RenderBackward(float from, float to, bool notify) {
    float at = from;
    for (auto mark = std::lower_bound(marks_.begin(), marks_.end(), from);
         mark != marks_.begin() && *(mark - 1) > to; --mark) {
        if (!RenderBackwardSpan(at, *(mark - 1), notify)) {
            return false;
        }
        at = *(mark - 1);
    }
    return RenderBackwardSpan(at, to, notify);
}

bool Sequence::RenderForwardSpan(float from, float to, bool includeFrom, bool notify) {
    for (Item& item : items_) {
        if (item.start > to) {
            // Items are sorted by start, so the rest lie later too.
            break;
        }
        if (item.tween) {
            Tween& tween = *item.tween;
            const float local = std::min(to - item.start, tween.TotalLength());
            if (tween.IsActive() && local != tween.Position()) {
                tween.Goto(local, notify);
            }
        } else if (notify && (item.start > from || (includeFrom && item.start == from))) {
            item.callback();
        }
        if (Stopped()) {
            return false;
        }
    }
    return true;
}

// Visits items last to first, mirroring the forward order. A callback at to fires and one at from
// does not, so adjoining spans fire it once. Tweens that never started are skipped, as moving them
// could capture a start value out of order.
bool Sequence::RenderBackwardSpan(float from, float to, bool notify) {
    for (size_t i = items_.size(); i-- > 0;) {
        Item& item = items_[i];
        if (item.tween) {
            Tween& tween = *item.tween;
            const float local = std::clamp(to - item.start, 0.0f, tween.TotalLength());
            if (tween.IsActive() && tween.HasStarted() && local != tween.Position()) {
                tween.Goto(local, notify);
            }
        } else if (notify && item.start >= to && item.start < from) {
            item.callback();
        }
        if (Stopped()) {
            return false;
        }
    }
    return true;
}

void Sequence::RewindAll() {
    // Latest first, so where tweens share a property the earliest start value is left.
    for (size_t i = items_.size(); i-- > 0;) {
        Tween* tween = items_[i].tween.get();
        // Goto(0) restores the captured start but leaves the tween begun, so the next loop reuses
        // that value.
        if (tween && tween->IsActive() && tween->HasStarted() && tween->Position() != 0) {
            tween->Goto(0, false);
        }
    }
}

// Plays out the current loop with callbacks, then skips the remaining loops without theirs.
bool Sequence::CompleteNow() {
    if (!IsActive()) {
        return false;
    }
    if (busy_) {
        // Called from one of its own callbacks: finish once the current step returns.
        pendingComplete_ = true;
        return true;
    }
    if (TargetDead()) {
        killed_ = true;
        return false;
    }
    busy_ = true;
    if (!begun_) {
        Begin();
    }
    if (PlayLoopSpan(loopTime_, duration_, true)) {
        loopTime_ = duration_;
        const long long last = loops_ < 0 ? loop_ : loops_ - 1;
        // With 4 loops and loop 0 playing, the last is loop 3: an odd distance, so it ends at time
        // 0 rather than at the duration.
        if (loopType_ == LoopType::Yoyo && (last - loop_) % 2 != 0) {
            // The last play runs the other way: settle at its end without playing it.
            if (ForwardLoop()) {
                RenderBackward(duration_, 0, false);
            } else {
                RenderForward(0, duration_, false, false);
            }
        }
        // Set only now, because ForwardLoop above must still see the direction of the loop just
        // played.
        loop_ = last;
        if (!Stopped()) {
            finished_ = true;
            if (onUpdate_) {
                onUpdate_();
            }
            if (onComplete_) {
                onComplete_();
            }
        }
    }
    busy_ = false;
    // Drops a request made by a callback during this call, which has already done the work.
    pendingComplete_ = false;
    return finished_;
}

} // namespace rv
