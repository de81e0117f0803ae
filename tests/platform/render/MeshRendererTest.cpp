// Mesh renderers: world bounds as the game measures pieces by them, shared materials that
// recolour every user at once, private copies, and the list the renderer draws from.
#include "support/GameScene.h"

#include "platform/core/SceneLoader.h"
#include "platform/render/Camera.h"
#include "platform/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace rv::test {
namespace {

// Null stands both for a path that finds no object and for an object without a renderer.
MeshRenderer* RendererOf(GameScene& game, const std::string& path) {
    GameObject* object = game.Find(path);
    return object ? object->GetComponent<MeshRenderer>() : nullptr;
}

// The axes are compared one by one within 1e-4, since turning and scaling in floats need not land
// on round numbers. Expectations rather than assertions let one call report all the axes that are
// off.
void ExpectVec(Vec3 actual, Vec3 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(MeshRenderer, BoundsAreWorldBoxesOfTheMeshAsPlaced) {
    GameScene game("render/renderers.json");
    ASSERT_TRUE(game.Loaded());
    // A 1 x 2 x 3 box, stretched twice along its x, under a parent turned a quarter right.
    Aabb box = RendererOf(game, "/Turned/Box")->Bounds();
    ExpectVec(box.Center(), {5, 0, 10}, "box centre");
    // Extents are half sizes. The stretch makes the box 2 x 2 x 3, the quarter turn swaps x and z
    // to give 3 x 2 x 2, and half of that is 1.5, 1, 1.
    ExpectVec(box.Extents(), {1.5f, 1, 1}, "box extents");

    Aabb ball = RendererOf(game, "/Ball")->Bounds();
    ExpectVec(ball.Center(), {0, 0.25f, 1}, "ball centre");
    ExpectVec(ball.Extents(), {0.25f, 0.25f, 0.25f}, "ball extents");

    MeshRenderer* post = RendererOf(game, "/Post");
    ExpectVec(post->Bounds().Size(), {1, 2, 1}, "post");
    // Moving the object moves its bounds; resizing takes effect after RefreshMesh.
    post->Object().transform.SetPosition({0, 1, 7});
    post->height = 4;
    post->RefreshMesh();
    // The post grows both ways about its position: at height 4 around y = 1 it spans -1 to 3, so
    // the centre stays where the object was put.
    ExpectVec(post->Bounds().Center(), {0, 1, 7}, "moved post");
    ExpectVec(post->Bounds().Size(), {1, 4, 1}, "taller post");
}

TEST(MeshRenderer, RenderersNamingAMaterialShareItUntilOneTakesItsOwn) {
    GameScene game("render/renderers.json");
    ASSERT_TRUE(game.Loaded());
    auto plane = game.GetScene().GetResources().Find<Material>("plane");
    MeshRenderer* box = RendererOf(game, "/Turned/Box");
    MeshRenderer* ball = RendererOf(game, "/Ball");
    ASSERT_TRUE(plane && box && ball);
    // Both renderers must point at the very material the resources hold. Equal values in separate
    // copies would not do, as the recolouring below relies on one shared object.
    EXPECT_EQ(box->material, plane);
    EXPECT_EQ(ball->material, plane);
    EXPECT_EQ(plane->emission, (Rgba{8 / 255.0f, 46 / 255.0f, 43 / 255.0f, 1}));

    plane->color = {1, 0, 0, 1};
    EXPECT_EQ(box->material->color, (Rgba{1, 0, 0, 1}));

    // The private copy starts from the shared colour as it is now, the red set above. From here on
    // writes must not cross either way: blue on the copy leaves the plane red, and green on the
    // plane leaves the ball blue.
    Material& own = ball->MakeMaterialUnique();
    EXPECT_EQ(own.color, (Rgba{1, 0, 0, 1}));
    own.color = {0, 0, 1, 1};
    EXPECT_EQ(plane->color, (Rgba{1, 0, 0, 1}));
    EXPECT_EQ(box->material, plane);
    plane->color = {0, 1, 0, 1};
    EXPECT_EQ(ball->material->color, (Rgba{0, 0, 1, 1}));
}

TEST(MeshRenderer, TheDrawListHoldsLiveRenderersAndCamerasOnly) {
    GameScene game("render/renderers.json");
    ASSERT_TRUE(game.Loaded());
    RenderWorld& world = game.GetEngine().render;
    // Box, Ball and Post, which the first test reads from this same scene, make up the three. The
    // Circle template adds nothing until it is copied, so four copies bring the list to 3 + 4 = 7.
    EXPECT_EQ(world.MeshRenderers().size(), 3u);
    EXPECT_EQ(world.MainCamera(), nullptr);

    std::vector<GameObject*> circles;
    for (int i = 0; i < 4; ++i) {
        circles.push_back(game.Copy("Circle", {0, 0, float(i)}));
    }
    EXPECT_EQ(world.MeshRenderers().size(), 7u);
    // Copies of one template share one mesh, so they draw as one batch.
    EXPECT_EQ(circles[0]->GetComponent<MeshRenderer>()->GetMesh(),
              circles[3]->GetComponent<MeshRenderer>()->GetMesh());

    // Taken before the object is destroyed, and used afterwards only as an address to look for in
    // the list, never to reach the renderer.
    MeshRenderer* gone = circles[1]->GetComponent<MeshRenderer>();
    game.GetScene().Destroy(circles[1]);
    // A frame runs before the list is read, so the renderer has to be gone by the next frame: 7 -
    // 1 = 6. The camera checks below run no frame and expect the change at once.
    game.Frames(1);
    const auto& list = world.MeshRenderers();
    EXPECT_EQ(list.size(), 6u);
    EXPECT_EQ(std::find(list.begin(), list.end(), gone), list.end());

    GameObject* first = game.GetScene().CreateObject("First");
    GameObject* second = game.GetScene().CreateObject("Second");
    Camera* a = first->AddComponent<Camera>();
    Camera* b = second->AddComponent<Camera>();
    EXPECT_EQ(world.MainCamera(), a);
    // With both cameras active the one added first was the main one. Switching its object off
    // hands the role to the second, and destroying that one leaves none, because the first is
    // still inactive.
    first->SetActive(false);
    EXPECT_EQ(world.MainCamera(), b);
    game.GetScene().Destroy(second);
    EXPECT_EQ(world.MainCamera(), nullptr);
}

// One load has to collect the faults of objects, resources and settings alike rather than stop at
// the first. Each expected text is looked for anywhere in the joined messages, so their order does
// not matter, and the shorter texts pin only the field's path and not the wording.
TEST(MeshRenderer, BadRenderingFieldsAreReportedTogether) {
    TypeRegistry registry;
    RegisterGameTypes(registry);
    Engine engine(registry);
    LoadErrors errors;
    std::string file =
        std::string(ROLVANE_SOURCE_DIR) + "/tests/fixtures/render/bad-renderers.json";
    EXPECT_FALSE(engine.LoadScene(file, errors));
    std::string all;
    for (const LoadError& e : errors.All()) {
        all += e.ToString() + "\n";
    }
    for (const char* expected : {
             "object /Cone: field MeshRenderer.mesh: expected one of box, sphere",
             "object /Ring: field MeshRenderer.innerRadius",
             "object /Unknown: field MeshRenderer.material: no resource named 'felt'",
             "object /Eye: field Camera.fieldOfView",
             "object /Eye: field Camera.far",
             "resources.materials.plane.shininess",
             "settings.lighting.direction",
         }) {
        EXPECT_NE(all.find(expected), std::string::npos) << expected << "\n" << all;
    }
}

} // namespace
} // namespace rv::test
