#pragma once
// Tweens and sequences, made and run by a TweenManager.
//
// A Tween drives one value (float, Vec2, Vec3, Rgba or Quat) through a getter and a setter; its
// start value is read when it starts playing, after its delay. A Sequence lays tweens,
// intervals and callbacks out on one timeline and owns the tweens put into it: they play only
// as part of it. Configure a tween before putting it into a sequence, since its place and
// length on the timeline are fixed when it is added.
//
// A tween with a target (the life token of a scene entity) checks it before every write and
// is killed silently, without its completion callback, once the entity is destroyed.

#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rv {

class TweenManager;
class Sequence;

enum class LoopType {
    Restart, // every play runs start to end
    Yoyo,    // every second play runs backwards
};

// What Kill, Complete and IsTweening select by: a scene entity or a text. The entity form
// keeps the entity's life token, so the identity stays unique while any tween holds it.
class TweenId {
public:
    TweenId() = default;
    TweenId(const SceneEntity* entity) : token_(entity ? entity->Life() : nullptr) {}
    TweenId(const SceneEntity& entity) : token_(entity.Life()) {}
    explicit TweenId(std::shared_ptr<LifeToken> token) : token_(std::move(token)) {}
    TweenId(std::string text) : text_(std::move(text)) {}
    TweenId(const char* text) : text_(text ? text : "") {}

    bool IsEmpty() const { return !token_ && text_.empty(); }
    const std::shared_ptr<LifeToken>& Token() const { return token_; }
    const std::string& Text() const { return text_; }

    bool operator==(const TweenId& o) const {
        return token_ ? token_ == o.token_ : !o.token_ && text_ == o.text_;
    }

private:
    std::shared_ptr<LifeToken> token_;
    std::string text_;
};

// State and settings shared by tweens and sequences.
class TweenBase {
public:
    virtual ~TweenBase() = default;
    TweenBase(const TweenBase&) = delete;
    TweenBase& operator=(const TweenBase&) = delete;

    const TweenId& Id() const { return id_; }
    const std::shared_ptr<LifeToken>& Target() const { return target_; }
    float Delay() const { return delay_; }
    // Total plays; -1 is endless.
    int Loops() const { return loops_; }
    LoopType GetLoopType() const { return loopType_; }
    bool IgnoresTimeScale() const { return ignoreTimeScale_; }
    // False once killed or finished.
    bool IsActive() const { return !killed_ && !finished_; }
    bool IsFinished() const { return finished_; }
    // Delay plus every play; infinite when endless.
    float TotalLength() const;
    virtual float LoopDuration() const = 0;

protected:
    TweenBase() = default;
    bool TargetDead() const { return target_ && target_->entity == nullptr; }

    TweenId id_;
    std::shared_ptr<LifeToken> target_;
    std::function<void()> onComplete_;
    std::function<void()> onUpdate_;
    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    bool ignoreTimeScale_ = false;
    bool killed_ = false;
    bool finished_ = false;

private:
    friend class TweenManager;
    virtual void Advance(float dt) = 0;
    // Jumps to the end and runs the completion callback; false when it was not active.
    virtual bool CompleteNow() = 0;
};

// The chainable setters, returning the concrete type.
template <class Self> class TweenOptions : public TweenBase {
public:
    Self& SetId(TweenId id) {
        id_ = std::move(id);
        return Me();
    }
    Self& SetTarget(const std::shared_ptr<LifeToken>& target) {
        target_ = target;
        return Me();
    }
    // count is the total number of plays; any negative count loops forever.
    Self& SetLoops(int count, LoopType type = LoopType::Restart) {
        loops_ = count < 0 ? -1 : (count == 0 ? 1 : count);
        loopType_ = type;
        return Me();
    }
    Self& SetDelay(float seconds) {
        delay_ = seconds > 0 ? seconds : 0;
        return Me();
    }
    // Runs on unscaled time, so pauses and slow motion do not hold it.
    Self& SetIgnoreTimeScale(bool ignore = true) {
        ignoreTimeScale_ = ignore;
        return Me();
    }
    // Runs after the final value is written; never for a killed tween.
    Self& OnComplete(std::function<void()> callback) {
        onComplete_ = std::move(callback);
        return Me();
    }
    // Runs after every frame's write.
    Self& OnUpdate(std::function<void()> callback) {
        onUpdate_ = std::move(callback);
        return Me();
    }

private:
    Self& Me() { return static_cast<Self&>(*this); }
};

namespace detail {

// The typed half of a tween: where the value lives and where it goes.
struct TweenValue {
    virtual ~TweenValue() = default;
    virtual void Capture(bool relative) = 0;
    virtual void Apply(float progress) = 0;
};

template <class T> struct TypedTweenValue final : TweenValue {
    TypedTweenValue(std::function<T()> g, std::function<void(T)> s, T e)
        : getter(std::move(g)), setter(std::move(s)), end(e) {}
    void Capture(bool relative) override;
    void Apply(float progress) override;

    std::function<T()> getter;
    std::function<void(T)> setter;
    T start{};
    T end{};
};

// Made in Tween.cpp for the kinds TweenManager::To accepts.
extern template struct TypedTweenValue<float>;
extern template struct TypedTweenValue<Vec2>;
extern template struct TypedTweenValue<Vec3>;
extern template struct TypedTweenValue<Rgba>;
extern template struct TypedTweenValue<Quat>;

} // namespace detail

class Tween final : public TweenOptions<Tween> {
public:
    explicit Tween(std::unique_ptr<detail::TweenValue> value, float duration);

    // Maps normalised time to progress; EaseCurve{} (quadratic ease-out) by default.
    Tween& SetEase(EaseCurve ease) {
        ease_ = std::move(ease);
        return *this;
    }
    // The end value becomes an offset from the start value (composed, for rotations).
    Tween& SetRelative(bool relative = true) {
        relative_ = relative;
        return *this;
    }

    float LoopDuration() const override { return duration_; }
    // Seconds since the tween was first updated, delay included.
    float Position() const { return position_; }
    bool HasStarted() const { return begun_; }

private:
    friend class Sequence;
    void Advance(float dt) override { Goto(position_ + dt, true); }
    bool CompleteNow() override;
    // Moves the playhead; within a sequence it may move backwards. notify=false skips the
    // callbacks, for jumps that are not played.
    void Goto(float position, bool notify);
    float ProgressAt(float playTime, bool atEnd) const;

    std::unique_ptr<detail::TweenValue> value_;
    EaseCurve ease_;
    float duration_;
    float position_ = 0;
    bool begun_ = false;
    bool relative_ = false;
    bool reachedEnd_ = false;
    bool inSequence_ = false;
};

// A timeline of tweens and callbacks, looped as a whole. A callback runs each time the playhead
// passes it, backwards too on the return of a yoyo. Inside a sequence a tween's id and its
// time-scale setting are unused; its target, delay, loops, ease and callbacks apply. Items can
// only be added before the sequence first plays.
class Sequence final : public TweenOptions<Sequence> {
public:
    explicit Sequence(TweenManager& manager) : manager_(manager) {}

    // Adds the tween at the end of the timeline; the sequence takes it from the manager.
    // Endless tweens play once here.
    Sequence& Append(Tween& tween);
    // Starts the tween together with the previously added tween.
    Sequence& Join(Tween& tween);
    Sequence& Insert(float time, Tween& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float time, std::function<void()> callback);

    float LoopDuration() const override { return duration_; }

private:
    struct Item {
        float start = 0;
        std::unique_ptr<Tween> tween; // null for a callback
        std::function<void()> callback;
    };

    void Advance(float dt) override;
    bool CompleteNow() override;
    void AddItem(Item item);
    void Begin();
    void Play(float dt);
    // Plays part of the current loop, in loop time; returns false once the sequence stopped.
    bool PlayLoopSpan(float from, float to, bool notify);
    // Long steps are cut at every item boundary, so items play in time order at any frame
    // rate: a tween that starts when another ends reads the finished value.
    bool RenderForward(float from, float to, bool includeFrom, bool notify);
    bool RenderBackward(float from, float to, bool notify);
    bool RenderForwardSpan(float from, float to, bool includeFrom, bool notify);
    bool RenderBackwardSpan(float from, float to, bool notify);
    void RewindAll();
    bool ForwardLoop() const { return loopType_ == LoopType::Restart || loop_ % 2 == 0; }
    bool Stopped() const { return killed_ || finished_; }

    TweenManager& manager_;
    std::vector<Item> items_;
    std::vector<float> marks_; // sorted starts and ends of the items, made when play begins
    float duration_ = 0;
    float lastTweenStart_ = 0;
    float elapsed_ = 0;  // time since the first update, delay included
    float loopTime_ = 0; // playhead within the current loop
    long long loop_ = 0;
    bool begun_ = false;
    bool fresh_ = false; // the playhead sits at a pass start, so callbacks there still fire
    bool busy_ = false;
    bool pendingComplete_ = false;
};

} // namespace rv
