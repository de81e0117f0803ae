#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(TransformTest, YawTurnsForwardTowardPlusX) {
    struct Case {
        float yaw;
        Vec3 forward;
    };
    const Case cases[] = {{0, {0, 0, 1}}, {90, {1, 0, 0}}, {-90, {-1, 0, 0}}, {180, {0, 0, -1}}};
    for (const Case& c : cases) {
        ExpectNear(Quat::Euler(0, c.yaw, 0) * Vec3{0, 0, 1}, c.forward);
    }
    // A positive pitch looks down.
    EXPECT_LT((Quat::Euler(30, 0, 0) * Vec3{0, 0, 1}).y, 0);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {350, 10, 5}, {0, 0, 90}};
    for (Vec3 euler : cases) {
        Vec3 back = Quat::Euler(euler).EulerAngles();
        // Compare as rotations: two angle triples can name one rotation.
        EXPECT_LT(Quat::Angle(Quat::Euler(back), Quat::Euler(euler)), 0.01f)
            << euler.x << " " << euler.y << " " << euler.z;
        ExpectNear(back, euler, 0.01f);
    }
}

class HierarchyTest : public ::testing::Test {
protected:
    TypeRegistry registry;
    Engine engine{registry};
    Scene& scene = engine.GetScene();
};

TEST_F(HierarchyTest, WorldPoseComposesThroughParents) {
    GameObject* parent = scene.CreateObject("Parent");
    parent->transform.SetLocalPosition({10, 0, 0});
    parent->transform.SetLocalEulerAngles({0, 90, 0});
    parent->transform.SetLocalScale({2, 2, 2});
    GameObject* child = scene.CreateObject("Child", &parent->transform);
    child->transform.SetLocalPosition({0, 0, 1});

    // Local +z of the parent is world +x, scaled by 2.
    ExpectNear(child->transform.Position(), {12, 0, 0});
    ExpectNear(child->transform.Forward(), {1, 0, 0});
    ExpectNear(child->transform.LossyScale(), {2, 2, 2});

    child->transform.SetPosition({10, 0, -4});
    // Local +x of the parent is world -z.
    ExpectNear(child->transform.LocalPosition(), {2, 0, 0});
    ExpectNear(parent->transform.InverseTransformPoint(parent->transform.TransformPoint({1, 2, 3})),
               {1, 2, 3});
}

TEST_F(HierarchyTest, ReparentKeepsWorldPoseOrLocalPose) {
    GameObject* a = scene.CreateObject("A");
    a->transform.SetPosition({0, 0, 5});
    GameObject* b = scene.CreateObject("B");
    b->transform.SetPosition({1, 1, 1});

    b->transform.SetParent(&a->transform, true);
    ExpectNear(b->transform.Position(), {1, 1, 1});
    ExpectNear(b->transform.LocalPosition(), {1, 1, -4});

    b->transform.SetParent(nullptr, false);
    ExpectNear(b->transform.Position(), {1, 1, -4});

    // A parent cannot become its own descendant's child.
    b->transform.SetParent(&a->transform);
    a->transform.SetParent(&b->transform);
    EXPECT_EQ(a->transform.Parent(), nullptr);
    EXPECT_EQ(scene.Find("/A/B"), b);
}

} // namespace
} // namespace rv
