// Projection of world points to screen pixels, headless: the numbers the game places labels
// and aims by, and the same projection the GL renderer draws with.
#include "support/GameScene.h"

#include "platform/render/Camera.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

struct ProjectionCase {
    const char* what;
    Vec3 cameraPosition;
    Vec3 cameraEuler;
    Vec3 world;
    Vec3 expected; // pixels from the bottom-left, depth along the view
};

void PrintTo(const ProjectionCase& c, std::ostream* os) {
    *os << c.what;
}

class CameraProjection : public ::testing::TestWithParam<ProjectionCase> {};

// A 60 degree vertical view on a 540 x 960 screen: the top edge at 30 degrees up.
constexpr float TAN30 = 0.57735027f;

TEST_P(CameraProjection, WorldToScreenPoint) {
    const ProjectionCase& c = GetParam();
    GameScene game("core/minimal.json");
    game.GetEngine().screen = {540, 960, 1};
    GameObject* object = game.GetScene().CreateObject("Eye");
    object->transform.SetPosition(c.cameraPosition);
    object->transform.SetEulerAngles(c.cameraEuler);
    Camera* camera = object->AddComponent<Camera>();
    camera->fieldOfView = 60;

    Vec3 screen = camera->WorldToScreenPoint(c.world);
    EXPECT_NEAR(screen.x, c.expected.x, 0.05f) << c.what;
    EXPECT_NEAR(screen.y, c.expected.y, 0.05f) << c.what;
    EXPECT_NEAR(screen.z, c.expected.z, 1e-4f) << c.what;

    // The matrices the renderer draws with put the point on the same pixel.
    Mat4 clip = camera->ProjectionMatrix() * camera->ViewMatrix();
    Vec3 p = clip.TransformPoint(c.world);
    float w = clip.At(3, 0) * c.world.x + clip.At(3, 1) * c.world.y + clip.At(3, 2) * c.world.z +
              clip.At(3, 3);
    EXPECT_NEAR(w, screen.z, 1e-4f) << c.what;
    EXPECT_NEAR((p.x / w + 1) * 0.5f * 540, screen.x, 0.05f) << c.what;
    EXPECT_NEAR((p.y / w + 1) * 0.5f * 960, screen.y, 0.05f) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraProjection,
    ::testing::Values(
        ProjectionCase{"straight ahead", {0, 0, 0}, {0, 0, 0}, {0, 0, 5}, {270, 480, 5}},
        ProjectionCase{"top edge", {0, 0, 0}, {0, 0, 0}, {0, 5 * TAN30, 5}, {270, 960, 5}},
        ProjectionCase{
            "right edge", {0, 0, 0}, {0, 0, 0}, {5 * TAN30 * 540 / 960, 0, 5}, {540, 480, 5}},
        ProjectionCase{"left and down",
                       {0, 0, 0},
                       {0, 0, 0},
                       {-1, -1, 4},
                       {270 - 270 / (4 * TAN30 * 540 / 960), 480 - 480 / (4 * TAN30), 4}},
        ProjectionCase{"moved camera", {2, 3, -4}, {0, 0, 0}, {2, 3, 1}, {270, 480, 5}},
        // A camera turned a quarter to the right looks down +x.
        ProjectionCase{"yawed", {0, 0, 0}, {0, 90, 0}, {6, 0, 0}, {270, 480, 6}},
        ProjectionCase{"yawed, point on its right",
                       {0, 0, 0},
                       {0, 90, 0},
                       {6, 0, -6 * TAN30 * 540 / 960},
                       {540, 480, 6}},
        // Pitched straight down, the camera's up is +z: farther down the course is higher.
        ProjectionCase{"looking down", {0, 10, 0}, {90, 0, 0}, {0, 0, 10 * TAN30}, {270, 960, 10}},
        ProjectionCase{"behind", {0, 0, 0}, {0, 0, 0}, {0, 0, -3}, {270, 480, -3}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name) {
            ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
        }
        return name;
    });

TEST(Camera, ProjectionFollowsTheScreenShapeAndFieldOfView) {
    GameScene game("core/minimal.json");
    Camera* camera = game.GetScene().CreateObject("Eye")->AddComponent<Camera>();
    camera->fieldOfView = 90;
    Vec3 point{1, 1, 2}; // half-way to the top edge of a 90 degree view
    game.GetEngine().screen = {1080, 1920, 1};
    EXPECT_NEAR(camera->WorldToScreenPoint(point).y, 960 + 480, 0.05f);
    EXPECT_NEAR(camera->WorldToScreenPoint(point).x, 540 + 540 * 0.5f * 1920 / 1080, 0.05f);
    game.GetEngine().screen = {1000, 1000, 1};
    EXPECT_NEAR(camera->WorldToScreenPoint(point).x, 750, 0.05f);
}

} // namespace
} // namespace rv::test
