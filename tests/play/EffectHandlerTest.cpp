/*
 * Plays the effect objects of the table scene through their EffectHandler and checks the result on
 * the emitters and the ribbon themselves. The fixture loads a fresh scene for each test and looks
 * up a root emitter, a nested emitter and a ribbon. A test then calls the handler, steps the scene
 * by frames or seconds, and reads emission, particle counts and ribbon points. Timed destruction
 * is followed through a handle, because a raw pointer can't tell that its object is gone.
 */
#include "support/GameScene.h"

#include "platform/render/ParticleEmitter.h"
#include "platform/render/TrailRenderer.h"
#include "play/EffectHandler.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

class EffectHandlerTest : public ::testing::Test {
protected:
    ParticleEmitter* Emitter(const char* path) {
        return game.Find(path)->GetComponent<ParticleEmitter>();
    }
    // Drags the effect along, so its ribbon lays points.
    void MoveFrames(int count) {
        // The move comes before the frame, so each frame finds the effect at a new place. Twenty
        // calls carry it 2 units along x.
        for (int i = 0; i < count; ++i) {
            Transform& t = burst->Object().transform;
            t.SetPosition(t.Position() + Vec3{0.1f, 0, 0});
            game.Frames(1);
        }
    }

    // Has to stay the first member: the pointers below are initialised from it in declaration
    // order and point into its scene.
    GameScene game{"table/ball.json"};
    EffectHandler* burst = game.Find("/Effects/Burst")->GetComponent<EffectHandler>();
    ParticleEmitter* root = Emitter("/Effects/Burst");
    ParticleEmitter* nested = Emitter("/Effects/Burst/Nested");
    TrailRenderer* ribbon = game.Find("/Effects/Burst/Ribbon")->GetComponent<TrailRenderer>();
};

TEST_F(EffectHandlerTest, PlayEffectPlaysNestedEmittersAndDestroysOnlyWithATime) {
    struct Case {
        float destroyTime;
        float lastAliveSeconds; // still there at this time
        bool goneAfter;         // and gone a few frames later
    };
    // A destroy time of 0 means the effect stays. The other cases stop 0.05 s short of their time,
    // and the six frames that follow have to carry them past it.
    for (const Case& c : {Case{0, 3.5f, false}, Case{3, 2.95f, true}, Case{0.5f, 0.45f, true}}) {
        SCOPED_TRACE(testing::Message() << "destroy time " << c.destroyTime);
        // Each case needs its own scene, since the effect may be destroyed in the one before.
        GameScene scene("table/ball.json");
        GameObject* object = scene.Find("/Effects/Burst");
        Handle<GameObject> handle = object;
        object->GetComponent<EffectHandler>()->PlayEffect(c.destroyTime);
        EXPECT_TRUE(object->GetComponent<ParticleEmitter>()->IsEmitting());
        EXPECT_TRUE(
            scene.Find("/Effects/Burst/Nested")->GetComponent<ParticleEmitter>()->IsEmitting());
        scene.Seconds(c.lastAliveSeconds);
        // Must stop the test here on failure, because the next check goes through the raw pointer.
        ASSERT_TRUE(handle);
        // Particles are still alive at the end; the effect goes anyway.
        EXPECT_GT(object->GetComponent<ParticleEmitter>()->ParticleCount(), 0u);
        scene.Frames(6);
        EXPECT_EQ(!handle, c.goneAfter);
    }
}

TEST_F(EffectHandlerTest, LoopingSetsOnlyTheListedEmittersOwnLoop) {
    burst->PlayLoopingEffect(true);
    EXPECT_TRUE(root->loop);
    EXPECT_FALSE(nested->loop) << "nested emitters keep their authored setting";
    EXPECT_TRUE(root->IsEmitting());
    EXPECT_TRUE(nested->IsEmitting());
    // Only the root was told to loop, so the nested emitter runs out after its single cycle.
    game.Seconds(1.5f); // past the one-second cycle
    EXPECT_TRUE(root->IsEmitting());
    EXPECT_FALSE(nested->IsEmitting());

    burst->PlayLoopingEffect(false);
    EXPECT_FALSE(root->loop);
}

TEST_F(EffectHandlerTest, ClearWipesParticlesAndRibbonButEmissionGoesOn) {
    burst->PlayLoopingEffect(true);
    MoveFrames(20);
    ASSERT_GT(root->ParticleCount(), 0u);
    ASSERT_GT(nested->ParticleCount(), 0u);
    ASSERT_GT(ribbon->Points().size(), 2u);

    burst->Clear();
    EXPECT_EQ(root->ParticleCount(), 0u);
    EXPECT_EQ(nested->ParticleCount(), 0u);
    EXPECT_TRUE(ribbon->Points().empty());
    EXPECT_TRUE(root->IsEmitting());
    MoveFrames(10);
    EXPECT_GT(root->ParticleCount(), 0u);
    EXPECT_GT(ribbon->Points().size(), 1u);
}

TEST_F(EffectHandlerTest, StopHidesRibbonsAtOnceAndLetsParticlesFade) {
    burst->PlayLoopingEffect(true);
    MoveFrames(20);
    size_t alive = root->ParticleCount();
    ASSERT_GT(alive, 0u);

    burst->StopEffect();
    EXPECT_FALSE(root->IsEmitting());
    EXPECT_FALSE(nested->IsEmitting());
    EXPECT_FALSE(ribbon->Visible());
    EXPECT_FALSE(ribbon->Points().empty()) << "hidden, not cleared";
    game.Frames(1);
    EXPECT_GT(root->ParticleCount(), 0u);
    // With emission stopped no particle can be added, so the count may only fall from the one
    // taken before the stop.
    EXPECT_LE(root->ParticleCount(), alive);
    game.Seconds(4.5f); // past the particles' lifetime
    EXPECT_EQ(root->ParticleCount(), 0u);
}

TEST_F(EffectHandlerTest, EmptyBundleDoesNothingButItsScheduledDestruction) {
    GameObject* object = game.Find("/Effects/Empty");
    Handle<GameObject> handle = object;
    auto* empty = object->GetComponent<EffectHandler>();
    empty->PlayLoopingEffect(true);
    empty->Clear();
    empty->StopEffect();
    empty->PlayEffect(1);
    // 0.9 s and then 0.2 s more bracket the one second asked for.
    game.Seconds(0.9f);
    EXPECT_TRUE(handle);
    game.Seconds(0.2f);
    EXPECT_FALSE(handle);
}

TEST_F(EffectHandlerTest, FillingTheListsTakesTheActiveSubtreeInHierarchyOrder) {
    // Emptied first, so that whatever the lists hold afterwards was put there by the fill.
    burst->particleSystems.clear();
    burst->trailsRenderer.clear();
    burst->FillParticleSystemsAndTrailsRendererDEBUG();
    ASSERT_EQ(burst->particleSystems.size(), 2u);
    EXPECT_EQ(burst->particleSystems[0].Get(), root);
    EXPECT_EQ(burst->particleSystems[1].Get(), nested);
    ASSERT_EQ(burst->TrailsRenderer().size(), 1u);
    EXPECT_EQ(burst->TrailsRenderer()[0].Get(), ribbon);
}

} // namespace
} // namespace rv::test
