/*
 * Checks how a hole is decided, what feedback it gives and how its magnet pulls, partly by
 * dropping real balls and a crate into a scene and partly by calling the magnet's trigger handlers
 * by hand. The listener writes each event down together with the state of the hole's parts at that
 * instant, so comparing one log verifies both the order of events and the side effects that had
 * happened by then. Tests that loop over cases load a fresh scene for each, because a hole is
 * decided only once. Haptics and vibration must be enabled first, or their request lists stay
 * empty.
 */
#include "support/GameScene.h"

#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleEmitter.h"
#include "play/Ball.h"
#include "play/EffectHandler.h"
#include "table/Hole.h"
#include "table/HoleComplete.h"
#include "table/HoleMagnet.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace rv::test {
namespace {

// Stands in for the piece and the announcer: logs what it hears and what the hole's parts
// looked like at that moment.
struct HoleListener {
    // The announcer event is static and shared by every hole, so the fixture's listener also hears
    // holes in scenes a test loads itself. Tests therefore check the log of their own local
    // listener.
    HoleListener(Hole& h, Engine& e) : hole(h), engine(e) {
        hole.OnComplete.Subscribe(this, &HoleListener::Hole_OnComplete);
        hole.OnLose.Subscribe(this, &HoleListener::Hole_OnLose);
        Hole::OnHoleHitAnnouncerNeededShow.Subscribe(this, &HoleListener::Hole_OnHoleHitAnnouncer);
    }
    // Only the static event outlives the listener and would keep a dangling pointer to it; the
    // other two events belong to the hole.
    ~HoleListener() {
        Hole::OnHoleHitAnnouncerNeededShow.Unsubscribe(this,
                                                       &HoleListener::Hole_OnHoleHitAnnouncer);
    }
    // Subscriptions are bound to this object's address, so a copy would never hear anything.
    HoleListener(const HoleListener&) = delete;
    HoleListener& operator=(const HoleListener&) = delete;

    // Read at the moment an event arrives, which is what makes it useful: "magnet on, 0 haptics, 0
    // effects" means the event came before the hole did any of its follow-up work. Effects are
    // counted as children of the pocket's object.
    std::string State() const {
        return std::string(hole.holeMagnet->enabled ? "magnet on" : "magnet off") + ", " +
               std::to_string(engine.haptics.Requests().size()) + " haptics, " +
               std::to_string(hole.holeComplete->Object().transform.ChildCount()) + " effects";
    }
    void Hole_OnComplete() { log.push_back("complete: " + State()); }
    void Hole_OnLose() { log.push_back("lose: " + State()); }
    void Hole_OnHoleHitAnnouncer(Vec3 screenPosition) {
        log.push_back("announcer: " + State());
        announced.push_back(screenPosition);
    }

    Hole& hole;
    Engine& engine;
    std::vector<std::string> log;
    // Kept apart from the log so that a test can compare the exact position.
    std::vector<Vec3> announced;
};

class HoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(game.Loaded());
        game.GetEngine().haptics.SetEnabled(true);
        game.GetEngine().vibration.SetEnabled(true);
    }
    Ball* NewBall(Vec3 position) {
        Ball* b = game.Copy("Ball")->GetComponent<Ball>();
        b->SetStartPosition(position, 1, 1);
        return b;
    }
    // Shoots a fresh ball from the start point straight at the hole and lets it drop.
    Ball* ShootIntoHole() {
        Ball* b = NewBall(game.Find("/Piece/Start")->transform.Position());
        game.Frames(1);
        b->Shot(0, 0.25f);
        return b;
    }
    Vec3 HolePosition() { return hole->GetTransform().Position(); }

    // Declaration order matters: the pointers below are looked up in this scene while the fixture
    // is constructed, and the listener, declared last, is destroyed first, while the hole and
    // engine still exist.
    GameScene game{"table/hole.json"};
    Hole* hole = game.Find("/Piece/Hole")->GetComponent<Hole>();
    HoleComplete* pocket = hole->holeComplete.Get();
    HoleMagnet* magnet = hole->holeMagnet.Get();
    HoleListener listener{*hole, game.GetEngine()};
};

// Both passes expect the same events and feedback; marking the hole as the last one changes only
// which effect appears.
TEST_F(HoleTest, ShotBallIsPulledInAndDecidesTheHoleOnceInOrder) {
    for (bool marked : {false, true}) {
        SCOPED_TRACE(marked ? "last hole" : "plain hole");
        GameScene scene("table/hole.json");
        Engine& engine = scene.GetEngine();
        engine.haptics.SetEnabled(true);
        engine.vibration.SetEnabled(true);
        Hole* h = scene.Find("/Piece/Hole")->GetComponent<Hole>();
        HoleListener heard(*h, engine);
        if (marked) {
            h->ItsLastHole();
        }
        Ball* b = scene.Copy("Ball")->GetComponent<Ball>();
        b->SetStartPosition(scene.Find("/Piece/Start")->transform.Position(), 1, 1);
        scene.Frames(1);
        b->Shot(0, 0.25f);

        // Latched over all frames, since the pull is over by the time the ball is in the pocket.
        // It needs an authored end strength with a larger y than the entry strength.
        bool pulled = false;
        int frames = scene.FramesUntil(
            [&] {
                HoleMagnet* m = h->holeMagnet.Get();
                pulled = pulled || (m->TrackedBall() == b &&
                                    m->CurrentMagnetCoefficient().y > m->magnetCoefficient.y);
                return h->holeComplete->IsHoleComplete();
            },
            60 * 10);
        ASSERT_GT(frames, 0) << "the ball dropped into the pocket";
        EXPECT_TRUE(pulled) << "the magnet took the ball and ramped up its pull";

        // The two entries pin the sequence: completion is raised while the magnet still works, the
        // magnet goes off, the announcer is called, and only then come the haptic pulse and the
        // effect.
        EXPECT_EQ(heard.log,
                  (std::vector<std::string>{"complete: magnet on, 0 haptics, 0 effects",
                                            "announcer: magnet off, 0 haptics, 0 effects"}));
        Camera* camera = scene.Find("/Camera")->GetComponent<Camera>();
        ASSERT_EQ(heard.announced.size(), 1u);
        EXPECT_EQ(heard.announced[0], camera->WorldToScreenPoint(h->GetTransform().Position()));
        EXPECT_EQ(engine.haptics.Requests(), std::vector<HapticPulse>{HapticPulse::Success});
        EXPECT_EQ(engine.vibration.Requests(), std::vector<int>{20});

        Transform& pocketNode = h->holeComplete->GetTransform();
        ASSERT_EQ(pocketNode.ChildCount(), 1u);
        // A handle rather than a raw pointer, because it turns false once the object is destroyed,
        // which is checked below.
        Handle<GameObject> effect = &pocketNode.Child(0)->Object();
        EXPECT_EQ(effect->name, marked ? "LastHoleEffect" : "HoleEffect");
        EXPECT_EQ(effect->transform.Position(), pocketNode.Position());
        EXPECT_EQ(effect->transform.Rotation(), Quat{});
        EXPECT_GT(effect->GetComponent<ParticleEmitter>()->ParticleCount(), 0u);

        // The ball lies in the pocket; nothing more happens, and it is no longer pulled.
        Vec3 coefficient = h->holeMagnet->CurrentMagnetCoefficient();
        // 1.9 s and then 0.2 s more bracket the 2 s lifetime with 0.1 s to spare on each side.
        scene.Seconds(1.9f);
        EXPECT_TRUE(effect);
        scene.Seconds(0.2f);
        EXPECT_FALSE(effect) << "the effect goes 2 s after the drop";
        scene.Seconds(2);
        EXPECT_EQ(heard.log.size(), 2u);
        EXPECT_EQ(engine.haptics.Requests().size(), 1u);
        EXPECT_LT(b->GetTransform().Position().y, -0.3f);
        EXPECT_EQ(h->holeMagnet->CurrentMagnetCoefficient(), coefficient)
            << "its ramp no longer matters";
        EXPECT_FALSE(h->holeMagnet->enabled);
    }
}

// A red ball spoils the hole, so the player's ball afterwards counts for nothing; a crate is
// ignored and leaves the hole open.
TEST_F(HoleTest, WhatEntersThePocketFirstDecides) {
    struct Case {
        const char* intruder;
        // Null means that no event is expected.
        const char* heard; // after the intruder, before the ball
        bool openForTheBall;
    };
    const Case cases[] = {
        {"RedBall", "lose: magnet on, 0 haptics, 0 effects", false},
        {"Crate", nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.intruder);
        GameScene scene("table/hole.json");
        Engine& engine = scene.GetEngine();
        engine.haptics.SetEnabled(true);
        engine.vibration.SetEnabled(true);
        Hole* h = scene.Find("/Piece/Hole")->GetComponent<Hole>();
        HoleListener heard(*h, engine);
        Handle<GameObject> intruder =
            scene.Copy(c.intruder, h->GetTransform().Position() + Vec3{0, 0.6f, 0});
        scene.Seconds(2);
        ASSERT_LT(intruder->transform.Position().y, -0.5f) << "it fell into the pocket";
        std::vector<std::string> expected;
        if (c.heard) {
            expected.push_back(c.heard);
        }
        EXPECT_EQ(heard.log, expected);
        // The flag means decided, not won: it is also true after the red ball has lost the hole.
        EXPECT_EQ(h->holeComplete->IsHoleComplete(), !c.openForTheBall);

        // Now the player's ball drops in after it.
        Ball* b = scene.Copy("Ball")->GetComponent<Ball>();
        b->SetStartPosition(scene.Find("/Piece/Start")->transform.Position(), 1, 1);
        scene.Frames(1);
        b->Shot(0, 0.25f);
        // A fixed time instead of waiting for completion, because after the red ball the flag is
        // already set and no further event will come.
        scene.Seconds(5);
        EXPECT_LT(b->GetTransform().Position().y, -0.3f) << "the ball went down too";
        if (c.openForTheBall) {
            expected.push_back("complete: magnet on, 0 haptics, 0 effects");
            expected.push_back("announcer: magnet off, 0 haptics, 0 effects");
        }
        EXPECT_EQ(heard.log, expected);
        // Knocking the red ball ticks as usual; only a made hole gives the success feedback.
        const auto& pulses = engine.haptics.Requests();
        const auto& buzzes = engine.vibration.Requests();
        EXPECT_EQ(std::count(pulses.begin(), pulses.end(), HapticPulse::Success),
                  c.openForTheBall ? 1 : 0);
        EXPECT_EQ(std::count(buzzes.begin(), buzzes.end(), 20), c.openForTheBall ? 1 : 0);
        EXPECT_EQ(h->holeComplete->GetTransform().ChildCount(), c.openForTheBall ? 1u : 0u);
        EXPECT_EQ(h->holeMagnet->enabled, !c.openForTheBall) << "a spoiled hole keeps its magnet";
        EXPECT_TRUE(h->holeComplete->IsHoleComplete());
    }
}

TEST_F(HoleTest, MagnetPullsPerAxisTowardsItsPoint) {
    struct Case {
        Vec3 coefficient;
        bool movesX;
        bool movesZ;
    };
    // The ball rests inside the zone, off the hole to +x and +z of the pull point.
    const Case cases[] = {
        {{200, 0, 0}, true, false},
        {{0, 0, 200}, false, true},
        {{0, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "coefficient " << c.coefficient.x << ", " << c.coefficient.z);
        GameScene scene("table/hole.json");
        auto* m = scene.Find("/Piece/Hole/Magnet")->GetComponent<HoleMagnet>();
        // Equal start and end strengths make the ramp flat, so the pull is constant from the first
        // frame.
        m->magnetCoefficient = c.coefficient;
        m->endMagnetCoefficient = c.coefficient;
        Vec3 hole = scene.Find("/Piece/Hole")->transform.Position();
        Ball* b = scene.Copy("Ball")->GetComponent<Ball>();
        // Offset towards +x and +z, so a pull to the hole shows up as negative velocity on that
        // axis.
        Vec3 start = hole + Vec3{0.8f, 0.25f, 0.6f};
        b->SetStartPosition(start, 1, 1);
        scene.Frames(20);
        // Tracking does not depend on strength: the zero magnet tracks the ball too.
        EXPECT_EQ(m->TrackedBall(), b);
        Vec3 v = b->Body()->Velocity();
        if (c.movesX) {
            EXPECT_LT(v.x, -0.05f);
        } else {
            EXPECT_NEAR(v.x, 0, 1e-4);
        }
        if (c.movesZ) {
            EXPECT_LT(v.z, -0.05f);
        } else {
            EXPECT_NEAR(v.z, 0, 1e-4);
        }
        if (!c.movesX && !c.movesZ) {
            EXPECT_EQ(b->GetTransform().Position(), start) << "a zero magnet has no effect";
        }
    }
}

// Entries and exits are fed in by hand, so the ramp can be sampled at known times without
// depending on how a ball rolls.
TEST_F(HoleTest, MagnetRampFollowsEntriesAndExits) {
    Ball* b = NewBall(game.Find("/Piece/Start")->transform.Position());
    GameObject* crate = game.Copy("Crate", {2, 0.15f, 0});
    game.Frames(2);
    const Vec3 entry = magnet->magnetCoefficient;
    const Vec3 end = magnet->endMagnetCoefficient;
    auto enter = [&](GameObject* o) {
        magnet->OnTriggerEnter(TriggerContact{o, nullptr, nullptr});
    };
    auto leave = [&](GameObject* o) { magnet->OnTriggerExit(TriggerContact{o, nullptr, nullptr}); };
    auto near = [](Vec3 a, Vec3 b) { return Vec3::Distance(a, b) < 1e-3f; };

    enter(&b->Object());
    EXPECT_EQ(magnet->TrackedBall(), b);
    EXPECT_EQ(magnet->CurrentMagnetCoefficient(), entry);
    // The whole ramp takes 0.5 s, so 0.25 s is its midpoint, and the 0.6 s used further down is
    // past its end.
    game.Seconds(0.25f); // half the linear ramp
    EXPECT_TRUE(near(magnet->CurrentMagnetCoefficient(), Vec3::Lerp(entry, end, 0.5f)));

    // Out and back in: the ramp restarts from the entry strength; no pull in between.
    leave(&b->Object());
    EXPECT_EQ(magnet->TrackedBall(), nullptr);
    EXPECT_EQ(magnet->CurrentMagnetCoefficient(), entry);
    game.Seconds(0.25f);
    EXPECT_EQ(magnet->CurrentMagnetCoefficient(), entry);
    enter(&b->Object());
    game.Seconds(0.6f);
    EXPECT_TRUE(near(magnet->CurrentMagnetCoefficient(), end));

    // Something else comes in: the pull stops at once but the ramp runs on.
    leave(&b->Object());
    enter(&b->Object());
    game.Seconds(0.1f);
    // The crate replaces the ball as the last object to enter, but the ramp, 0.1 s in, is not
    // stopped; 0.1 s later the strength must have grown.
    enter(crate);
    EXPECT_EQ(magnet->TrackedBall(), nullptr);
    Vec3 mid = magnet->CurrentMagnetCoefficient();
    game.Seconds(0.1f);
    EXPECT_GT(magnet->CurrentMagnetCoefficient().y, mid.y);
    // The ball leaving is not the tracked one any more: nothing happens.
    leave(&b->Object());
    EXPECT_NE(magnet->CurrentMagnetCoefficient(), entry);
    // The other one leaving kills the ramp and resets the strength.
    leave(crate);
    EXPECT_EQ(magnet->CurrentMagnetCoefficient(), entry);
    game.Seconds(0.2f);
    // Still at the entry value after more time, which shows that the ramp was really ended and not
    // just overwritten once.
    EXPECT_EQ(magnet->CurrentMagnetCoefficient(), entry);

    // A tracked ball that is destroyed counts as none; a magnet destroyed mid-ramp ends it.
    enter(&b->Object());
    game.GetScene().Destroy(&b->Object());
    // Checked before any frame runs: the destroyed ball must stop counting immediately.
    EXPECT_EQ(magnet->TrackedBall(), nullptr);
    game.Frames(2);
    game.GetScene().Destroy(&magnet->Object());
    // Two frames are far less than 0.5 s, so the ramp was still running; it must end with the
    // magnet because it drives the magnet's own strength. The frames after this would expose a
    // leftover update.
    EXPECT_EQ(game.GetEngine().tweens.ActiveCount(), 0u);
    game.Frames(2);
}

} // namespace
} // namespace rv::test
