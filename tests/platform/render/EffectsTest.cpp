// Particle emitters, trail ribbons and the haptics and vibration services.

#include "platform/physics/PhysicsKit.h"

#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"

#include <cstring>

namespace rv::test {
namespace {

// Steps particle emitters, a trail and the feedback services through frames and checks the state
// they expose, without reading any drawn pixels. Tests on the fixture start from a freshly loaded
// effects scene, look objects up by path and let Run turn seconds into whole frames. What an
// emitter or trail does shows after the frames have passed, so the tests alternate a call, some
// frames and a check. The feedback test uses its own scene and reads the requests the services
// recorded.
class EffectsTest : public PhysicsTest {
protected:
    void SetUp() override { Load("effects/effects.json"); }
    // The path has to name an object that carries a ParticleEmitter, as the component is
    // dereferenced at once.
    ParticleEmitter& Emitter(const std::string& path) {
        return *Get(path).GetComponent<ParticleEmitter>();
    }
    // Frames for this much game time.
    void Run(float seconds) { Frames(int(seconds / FRAME_SECONDS + 0.5f)); }
};

TEST_F(EffectsTest, ABurstPlaysWithItsNestedEmittersAndDiesOut) {
    ParticleEmitter& spark = Emitter("/Spark");
    ParticleEmitter& sub = Emitter("/Spark/Sub");
    // A frame before Play shows that loading the scene does not start the burst by itself.
    Frames(1);
    EXPECT_FALSE(spark.IsAlive());
    spark.Play(true);
    Frames(1);
    EXPECT_EQ(spark.ParticleCount(), 10u);
    EXPECT_EQ(sub.ParticleCount(), 5u);
    Frames(1);
    // Emitted from the emitter, moving out along its cone.
    for (const Particle& p : spark.Particles()) {
        EXPECT_GT(p.position.y, 1);
        // A velocity of 2 tilted 45 degrees from straight up still rises at 2 * cos 45, about
        // 1.41; a smaller tilt rises faster, so this is the lower bound.
        EXPECT_GT(p.velocity.y, 2 * std::cos(45 * DEG_TO_RAD) - 1e-4f);
    }
    // Long enough for the sparks to die but not the nested particles, which shows that the two
    // emitters keep separate lifetimes.
    Run(0.6f);
    EXPECT_EQ(spark.ParticleCount(), 0u);
    EXPECT_EQ(sub.ParticleCount(), 5u);
    Run(0.5f);
    EXPECT_FALSE(spark.IsAlive());
    EXPECT_FALSE(sub.IsAlive());
    // Played alone, the nested emitter stays quiet.
    spark.Play(false);
    Frames(1);
    EXPECT_EQ(spark.ParticleCount(), 10u);
    EXPECT_EQ(sub.ParticleCount(), 0u);
}

TEST_F(EffectsTest, ALoopingEmitterKeepsItsRateAndStoppedLetsItsParticlesLiveOut) {
    ParticleEmitter& stream = Emitter("/Stream");
    Run(2);
    // 50 a second living 0.2 s: about ten alive at any time.
    EXPECT_NEAR(float(stream.ParticleCount()), 10, 2);
    EXPECT_TRUE(stream.IsEmitting());
    stream.Stop(true);
    // Half of the 0.2 s life: the youngest particles are still there. The further 0.15 s below
    // brings it to 0.25 s, past the end of the last one.
    Run(0.1f);
    EXPECT_GT(stream.ParticleCount(), 0u);
    EXPECT_TRUE(stream.IsAlive());
    Run(0.15f);
    EXPECT_EQ(stream.ParticleCount(), 0u);
    EXPECT_FALSE(stream.IsAlive());
}

TEST_F(EffectsTest, ClearRemovesTheParticlesButEmissionGoesOn) {
    ParticleEmitter& stream = Emitter("/Stream");
    Run(0.5f);
    ASSERT_GT(stream.ParticleCount(), 0u);
    stream.Clear(true);
    // Read before another frame runs, so the removal has to happen inside Clear itself.
    EXPECT_EQ(stream.ParticleCount(), 0u);
    Run(0.1f);
    EXPECT_GT(stream.ParticleCount(), 0u);
}

TEST_F(EffectsTest, SizeAndColourFollowTheLifeOfEachParticle) {
    ParticleEmitter& stream = Emitter("/Stream");
    Run(1);
    for (const Particle& p : stream.Particles()) {
        // Runs from 0 at birth to 1 at death. Half-way, a particle is 0.1 in size, with red, blue
        // and alpha all at 0.5.
        float life = p.age / p.lifetime;
        EXPECT_NEAR(p.size, 0.2f * (1 - life), 1e-4f);
        EXPECT_NEAR(p.color.r, 1 - life, 1e-4f);
        EXPECT_NEAR(p.color.b, life, 1e-4f);
        EXPECT_NEAR(p.color.a, 1 - life, 1e-4f);
        // Gravity bends them down.
        EXPECT_LT(p.velocity.y, 1 - 10 * p.age + 1e-3f);
    }
}

TEST_F(EffectsTest, TheSameSeedGivesTheSameParticles) {
    Run(1);
    PhysicsScene again;
    ASSERT_TRUE(again.Load("effects/effects.json"));
    // Has to match the frames Run(1) made above, or the two streams would be compared at different
    // ages.
    again.Frames(60);
    const auto& a = Emitter("/Stream").Particles();
    const auto& b = again.Get("/Stream").GetComponent<ParticleEmitter>()->Particles();
    ASSERT_EQ(a.size(), b.size());
    ASSERT_FALSE(a.empty());
    for (size_t i = 0; i < a.size(); ++i) {
        // Exact equality, index by index: the order of the particles has to repeat as well as
        // their places.
        EXPECT_EQ(a[i].position, b[i].position);
    }
}

TEST_F(EffectsTest, ATrailLaysPointsBehindItsObjectThatAgeAway) {
    Transform& mover = Get("/Mover").transform;
    auto& trail = *Get("/Mover").GetComponent<TrailRenderer>();
    for (int i = 1; i <= 20; ++i) {
        // Steps of 0.05 are half the 0.1 spacing checked below, so a point cannot be laid for good
        // on each frame.
        mover.SetPosition({0, 0, 0.05f * float(i)});
        Frames(1);
    }
    const auto& points = trail.Points();
    ASSERT_GE(points.size(), 5u);
    EXPECT_EQ(points.back().position, mover.Position());
    // The last point is left out because it rides on the object and may be nearer than 0.1 to the
    // one before it. The points run from oldest to newest, so age falls and width grows along the
    // list.
    for (size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_GE(Vec3::Distance(points[i].position, points[i - 1].position), 0.1f - 1e-5f);
        EXPECT_GE(points[i - 1].age, points[i].age);
        EXPECT_LE(points[i - 1].width, points[i].width + 1e-6f); // thinning toward the tail
    }
    EXPECT_NEAR(points.back().width, 0.3f, 1e-6f);

    // Cleared: it starts afresh where the object now is.
    trail.Clear();
    EXPECT_TRUE(trail.Points().empty());
    // The jump would show up as a second point if the trail still remembered where it was before
    // Clear.
    mover.SetPosition({3, 0, 0});
    Frames(1);
    ASSERT_EQ(trail.Points().size(), 1u);
    EXPECT_EQ(trail.Points()[0].position, (Vec3{3, 0, 0}));

    // Disabled: hidden, lays nothing, and what was laid ages away.
    trail.enabled = false;
    EXPECT_FALSE(trail.Visible());
    for (int i = 0; i < 40; ++i) {
        // Steps of 0.2 exceed the spacing, so an enabled trail would have reason to lay points
        // here.
        mover.SetPosition({3, 0, 0.2f * float(i)});
        Frames(1);
    }
    EXPECT_TRUE(trail.Points().empty());
}

TEST(FeedbackTest, HapticsAndVibrationAreSilentUntilSwitchedOnAndRecordEachRequest) {
    PhysicsScene scene;
    Engine& engine = scene.engine;
    EXPECT_FALSE(engine.haptics.Enabled());
    EXPECT_FALSE(engine.vibration.Enabled());
    // Asked for while switched off, these are dropped and not kept for later: the lists checked
    // after switching on hold later requests only.
    engine.haptics.LightImpact();
    engine.vibration.Vibrate(4);
    EXPECT_TRUE(engine.haptics.Requests().empty());
    EXPECT_TRUE(engine.vibration.Requests().empty());

    std::vector<int> rumbled;
    engine.vibration.SetOutput([&](int ms) { rumbled.push_back(ms); });
    engine.haptics.SetEnabled(true);
    engine.vibration.SetEnabled(true);
    engine.haptics.LightImpact();
    engine.haptics.Success();
    engine.haptics.HeavyImpact();
    engine.haptics.Selection();
    engine.vibration.Vibrate(4);
    engine.vibration.Vibrate(20);
    EXPECT_EQ(engine.haptics.Requests(),
              (std::vector<HapticPulse>{HapticPulse::Light, HapticPulse::Success,
                                        HapticPulse::Heavy, HapticPulse::Selection}));
    EXPECT_EQ(engine.vibration.Requests(), (std::vector<int>{4, 20}));
    EXPECT_EQ(rumbled, (std::vector<int>{4, 20}));

    engine.vibration.SetEnabled(false);
    engine.vibration.Vibrate(20);
    // Switching off blocks new requests but keeps the record of the two made before.
    EXPECT_EQ(engine.vibration.Requests().size(), 2u);
}

} // namespace
} // namespace rv::test
