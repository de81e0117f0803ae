// Every collider shape comes to rest where its geometry says, on a triangle-mesh floor.

#include "platform/physics/PhysicsKit.h"

#include "platform/physics/PhysicsSettings.h"
#include "platform/physics/PhysicsShape.h"
#include "platform/physics/TablePlate.h"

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

// Counts the shapes it builds.
class CountedPlate : public TablePlate {
public:
    std::unique_ptr<PhysicsShape> BuildShape(Vec3 scale, bool convexOnly) const override {
        ++builds;
        return TablePlate::BuildShape(scale, convexOnly);
    }
    static inline int builds = 0;
};

// Copies of a piece share their plate's triangles, tree and edge map: a plate is built once
// for each outline, holes, thickness and scale, and a later copy of it builds nothing, even
// once every earlier copy is gone.
TEST(ColliderShapesTest, PlatesOfTheSameShapeShareOneBuiltShape) {
    PhysicsScene scene;
    ASSERT_TRUE(scene.Load("physics/shapes.json"));
    Scene& s = scene.engine.GetScene();
    CountedPlate::builds = 0;
    auto plate = [&](Vec3 at, float holeRadius, Vec3 scale) {
        GameObject* object = s.CreateObject("Plate");
        object->transform.SetPosition(at);
        object->transform.SetLocalScale(scale);
        auto* p = object->AddComponent<CountedPlate>();
        p->outline = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        p->holes = {{{0, 0}, holeRadius}};
        return object;
    };
    auto step = [&] {
        scene.engine.Physics().Step(0.005f, s.GetResources().Settings<PhysicsSettings>());
    };
    GameObject* a = plate({100, 0, 0}, 0.3f, {1, 1, 1});
    GameObject* b = plate({110, 0, 0}, 0.3f, {1, 1, 1});
    step();
    EXPECT_EQ(CountedPlate::builds, 1);
    plate({120, 0, 0}, 0.4f, {1, 1, 1});
    plate({130, 0, 0}, 0.3f, {2, 1, 2});
    step();
    EXPECT_EQ(CountedPlate::builds, 3) << "another hole, another scale";
    s.Destroy(a);
    s.Destroy(b);
    step();
    s.ReleaseDestroyed();
    plate({140, 0, 0}, 0.3f, {1, 1, 1});
    step();
    EXPECT_EQ(CountedPlate::builds, 3);
}

} // namespace
} // namespace rv::test
