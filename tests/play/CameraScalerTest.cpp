// The field of view by screen shape: authored on ordinary phones, widened on narrow ones,
// fixed on tablets.
#include "support/CaseName.h"
#include "support/GameScene.h"

#include "platform/render/Camera.h"
#include "play/CameraScaler.h"

#include <gtest/gtest.h>

namespace rv::test {
namespace {

constexpr float AUTHORED = 50; // camera.json
constexpr float TABLET = 42;

struct ScreenCase {
    int width;
    int height;
    float fieldOfView;
};

void PrintTo(const ScreenCase& c, std::ostream* os) {
    *os << c.width << "x" << c.height;
}

class CameraScalerScreens : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(CameraScalerScreens, WritesTheFieldOfViewEveryFrame) {
    const ScreenCase& c = GetParam();
    GameScene game("play/camera.json");
    Camera* camera = game.Find("/Camera")->GetComponent<Camera>();
    CameraScaler* scaler = game.Find("/Camera")->GetComponent<CameraScaler>();
    EXPECT_FLOAT_EQ(scaler->AuthoredFieldOfView(), AUTHORED);

    game.GetEngine().screen = {c.width, c.height, 1};
    game.Frames(1);
    EXPECT_NEAR(camera->fieldOfView, c.fieldOfView, 1e-3f) << c.width << " x " << c.height;
    // Written again each frame, whatever else set it.
    camera->fieldOfView = 10;
    game.Frames(1);
    EXPECT_NEAR(camera->fieldOfView, c.fieldOfView, 1e-3f) << c.width << " x " << c.height;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CameraScalerScreens,
    ::testing::Values(ScreenCase{1080, 2160, AUTHORED}, // exactly 1 : 2
                      ScreenCase{1125, 2436, AUTHORED * 0.5f / (1125.0f / 2436.0f)}, // ~1.08
                      ScreenCase{1080, 1920, AUTHORED}, ScreenCase{540, 960, AUTHORED},
                      ScreenCase{1536, 2048, TABLET}, ScreenCase{2048, 2732, TABLET},
                      ScreenCase{1024, 1366, TABLET}, // the tablet bound itself
                      ScreenCase{1023, 1366, AUTHORED}, ScreenCase{1920, 1080, TABLET}, // landscape
                      // A minimised window reports no pixels: the view stays as authored.
                      ScreenCase{0, 0, AUTHORED}, ScreenCase{0, 960, AUTHORED}),
    CaseName());

} // namespace
} // namespace rv::test
