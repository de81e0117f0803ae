/*
 * Checks the rotation conventions, then how poses, world versions and active states pass down a
 * tree of objects. The quaternion tests need no engine. The hierarchy tests build small trees in
 * an empty scene, change one link or pose at a time, and compare world values with local ones.
 * They run no frames, so every result must be right as soon as the change is made.
 */
#include "platform/Engine.h"
#include "platform/core/TypeRegistry.h"

#include <gtest/gtest.h>

#include <functional>

namespace rv {
namespace {

// Compares each component on its own, so a failure names the axis that is off. The default
// tolerance suits values of a few units.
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
    // Angles are in degrees and the arguments of Euler are x, y, z, so yaw is the second. Yaw 0
    // looks along +z and 90 along +x.
    const Case cases[] = {{0, {0, 0, 1}}, {90, {1, 0, 0}}, {-90, {-1, 0, 0}}, {180, {0, 0, -1}}};
    for (const Case& c : cases) {
        ExpectNear(Quat::Euler(0, c.yaw, 0) * Vec3{0, 0, 1}, c.forward);
    }
    // A positive pitch looks down.
    EXPECT_LT((Quat::Euler(30, 0, 0) * Vec3{0, 0, 1}).y, 0);
}

TEST(TransformTest, EulerAnglesRoundTrip) {
    // Angles come back between 0 and 360: 350 must return as 350 and not as -10, or the comparison
    // of components below fails.
    const Vec3 cases[] = {{10, 20, 30}, {0, 270, 0}, {45, 0, 0}, {350, 10, 5}, {0, 0, 90}};
    for (Vec3 euler : cases) {
        Vec3 back = Quat::Euler(euler).EulerAngles();
        // Compare as rotations: two angle triples can name one rotation.
        EXPECT_LT(Quat::Angle(Quat::Euler(back), Quat::Euler(euler)), 0.01f)
            << euler.x << " " << euler.y << " " << euler.z;
        ExpectNear(back, euler, 0.01f);
    }
}

// The registry stays empty because these tests create bare objects and no components. It comes
// first, as the engine is built from it, and the scene reference comes last.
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
    // In world space this is 10 + 2 * 1 = 12 along x: the parent's position plus the child's
    // offset, scaled and then turned.
    child->transform.SetLocalPosition({0, 0, 1});

    // Local +z of the parent is world +x, scaled by 2.
    ExpectNear(child->transform.Position(), {12, 0, 0});
    ExpectNear(child->transform.Forward(), {1, 0, 0});
    ExpectNear(child->transform.LossyScale(), {2, 2, 2});

    // Setting a world position must solve for the local one. Relative to the parent the point is
    // (0, 0, -4), which is 4 along its local x, and dividing by the scale of 2 gives 2.
    child->transform.SetPosition({10, 0, -4});
    // Local +x of the parent is world -z.
    ExpectNear(child->transform.LocalPosition(), {2, 0, 0});
    // The two conversions must undo each other under position, turn and scale together.
    ExpectNear(parent->transform.InverseTransformPoint(parent->transform.TransformPoint({1, 2, 3})),
               {1, 2, 3});
}

TEST_F(HierarchyTest, ReparentKeepsWorldPoseOrLocalPose) {
    GameObject* a = scene.CreateObject("A");
    a->transform.SetPosition({0, 0, 5});
    GameObject* b = scene.CreateObject("B");
    b->transform.SetPosition({1, 1, 1});

    // With true the world pose stays and the local one is recomputed: (1, 1, 1) minus (0, 0, 5) is
    // (1, 1, -4).
    b->transform.SetParent(&a->transform, true);
    ExpectNear(b->transform.Position(), {1, 1, 1});
    ExpectNear(b->transform.LocalPosition(), {1, 1, -4});

    // With false the local numbers stay as they are, so they become the world position once there
    // is no parent.
    b->transform.SetParent(nullptr, false);
    ExpectNear(b->transform.Position(), {1, 1, -4});

    // A parent cannot become its own descendant's child.
    b->transform.SetParent(&a->transform);
    // The call is refused without effect: A stays at the root and B stays under it. Accepting it
    // would make a loop that no walk up the parents could leave.
    a->transform.SetParent(&b->transform);
    EXPECT_EQ(a->transform.Parent(), nullptr);
    EXPECT_EQ(scene.Find("/A/B"), b);
}

// Observers (physics, the renderer) skip what kept its world version: it must grow with every
// change that can move a transform in the world, and with nothing else.
TEST_F(HierarchyTest, WorldVersionGrowsWithEveryChangeUpTheHierarchyAndOnlyThen) {
    GameObject* root = scene.CreateObject("Root");
    GameObject* mid = scene.CreateObject("Mid", &root->transform);
    GameObject* leaf = scene.CreateObject("Leaf", &mid->transform);
    GameObject* other = scene.CreateObject("Other");
    const Transform& t = leaf->transform;
    struct Case {
        const char* change;
        std::function<void()> apply;
        bool moves;
    };
    // The cases run in order on one tree and build on each other. After the middle changes parent,
    // the old root is no longer an ancestor of the leaf, so moving it must leave the version
    // alone, while moving the new root must raise it.
    const Case cases[] = {
        {"the root moves",
         [&] {
             root->transform.SetLocalPosition({1, 0, 0});
         },
         true},
        {"the middle turns",
         [&] {
             mid->transform.SetLocalEulerAngles({0, 30, 0});
         },
         true},
        {"the root scales",
         [&] {
             root->transform.SetLocalScale({2, 2, 2});
         },
         true},
        {"the leaf moves",
         [&] {
             leaf->transform.SetLocalPosition({0, 1, 0});
         },
         true},
        {"the middle changes parent", [&] { mid->transform.SetParent(&other->transform); }, true},
        {"the old root moves",
         [&] {
             root->transform.SetLocalPosition({5, 0, 0});
         },
         false},
        {"the new root moves",
         [&] {
             other->transform.SetLocalPosition({0, 0, 3});
         },
         true},
        {"a sibling is added", [&] { scene.CreateObject("Sibling", &mid->transform); }, false},
        {"the leaf is read", [&] { (void)t.Position(); }, false},
    };
    for (const Case& c : cases) {
        const uint64_t before = t.WorldVersion();
        c.apply();
        // Tests both directions: a change that moves the leaf must raise the version, and any
        // other must not.
        EXPECT_EQ(t.WorldVersion() > before, c.moves) << c.change;
        EXPECT_GE(t.WorldVersion(), before) << c.change;
    }
}

TEST_F(HierarchyTest, ActiveInHierarchyFollowsSelfAncestorsParentsAndDestruction) {
    GameObject* root = scene.CreateObject("Root");
    GameObject* mid = scene.CreateObject("Mid", &root->transform);
    GameObject* leaf = scene.CreateObject("Leaf", &mid->transform);
    GameObject* elsewhere = scene.CreateObject("Elsewhere");
    EXPECT_TRUE(leaf->ActiveInHierarchy());

    root->SetActive(false);
    EXPECT_FALSE(mid->ActiveInHierarchy());
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    // Switched off while the root is off too, so that switching the root back on shows whether the
    // leaf kept its own flag.
    leaf->SetActive(false);
    root->SetActive(true);
    EXPECT_TRUE(mid->ActiveInHierarchy());
    EXPECT_FALSE(leaf->ActiveInHierarchy()) << "inactive itself";
    leaf->SetActive(true);
    EXPECT_TRUE(leaf->ActiveInHierarchy());

    // Moving under an inactive parent and back out.
    elsewhere->SetActive(false);
    mid->transform.SetParent(&elsewhere->transform);
    EXPECT_FALSE(leaf->ActiveInHierarchy());
    // The middle's own flag was never touched, so leaving the inactive parent is enough to make
    // the tree active again.
    mid->transform.SetParent(nullptr);
    EXPECT_TRUE(leaf->ActiveInHierarchy());
    // A child made under an inactive parent.
    GameObject* late = scene.CreateObject("Late", &elsewhere->transform);
    EXPECT_FALSE(late->ActiveInHierarchy());

    // Destruction ends it for the whole tree at once.
    mid->transform.SetParent(&root->transform);
    // No frame follows, so the destroyed objects have not been freed yet and can still be asked
    // for their state.
    scene.Destroy(root);
    EXPECT_FALSE(root->ActiveInHierarchy());
    EXPECT_FALSE(leaf->ActiveInHierarchy());
}

} // namespace
} // namespace rv
