/*
 * Checks how animated values move over time, alone, in sequences, and applied to scene transforms.
 * Each tween reads its start through a getter and writes through a setter, so most tests drive
 * plain floats that also count their writes. Time advances only when a test calls Update, mostly
 * in quarter-second steps that floats represent exactly, so the expected values can be worked out
 * by hand. Callbacks append to a shared log or raise counters, which lets the tests check order
 * and number as well as values. Tests that loop over cases kill all tweens or let them finish
 * before resetting the floats, because a leftover tween would go on writing into them.
 */
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"
#include "platform/tween/TweenManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace rv {
namespace {

using Log = std::vector<std::string>;

// Gives tests an entity whose address can serve as a tween id and whose lifetime a tween can
// follow.
struct Dummy : SceneEntity {};

// One float property driven by tweens; counts the writes.
struct FloatProp {
    float value = 0;
    // Tells a property that was left alone from one that was rewritten with the same value.
    int writes = 0;

    std::function<float()> Getter() {
        // Captures this, so the object must stay in place while a tween uses it. Resetting with x
        // = {} assigns into the same object and keeps the pointer valid.
        return [this] { return value; };
    }
    std::function<void(float)> Setter() {
        return [this](float v) {
            value = v;
            ++writes;
        };
    }
};

class TweenTest : public ::testing::Test {
protected:
    TweenManager tweens;
    FloatProp x;
    FloatProp y;
    Log log;

    Tween& Linear(FloatProp& p, float end, float duration) {
        // A linear ease makes expected values simple fractions: from 0 to 10 in 1 s, the value
        // after 0.25 s is 2.5.
        return tweens.To(p.Getter(), p.Setter(), end, duration).SetEase(EaseCurve::Linear());
    }
    std::function<void()> Note(std::string line) {
        // The text is captured by copy because the callback runs long after the argument is gone.
        return [this, line] { log.push_back(line); };
    }
    void Step(float dt, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            // Passes the same step as game time and as real time. The time-scale test calls Update
            // directly to make the two differ.
            tweens.Update(dt, dt);
        }
    }
    // Steps of 0.25 s, which add up exactly in floats.
    void RunTo(float& clock, float time) {
        // The caller keeps the clock between calls. From 0.5 to 1.25 this takes three steps; a
        // target that is not a multiple of 0.25 would be overshot to the next one.
        while (clock < time) {
            Step(0.25f);
            clock += 0.25f;
        }
    }
};

TEST_F(TweenTest, FloatTweenFollowsItsEaseFrameByFrame) {
    struct Case {
        const char* name;
        std::optional<EaseCurve> ease; // none: the default
        std::vector<float> frames;     // values after each 0.25 s frame
    };
    // The ease-in row is the square of the progress: a quarter of the way gives 0.0625 of 10, or
    // 0.625. The default row mirrors it: 1 - 0.75 * 0.75 = 0.4375, or 4.375.
    const Case cases[] = {
        {"linear", EaseCurve::Linear(), {2.5f, 5, 7.5f, 10}},
        {"default ease-out", std::nullopt, {4.375f, 7.5f, 9.375f, 10}},
        {"ease-in", EaseCurve::EaseIn(), {0.625f, 2.5f, 5.625f, 10}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        x = {};
        int completions = 0;
        Tween& t = tweens.To(x.Getter(), x.Setter(), 10, 1).SetId("fade");
        // Without an explicit ease the tween keeps the default, which is what the second case
        // measures.
        if (k.ease) {
            t.SetEase(*k.ease);
        }
        t.OnComplete([&] {
            ++completions;
            EXPECT_FLOAT_EQ(x.value, 10) << "the final value is written first";
        });
        for (float expected : k.frames) {
            Step(0.25f);
            EXPECT_NEAR(x.value, expected, 1e-4f);
        }
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tweens.IsTweening("fade"));
        // A finished tween must not write its end value again, so the count has to stay the same
        // over another frame.
        const int writes = x.writes;
        Step(0.25f);
        EXPECT_EQ(x.writes, writes);
        EXPECT_EQ(tweens.ActiveCount(), 0u);
    }
}

TEST_F(TweenTest, WaitsForItsDelayThenStartsFromTheCurrentValue) {
    Linear(x, 10, 1).SetDelay(0.5f);
    Step(0.25f);
    EXPECT_EQ(x.writes, 0);
    x.value = 4; // moved by someone else before the tween starts
    // The delay runs out exactly here, and only now is the start read: 4, not the 0 from when the
    // tween was made. Half a second later the value is 4 + 6 / 2 = 7.
    Step(0.25f);
    EXPECT_FLOAT_EQ(x.value, 4);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x.value, 7);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x.value, 10);
}

TEST_F(TweenTest, TweenMadeDuringUpdateStartsOnTheNextOne) {
    // The callback adds a tween while Update is still running. It must not get this frame's time,
    // so y is untouched after the first step and reaches 2.5 after the second.
    Linear(x, 1, 0.25f).OnComplete([&] { Linear(y, 10, 1); });
    Step(0.25f);
    EXPECT_EQ(y.writes, 0);
    Step(0.25f);
    EXPECT_FLOAT_EQ(y.value, 2.5f);
}

TEST_F(TweenTest, TweensEveryValueKind) {
    Vec2 v2{0, 0};
    Vec3 v3{0, 0, 0};
    Rgba colour{0, 0, 0, 0};
    Quat rotation{};
    const EaseCurve linear = EaseCurve::Linear();
    tweens.To([&] { return v2; }, [&](Vec2 v) { v2 = v; }, Vec2{2, -4}, 1).SetEase(linear);
    tweens.To([&] { return v3; }, [&](Vec3 v) { v3 = v; }, Vec3{2, 4, 6}, 1).SetEase(linear);
    tweens.To([&] { return colour; }, [&](Rgba c) { colour = c; }, Rgba{1, 0.5f, 0, 1}, 1)
        .SetEase(linear);
    tweens.To([&] { return rotation; }, [&](Quat q) { rotation = q; }, Quat::Euler(0, 90, 0), 1)
        .SetEase(linear);

    Step(0.5f);
    // Exact comparison works because the halves of these numbers have exact float representations.
    EXPECT_EQ(v2, (Vec2{1, -2}));
    EXPECT_EQ(v3, (Vec3{1, 2, 3}));
    EXPECT_EQ(colour, (Rgba{0.5f, 0.25f, 0, 0.5f}));
    // Rotations are compared by the angle between them, because a quaternion and its negation
    // describe the same rotation.
    EXPECT_NEAR(Quat::Angle(rotation, Quat::Euler(0, 45, 0)), 0, 0.01f);

    Step(0.5f);
    EXPECT_EQ(v3, (Vec3{2, 4, 6}));
    EXPECT_EQ(colour, (Rgba{1, 0.5f, 0, 1}));
    EXPECT_NEAR(Quat::Angle(rotation, Quat::Euler(0, 90, 0)), 0, 0.01f);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromTheStart) {
    x.value = 3;
    // The end becomes 3 + 2 = 5, so halfway is 4. Taken as an absolute end, 2 would give 2.5
    // there.
    Linear(x, 2, 1).SetRelative();
    Step(0.5f);
    EXPECT_FLOAT_EQ(x.value, 4);
    Step(0.5f);
    EXPECT_FLOAT_EQ(x.value, 5);
}

TEST_F(TweenTest, LoopsRestartOrYoyo) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        std::vector<std::pair<float, float>> samples; // time, value
        bool completes;                               // by the last sample
    };
    // A yoyo plays every second loop backwards: at 1.25 s it is a quarter into the way back, at
    // 7.5. At 51.25 s, 51 plays are done and the current one runs backwards, again 7.5. A finite
    // restart stops on 10 at its last instant and does not jump to 0.
    const Case cases[] = {
        {"restart twice",
         2,
         LoopType::Restart,
         {{0.5f, 5}, {1.25f, 2.5f}, {1.75f, 7.5f}, {2, 10}},
         true},
        {"yoyo twice", 2, LoopType::Yoyo, {{0.5f, 5}, {1, 10}, {1.25f, 7.5f}, {2, 0}}, true},
        {"yoyo three times", 3, LoopType::Yoyo, {{1.25f, 7.5f}, {2.5f, 5}, {3, 10}}, true},
        {"restart endless",
         -1,
         LoopType::Restart,
         {{0.5f, 5}, {10.25f, 2.5f}, {50.75f, 7.5f}},
         false},
        {"yoyo endless", -1, LoopType::Yoyo, {{1.25f, 7.5f}, {2.25f, 2.5f}, {51.25f, 7.5f}}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // An endless tween from an earlier case would otherwise keep running and write into x.
        tweens.KillAll();
        x = {};
        int completions = 0;
        Linear(x, 10, 1).SetLoops(k.loops, k.type).SetId("loop").OnComplete([&] { ++completions; });
        float clock = 0;
        for (auto [time, value] : k.samples) {
            RunTo(clock, time);
            EXPECT_NEAR(x.value, value, 1e-3f) << "t=" << time;
        }
        EXPECT_EQ(completions, k.completes ? 1 : 0);
        EXPECT_EQ(tweens.IsTweening("loop"), !k.completes);
    }
}

TEST_F(TweenTest, KillAndCompleteSelectById) {
    Dummy owner;
    struct Case {
        const char* name;
        TweenId id;
    };
    // Both kinds of id go through the same checks, since a tween can be selected by an entity's
    // address or by text.
    const Case cases[] = {{"entity id", TweenId(&owner)}, {"text id", TweenId("cue_animation_id")}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        for (bool complete : {false, true}) {
            SCOPED_TRACE(complete ? "complete" : "kill");
            tweens.KillAll();
            x = {};
            y = {};
            // Its tween holds a pointer to this local, and the two one-second steps below finish
            // that tween before the local goes out of scope.
            FloatProp other;
            int completions = 0;
            auto count = [&] { ++completions; };
            Linear(x, 10, 1).SetId(k.id).OnComplete(count);
            // Still waiting for its delay when the selection happens, so it covers tweens that
            // have not begun.
            Linear(y, 20, 1).SetId(k.id).SetDelay(0.5f).OnComplete(count);
            Linear(other, 30, 1).SetId("other").OnComplete(count);
            Step(0.25f);
            ASSERT_TRUE(tweens.IsTweening(k.id));

            // Both calls return how many tweens they selected, the waiting one included.
            const size_t selected = complete ? tweens.Complete(k.id) : tweens.Kill(k.id);
            EXPECT_EQ(selected, 2u);
            EXPECT_FALSE(tweens.IsTweening(k.id));
            EXPECT_EQ(completions, complete ? 2 : 0);
            EXPECT_FLOAT_EQ(x.value, complete ? 10 : 2.5f);
            // Completing writes the end value even though the delay had not run out; killing
            // leaves y as it was.
            EXPECT_FLOAT_EQ(y.value, complete ? 20 : 0);

            Step(1, 2);
            EXPECT_EQ(completions, complete ? 3 : 1) << "only the other tween completes later";
            EXPECT_FLOAT_EQ(x.value, complete ? 10 : 2.5f);
            EXPECT_FLOAT_EQ(other.value, 30);
            // An id with no live tween selects nothing and is not an error.
            EXPECT_EQ(tweens.Complete(k.id), 0u);
        }
    }
}

TEST_F(TweenTest, CompleteJumpsToTheEndOfTheLastPlay) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float playedFor;
        float end;
    };
    // A finite tween jumps to the end of its last play: yoyo three times is on its way back at 1.5
    // s but still ends on 10. An endless one has no last play and ends the current one: at 4.5 s a
    // restart is in its fifth play and ends on 10, and at 3.5 s a yoyo is in its fourth, a
    // backward one, and ends on 0.
    const Case cases[] = {
        {"restart three times", 3, LoopType::Restart, 0.5f, 10},
        {"yoyo twice ends at the start", 2, LoopType::Yoyo, 0.5f, 0},
        {"yoyo three times", 3, LoopType::Yoyo, 1.5f, 10},
        {"endless restart ends its current play", -1, LoopType::Restart, 4.5f, 10},
        {"endless yoyo on a backward play", -1, LoopType::Yoyo, 3.5f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tweens.KillAll();
        x = {};
        int completions = 0;
        Linear(x, 10, 1).SetLoops(k.loops, k.type).SetId("c").OnComplete([&] { ++completions; });
        float clock = 0;
        RunTo(clock, k.playedFor);
        EXPECT_EQ(tweens.Complete("c"), 1u);
        EXPECT_FLOAT_EQ(x.value, k.end);
        EXPECT_EQ(completions, 1);
        EXPECT_FALSE(tweens.IsTweening("c"));
    }
}

TEST_F(TweenTest, TimeScaleZeroFreezesOnlyGameTimeTweens) {
    FloatProp z;
    Linear(x, 10, 1);
    Linear(y, 10, 1).SetIgnoreTimeScale();
    // The setting is made on the sequence alone, and the tween inside follows it.
    tweens.NewSequence().Append(Linear(z, 10, 1)).SetIgnoreTimeScale();

    for (int i = 0; i < 4; ++i) {
        // Game time stands still while real time advances by 0.25 s. Four calls make the full
        // second that y and z need.
        tweens.Update(0, 0.25f);
    }
    EXPECT_FLOAT_EQ(x.value, 0);
    EXPECT_FLOAT_EQ(y.value, 10);
    EXPECT_FLOAT_EQ(z.value, 10);

    // Game time moves again, and x goes on from where it was frozen, reaching half of 10.
    tweens.Update(0.5f, 0.5f);
    EXPECT_FLOAT_EQ(x.value, 5);
}

TEST_F(TweenTest, DestroyedTargetIsNeverWrittenAgain) {
    struct Case {
        const char* name;
        float delay;
        bool inSequence;
    };
    // Covers the states in which a tween could still hold on to a dead target: writing, waiting,
    // or owned by a sequence.
    const Case cases[] = {
        {"while playing", 0, false},
        {"during its delay", 0.5f, false},
        {"inside a sequence", 0, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tweens.KillAll();
        x = {};
        y = {};
        // The target is separate from the float being written, so the test can still look at x
        // after the target is gone.
        auto target = std::make_unique<Dummy>();
        bool completed = false;
        Tween& t = Linear(x, 10, 1)
                       .SetTarget(target->Life())
                       .SetDelay(k.delay)
                       .SetId("moving")
                       .OnComplete([&] { completed = true; });
        bool sequenceCompleted = false;
        if (k.inSequence) {
            tweens.NewSequence().Append(t).Join(Linear(y, 10, 1)).OnComplete([&] {
                sequenceCompleted = true;
            });
        }
        Step(0.25f);
        target.reset();
        const int writes = x.writes;
        const float value = x.value;

        // Checked before any further Update: a tween whose target is dead can no longer be
        // selected, so completing it cannot write the end value.
        EXPECT_EQ(tweens.Complete("moving"), 0u);
        // Two seconds are longer than any tween here with its delay, so a surviving tween would
        // have written by now.
        Step(1, 2);
        EXPECT_EQ(x.writes, writes);
        EXPECT_FLOAT_EQ(x.value, value);
        // Losing the target ends the tween the way a kill does, without its completion callback.
        EXPECT_FALSE(completed);
        EXPECT_FALSE(tweens.IsTweening("moving"));
        if (k.inSequence) {
            EXPECT_FLOAT_EQ(y.value, 10) << "the rest of the sequence plays on";
            EXPECT_TRUE(sequenceCompleted);
        }
    }
}

TEST_F(TweenTest, KillAndCompleteFromCallbacksAreSafe) {
    FloatProp z;
    FloatProp w;
    int completions = 0;
    // Made first and updated first, so in the same frame it kills y before y has written anything
    // and completes z ahead of its turn.
    Linear(x, 10, 1).OnUpdate([&] {
        tweens.Kill("y");
        tweens.Complete("z");
    });
    Linear(y, 10, 1).SetId("y").OnComplete([&] { ++completions; });
    Linear(z, 10, 1).SetId("z").OnComplete([&] {
        ++completions;
        tweens.Complete("z"); // already complete: nothing happens
    });
    Sequence& s = tweens.NewSequence().SetId("s");
    // The sequence completes itself from inside its own first callback. The rest must still happen
    // once: w jumps to 5, the late callback runs, then the completion.
    s.AppendCallback([&] { tweens.Complete("s"); })
        .Append(Linear(w, 5, 1))
        .AppendCallback(Note("late callback"))
        .OnComplete(Note("sequence done"));
    // Fires in the second quarter-second step and removes everything while Update is still going
    // through the tweens.
    tweens.NewSequence().AppendInterval(0.5f).AppendCallback([&] { tweens.KillAll(); });

    Step(0.25f);
    EXPECT_EQ(y.writes, 0) << "killed before its first update";
    EXPECT_FLOAT_EQ(z.value, 10);
    EXPECT_EQ(completions, 1);
    // Each line appears once, so the nested Complete and the running update did not both play the
    // remaining items.
    EXPECT_EQ(log, (Log{"late callback", "sequence done"}));
    EXPECT_FLOAT_EQ(w.value, 5);
    // The tween of x and the interval sequence are still running, so the zero after the next step
    // comes from the KillAll callback.
    EXPECT_GT(tweens.ActiveCount(), 0u);

    Step(0.25f);
    EXPECT_EQ(tweens.ActiveCount(), 0u) << "the interval callback killed everything";
}

// ---- Sequences ----

class TweenSequenceTest : public TweenTest {};

TEST_F(TweenSequenceTest, PlaysAppendJoinIntervalAndCallbacksInTimelineOrder) {
    // x: A 0..1 to 10, then C 1.5..2.5 to 20; y: B 0..0.5 joined with A.
    auto build = [&] {
        // Join starts B together with A, and InsertCallback takes a time on the timeline and does
        // not move its end. The length is therefore 1 + 0.5 + 1 = 2.5 s.
        Sequence& s = tweens.NewSequence().SetId("intro");
        s.Append(Linear(x, 10, 1).OnComplete(Note("A done")))
            .Join(Linear(y, 4, 0.5f).OnComplete(Note("B done")))
            .AppendInterval(0.5f)
            .AppendCallback([&] { log.push_back("cb x=" + std::to_string(int(x.value))); })
            .Append(Linear(x, 20, 1))
            .InsertCallback(0.25f, Note("early"))
            .OnComplete(Note("done"));
        return &s;
    };
    const Log order = {"early", "B done", "A done", "cb x=10", "done"};

    Sequence* s = build();
    EXPECT_FLOAT_EQ(s->LoopDuration(), 2.5f);
    EXPECT_EQ(tweens.ActiveCount(), 1u) << "the sequence owns its tweens";
    // C reads its start when it begins, not when it is built: it goes from 10 to 20 and is at 15
    // after 2 s.
    const std::pair<float, std::pair<float, float>> samples[] = {
        {0.25f, {2.5f, 2}}, {0.5f, {5, 4}}, {1, {10, 4}},
        {1.5f, {10, 4}},    {2, {15, 4}},   {2.5f, {20, 4}},
    };
    float clock = 0;
    for (auto [time, xy] : samples) {
        RunTo(clock, time);
        EXPECT_FLOAT_EQ(x.value, xy.first) << "t=" << time;
        EXPECT_FLOAT_EQ(y.value, xy.second) << "t=" << time;
    }
    EXPECT_EQ(log, order);
    EXPECT_FALSE(tweens.IsTweening("intro"));

    // One long frame still plays every item, in order.
    x = {};
    y = {};
    log.clear();
    build();
    // The frame covers four times the whole timeline. The log must still say "cb x=10", so A has
    // to be finished before the callback and C applied only after it.
    Step(10);
    EXPECT_EQ(log, order);
    EXPECT_FLOAT_EQ(x.value, 20);
    EXPECT_FLOAT_EQ(y.value, 4);
}

TEST_F(TweenSequenceTest, LoopsRestartOrYoyo) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float time;
        float value;
        int callbacks; // the callback at 0.5 s into the timeline
        bool completed;
    };
    // The callback fires whenever a play passes 0.5 s, in either direction. The yoyo at 1.75 s has
    // passed it going forward at 0.5 s and coming back at 1.5 s, which makes 2. After 11.25 s,
    // eleven plays have passed it and the twelfth has not.
    const Case cases[] = {
        {"restart twice, mid second play", 2, LoopType::Restart, 1.25f, 2.5f, 1, false},
        {"restart twice, done", 2, LoopType::Restart, 2, 10, 2, true},
        {"yoyo twice, on the way back", 2, LoopType::Yoyo, 1.75f, 2.5f, 2, false},
        {"yoyo twice, done", 2, LoopType::Yoyo, 2, 0, 2, true},
        {"restart endless", -1, LoopType::Restart, 10.25f, 2.5f, 10, false},
        {"yoyo endless, backward play", -1, LoopType::Yoyo, 11.25f, 7.5f, 11, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Removes the endless sequence of an earlier case before x is reset.
        tweens.KillAll();
        x = {};
        int callbacks = 0;
        bool completed = false;
        tweens.NewSequence()
            .Append(Linear(x, 10, 1))
            .InsertCallback(0.5f, [&] { ++callbacks; })
            .SetLoops(k.loops, k.type)
            .SetId("seq")
            .OnComplete([&] { completed = true; });
        float clock = 0;
        RunTo(clock, k.time);
        EXPECT_NEAR(x.value, k.value, 1e-4f);
        EXPECT_EQ(callbacks, k.callbacks);
        EXPECT_EQ(completed, k.completed);
        EXPECT_EQ(tweens.IsTweening("seq"), !k.completed);
    }
}

TEST_F(TweenSequenceTest, RestartPutsEveryTweenBackAtItsStart) {
    // Two tweens of x after a pause: during the next play's pause x shows the first start.
    tweens.NewSequence()
        .AppendInterval(0.5f)
        .Append(Linear(x, 10, 0.5f))
        .Append(Linear(x, 20, 0.5f))
        .SetLoops(2)
        .SetId("s");
    // One play lasts 1.5 s. At 1.75 s the second play is in its pause and x must show 0, the start
    // of the first tween, and not 10, the start of the second. At 2.25 s it is halfway through the
    // first tween again, at 5.
    const std::pair<float, float> samples[] = {{0.75f, 5}, {1.25f, 15}, {1.75f, 0},
                                               {2.25f, 5}, {2.75f, 15}, {3, 20}};
    float clock = 0;
    for (auto [time, value] : samples) {
        RunTo(clock, time);
        EXPECT_FLOAT_EQ(x.value, value) << "t=" << time;
    }
    EXPECT_FALSE(tweens.IsTweening("s"));
}

TEST_F(TweenSequenceTest, CompleteRunsTheCallbacksItHasNotReached) {
    struct Case {
        const char* name;
        int loops;
        LoopType type;
        float x;
        float y;
    };
    const Case cases[] = {
        {"single play", 1, LoopType::Restart, 10, 4},
        {"yoyo twice ends at the start", 2, LoopType::Yoyo, 0, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        tweens.KillAll();
        x = {};
        y = {};
        log.clear();
        tweens.NewSequence()
            .AppendCallback(Note("start"))
            .Append(Linear(x, 10, 1))
            .AppendCallback(Note("middle"))
            .Append(Linear(y, 4, 1))
            .AppendCallback(Note("end"))
            .SetLoops(k.loops, k.type)
            .SetId("s")
            .OnComplete(Note("done"));
        // Only "start" has run at this point, so the other three log lines have to come from
        // Complete.
        Step(0.25f);
        EXPECT_EQ(tweens.Complete("s"), 1u);
        EXPECT_FLOAT_EQ(x.value, k.x);
        EXPECT_FLOAT_EQ(y.value, k.y);
        // The yoyo case expects the same four lines: the pending callbacks run once and are not
        // repeated for the backward play, although the values end at its start.
        EXPECT_EQ(log, (Log{"start", "middle", "end", "done"}));
        // Three more seconds would expose a sequence that was still playing on after Complete.
        Step(1, 3);
        EXPECT_EQ(log.size(), 4u);
    }
}

// ---- Transform shortcuts ----

class TweenTransformTest : public ::testing::Test {
protected:
    // Members are initialised in the order they are declared: the engine takes the registry, and
    // the scene reference comes from the engine, so this order has to stay.
    TypeRegistry registry;
    Engine engine{registry};
    Scene& scene = engine.GetScene();
    TweenManager tweens;
};

// Allows a small error, since positions pass through parent transforms and float arithmetic.
void ExpectNear(Vec3 a, Vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

TEST_F(TweenTransformTest, ShortcutsDriveTheTransformAndTargetItsObject) {
    GameObject* parent = scene.CreateObject("Parent");
    parent->transform.SetLocalPosition({10, 0, 0});
    GameObject* ball = scene.CreateObject("Ball", &parent->transform);
    Transform& t = ball->transform;
    const EaseCurve linear = EaseCurve::Linear();

    // Move works in world space. The ball starts at 10 because of its parent, so halfway to 12 is
    // 11, and at the end its local position is 12 - 10 = 2.
    tweens.Move(t, {12, 0, 0}, 1).SetEase(linear);
    tweens.Rotate(t, Vec3{0, 90, 0}, 1).SetEase(linear);
    tweens.Scale(t, {3, 3, 3}, 1).SetEase(linear);
    tweens.Update(0.5f, 0.5f);
    ExpectNear(t.Position(), {11, 0, 0});
    EXPECT_NEAR(Quat::Angle(t.Rotation(), Quat::Euler(0, 45, 0)), 0, 0.01f);
    ExpectNear(t.LocalScale(), {2, 2, 2});
    tweens.Update(0.5f, 0.5f);
    ExpectNear(t.LocalPosition(), {2, 0, 0});

    // MoveLocal works relative to the parent and starts from the local (2, 0, 0) left by the first
    // move, so halfway is (1, 2, 0).
    tweens.MoveLocal(t, {0, 4, 0}, 1).SetEase(linear);
    tweens.RotateLocal(t, Quat{}, 1);
    // No id was set by hand: the shortcuts register the object itself, so all its tweens can be
    // found through it.
    EXPECT_TRUE(tweens.IsTweening(ball));
    tweens.Update(0.5f, 0.5f);
    ExpectNear(t.LocalPosition(), {1, 2, 0});

    // Half of both tweens is still to play, so the next Update would write to the destroyed
    // object's transform if they were not dropped.
    scene.Destroy(ball);
    tweens.Update(0.5f, 0.5f);
    EXPECT_FALSE(tweens.IsTweening(ball)) << "killed with their target";
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenTransformTest, KillByObjectStopsTheShortcutTweens) {
    GameObject* ball = scene.CreateObject("Ball");
    tweens.Move(ball->transform, {0, 0, 5}, 1);
    tweens.Scale(ball->transform, {2, 2, 2}, 1);
    EXPECT_EQ(tweens.Kill(ball), 2u);
    tweens.Update(0.5f, 0.5f);
    // No update ran before the kill, so the ball must still be exactly where it was created.
    ExpectNear(ball->transform.Position(), {0, 0, 0});
}

} // namespace
} // namespace rv
