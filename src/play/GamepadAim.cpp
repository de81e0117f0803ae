/*
 * Feeds pointer events into the input queue so that a controller stick drives the same drag as a
 * mouse. OnUpdate decides the step: a stick pushed out far enough leads to Press, later frames to
 * Pull, and a button or the loss of control to Release. Pointer positions are measured from
 * dragStart_, not added up frame by frame, and a pull starts only when a press at the ball would
 * reach the surface.
 */
#include "play/GamepadAim.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/render/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerRouter.h"
#include "play/Ball.h"
#include "play/BallControll.h"

namespace rv {

namespace {

// Moves smaller than this are not sent: a resting thumb wobbles the stick a little.
constexpr float STILL_PIXELS = 0.5f;

} // namespace

void GamepadAim::Load(FieldReader& reader) {
    reader.Read("surface", surface);
}

void GamepadAim::OnCreate() {
    if (!surface) {
        surface = Object().GetComponent<BallControll>();
    }
    LevelManager::OnBallCreated.Subscribe(this, &GamepadAim::LevelManager_OnBallCreated);
}

void GamepadAim::OnDestroy() {
    LevelManager::OnBallCreated.Unsubscribe(this, &GamepadAim::LevelManager_OnBallCreated);
}

void GamepadAim::LevelManager_OnBallCreated(Ball* ball) {
    ball_ = ball;
}

bool GamepadAim::BallPoint(Vec2& pixels) const {
    Engine& engine = GetEngine();
    Ball* ball = ball_.Get();
    Camera* camera = engine.render.MainCamera();
    BallControll* target = surface.Get();
    if (!ball || !camera || !target) {
        return false;
    }
    Vec3 at = camera->WorldToScreenPoint(ball->GetTransform().Position());
    pixels = {at.x, at.y};
    // A point behind the camera can still give x and y within the screen, so z is tested too.
    if (at.z <= 0 || pixels.x < 0 || pixels.y < 0 || pixels.x > float(engine.screen.width) ||
        pixels.y > float(engine.screen.height)) {
        return false;
    }
    // The drag that follows must reach the surface, as a mouse's would.
    Graphic* hit = engine.ui.Raycast(pixels);
    return PointerRouter::FindHandler<DragHandler>(hit ? &hit->Object() : nullptr) == target;
}

void GamepadAim::OnUpdate() {
    Input& input = GetEngine().input;
    Vec2 stick = input.PadStick();
    // A corner push of (1, 1) becomes about (0.71, 0.71), so a diagonal cannot pull past full
    // strength.
    if (stick.Length() > 1) {
        stick = stick.Normalized();
    }
    if (pulling_) {
        // Tested before `a`, so the cancel wins when both buttons go down in one frame.
        if (!input.PadInControl() || input.GetPadButtonDown("b")) {
            Release(false);
        } else if (input.GetPadButtonDown("a")) {
            Release(true);
        } else {
            Pull(stick);
        }
        return;
    }
    bool out = stick.Length() >= Input::PAD_TAKEOVER;
    if (!out) {
        rearmed_ = true;
        return;
    }
    Vec2 ball;
    // While the ball is out of reach rearmed_ stays true, so a stick held out starts the pull as
    // soon as it can.
    if (rearmed_ && input.PadInControl() && !input.PointerHeld() && BallPoint(ball)) {
        Press(ball, stick);
    }
}

void GamepadAim::Press(Vec2 ball, Vec2 stick) {
    Engine& engine = GetEngine();
    // The drag begins once the pointer is past the threshold, and its start is measured
    // there: the pointer steps just past it along the stick, and the pull runs from that step.
    float threshold = engine.ui.dragThresholdPoints * engine.screen.scale + 1;
    Vec2 way = Vec2{stick.x, stick.y}.Normalized();
    dragStart_ = ball + way * threshold;
    engine.input.Push({InputKind::PointerDown, ball, {}});
    engine.input.Push({InputKind::PointerMove, dragStart_, {}});
    lastPointer_ = dragStart_;
    pulling_ = true;
    rearmed_ = false;
    Pull(stick);
}

void GamepadAim::Pull(Vec2 stick) {
    BallControll* target = surface.Get();
    if (!target) {
        return;
    }
    // With a full pull of 200 pixels, a stick at (0, -0.5) puts the pointer 100 pixels below the
    // start.
    Vec2 to = dragStart_ + stick * target->FullPullPixels();
    // Compared with the last point sent, not the last frame, so slow drift adds up and gets
    // through: two steps of 0.3 make 0.6.
    if (Vec2::Distance(to, lastPointer_) < STILL_PIXELS) {
        return;
    }
    GetEngine().input.Push({InputKind::PointerMove, to, {}});
    lastPointer_ = to;
}

void GamepadAim::Release(bool shoot) {
    // Lifting at the drag's start brings the pull back to zero, so no shot follows.
    Vec2 at = shoot ? lastPointer_ : dragStart_;
    GetEngine().input.Push({InputKind::PointerUp, at, {}});
    pulling_ = false;
}

} // namespace rv
