// Every collider shape comes to rest where its geometry says, on a triangle-mesh floor.

#include "platform/physics/PhysicsKit.h"

namespace rv::test {
namespace {

TEST(ColliderShapesTest, EachShapeRestsOnTheFloorAtItsOwnHeight) {
    PhysicsScene scene;
    ASSERT_TRUE(scene.Load("physics/shapes.json"));
    scene.Frames(2);
    // Put down at rest on the mesh floor: asleep at once.
    EXPECT_TRUE(scene.Body("/Ball").IsSleeping());
    scene.Frames(240);
    struct Rest {
        const char* path;
        float height; // of the object's origin
    };
    for (Rest rest : {Rest{"/Ball", 0.25f}, Rest{"/Drum", 0.2f}, Rest{"/Block", 0},
                      Rest{"/Wedge", 0.125f}, Rest{"/Big", 0.5f}, Rest{"/Pair", 0.2f}}) {
        Rigidbody& body = scene.Body(rest.path);
        EXPECT_NEAR(body.Position().y, rest.height, 0.01f) << rest.path;
        EXPECT_EQ(body.Velocity(), Vec3{}) << rest.path;
    }
    // The two spheres of the pair rest side by side, level.
    EXPECT_NEAR(scene.Get("/Pair/Left").transform.Position().y,
                scene.Get("/Pair/Right").transform.Position().y, 0.01f);
}

} // namespace
} // namespace rv::test
