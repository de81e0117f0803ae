#include "support/GameScene.h"

#include "platform/render/BlobShadow.h"
#include "platform/render/LightingSettings.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace rv::test {
namespace {

class BlobShadows : public ::testing::Test {
protected:
    std::optional<BlobShadow> Of(const char* path) {
        return BlobShadow::Of(*scene.Find(path)->GetComponent<MeshRenderer>(), lighting);
    }
    GameScene scene{"render/shadows.json"};
    const LightingSettings& lighting = scene.GetScene().GetResources().Settings<LightingSettings>();
};

TEST_F(BlobShadows, BallOnTheFeltCastsADiscPushedAwayFromTheLight) {
    std::optional<BlobShadow> s = Of("/Ball");
    ASSERT_TRUE(s);
    EXPECT_NEAR(s->halfExtents.x, 0.25f, 1e-3f);
    EXPECT_NEAR(s->halfExtents.y, 0.25f, 1e-3f);
    EXPECT_NEAR(s->radius, 0.25f, 1e-3f); // round
    // The light travels toward -x and +z: the shadow lies that way of the ball.
    EXPECT_LT(s->center.x, -0.01f);
    EXPECT_GT(s->center.y, 0.01f);
    EXPECT_NEAR(s->alpha, 1, 0.01f); // resting on the felt: full strength
}

TEST_F(BlobShadows, FootprintFollowsTheTurnOfTheMesh) {
    std::optional<BlobShadow> block = Of("/Block"); // long side turned onto z
    ASSERT_TRUE(block);
    EXPECT_NEAR(std::fabs(block->axis.y), 1, 1e-3f);
    EXPECT_NEAR(block->halfExtents.x, 0.6f, 1e-3f);
    EXPECT_NEAR(block->halfExtents.y, 0.15f, 1e-3f);
    EXPECT_LT(block->radius, 0.15f); // a rounded rectangle, not a disc

    std::optional<BlobShadow> stick = Of("/Stick"); // a cylinder laid along z
    ASSERT_TRUE(stick);
    EXPECT_NEAR(stick->halfExtents.x, 1.0f, 1e-3f);
    EXPECT_NEAR(stick->halfExtents.y, 0.1f, 1e-3f);
    EXPECT_LT(stick->radius, 0.1f);
    EXPECT_GT(stick->blur, block->blur); // it floats higher: softer
}

TEST_F(BlobShadows, NoneBelowTheFeltHighAboveItOrForAPlainMaterial) {
    EXPECT_FALSE(Of("/Sunk"));
    EXPECT_FALSE(Of("/High"));
    EXPECT_FALSE(Of("/Felt"));
}

} // namespace
} // namespace rv::test
