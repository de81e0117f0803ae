// The slingshot mapping from drag positions to an aim angle, a strength and the shot gate, and
// which drag steps are broadcast.
#include "support/CaseName.h"
#include "support/GameScene.h"

#include "play/BallControll.h"

#include <gtest/gtest.h>

#include <vector>

namespace rv::test {
namespace {

struct AimingLog {
    struct Entry {
        float angle;
        float force;
        bool shot;
    };
    std::vector<Entry> updates;
    std::vector<Entry> ends;

    AimingLog() {
        BallControll::OnAimingUpdate.Subscribe(this, &AimingLog::Update);
        BallControll::OnAimingEnded.Subscribe(this, &AimingLog::End);
    }
    ~AimingLog() {
        BallControll::OnAimingUpdate.Unsubscribe(this, &AimingLog::Update);
        BallControll::OnAimingEnded.Unsubscribe(this, &AimingLog::End);
    }
    void Update(float a, float f, bool s) { updates.push_back({a, f, s}); }
    void End(float a, float f, bool s) { ends.push_back({a, f, s}); }
};

// On the default 540 x 960 screen, with sensor (1, 1): one unit is the height, on both axes.
constexpr float W = 960;
constexpr float H = 960;
constexpr Vec2 BEGIN{270, 480};

class DragSurface : public ::testing::Test {
protected:
    DragSurface() : game("core/minimal.json") {
        control = game.GetScene().CreateObject("Surface")->AddComponent<BallControll>();
        control->maxDeltaPosition = 0.2f;
        control->minDeltaPositionForShot = 0.05f;
        control->minAngle = -80;
        control->maxAngle = 80;
        control->minDistance = {0.01f, 0.01f};
        game.Frames(1);
    }
    void Drag(std::initializer_list<Vec2> offsets) {
        control->OnDragBegin({BEGIN, {}, BEGIN, nullptr});
        Vec2 last = BEGIN;
        for (Vec2 o : offsets) {
            last = BEGIN + o;
            control->OnDrag({last, {}, BEGIN, nullptr});
        }
        control->OnDragEnd({last, {}, BEGIN, nullptr});
    }

    GameScene game;
    BallControll* control = nullptr;
    AimingLog log;
};

struct MappingCase {
    const char* what;
    Vec2 normalisedOffset; // finger position minus begin, in units
    float angle;
    float force;
    bool shot;
};

void PrintTo(const MappingCase& c, std::ostream* os) {
    *os << c.what;
}

class DragMapping : public DragSurface, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(DragMapping, ReleaseGivesAngleStrengthAndGate) {
    const MappingCase& c = GetParam();
    control->minAngle = -180;
    control->maxAngle = 180;
    Drag({{c.normalisedOffset.x * W, c.normalisedOffset.y * H}});
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_NEAR(log.ends[0].angle, c.angle, 1e-3f) << c.what;
    EXPECT_NEAR(log.ends[0].force, c.force, 1e-5f) << c.what;
    EXPECT_EQ(log.ends[0].shot, c.shot) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DragMapping,
    ::testing::Values(
        // The finger moves opposite to the pull: down the screen pulls straight ahead.
        MappingCase{"pull down the screen", {0, -0.1f}, 0, 0.5f, true},
        MappingCase{"pull to the left", {-0.1f, 0}, 90, 0.5f, true},
        MappingCase{"pull to the right", {0.1f, 0}, -90, 0.5f, true},
        MappingCase{"pull up the screen", {0, 0.1f}, 180, 0.5f, true},
        MappingCase{"down and to the left", {-0.1f, -0.1f}, 45, 0.70710677f, true},
        MappingCase{"twice full length", {0, -0.4f}, 0, 1, true},
        MappingCase{"exactly the minimum", {0, -0.05f}, 0, 0.25f, true},
        MappingCase{"just short of it", {0, -0.0499f}, 0, 0.2495f, false}),
    CaseName());

TEST_F(DragSurface, AnglesAreClampedOnUpdatesAndRelease) {
    Drag({{0.1f * W, -0.1f * H}, {0.1f * W, 0.1f * H}});
    ASSERT_EQ(log.updates.size(), 2u);
    EXPECT_FLOAT_EQ(log.updates[0].angle, -45);
    EXPECT_FLOAT_EQ(log.updates[1].angle, -80); // -135 before clamping
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_FLOAT_EQ(log.ends[0].angle, -80);
}

TEST_F(DragSurface, DeadZoneHoldsBackStepsButNeverTheRelease) {
    // Sideways only: y never leaves its dead zone.
    Drag({{0.05f * W, 0}, {0.1f * W, 0}});
    EXPECT_TRUE(log.updates.empty());
    ASSERT_EQ(log.ends.size(), 1u);
    EXPECT_FLOAT_EQ(log.ends[0].angle, -80); // -90, clamped

    // Out on one axis only is still inside; out on both is an update.
    Drag({{0.005f * W, -0.1f * H}, {0.02f * W, -0.1f * H}});
    EXPECT_EQ(log.updates.size(), 1u);

    // Back to the start before release: no strength, no shot.
    Drag({{0.1f * W, -0.1f * H}, {0, 0}});
    ASSERT_EQ(log.ends.size(), 3u);
    EXPECT_FLOAT_EQ(log.ends[2].force, 0);
    EXPECT_FALSE(log.ends[2].shot);
}

TEST_F(DragSurface, OneScaleFromTheHeightAimsAlikeInEveryWindowShape) {
    GameObject* other = game.GetScene().CreateObject("Other");
    BallControll* c = other->AddComponent<BallControll>();
    c->sensor = {1, 0.5625f}; // 540 points in the 540 x 960 window, on both axes
    c->maxDeltaPosition = 0.2f;
    game.Frames(1);
    EXPECT_FLOAT_EQ(c->Resolution().x, 540);
    EXPECT_FLOAT_EQ(c->Resolution().y, 540);
    struct Shape {
        int width, height;
        float unit;
    };
    // Portrait, landscape, then the portrait window made fullscreen on a tall display.
    for (Shape s : {Shape{540, 960, 540}, Shape{1280, 720, 405}, Shape{1080, 1920, 1080}}) {
        game.GetEngine().screen = {s.width, s.height, 1};
        size_t before = log.ends.size();
        // 54 points down and to the left of the start, whatever the shape.
        c->OnDragBegin({BEGIN, {}, BEGIN, nullptr});
        c->OnDragEnd({BEGIN + Vec2{-54, -54}, {}, BEGIN, nullptr});
        ASSERT_EQ(log.ends.size(), before + 1);
        EXPECT_FLOAT_EQ(c->Resolution().x, s.unit) << s.width << "x" << s.height;
        EXPECT_FLOAT_EQ(c->Resolution().y, s.unit);
        EXPECT_NEAR(log.ends.back().angle, 45, 1e-3f) << s.width << "x" << s.height;
        EXPECT_NEAR(log.ends.back().force, std::hypot(54.0f, 54.0f) / s.unit / 0.2f, 1e-4f);
    }
}

} // namespace
} // namespace rv::test
