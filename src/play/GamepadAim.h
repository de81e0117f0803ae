#pragma once
// Aiming with a game controller, through the same pointer the mouse drives: pushing the left
// stick presses the pointer at the ball, and the pointer then sits off the drag's start by the
// stick's deflection, full deflection being a pull of full strength; `a` lets go (the shot),
// `b` takes the pull back to nothing first (no shot). The drag's own rules (dead zone, angle
// limits, strength, the shortest shot) apply as they do to a mouse. A mouse move, click or
// touch hands control back: a pull the pad still holds is then let go at nothing. After a
// release the stick must come back to the middle before it aims again.
//
// Scene fields: "surface" (the BallControll the pointer reaches; the one on this object by
// default).

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace rv {

class Ball;
class BallControll;

class GamepadAim : public Component {
public:
    Handle<BallControll> surface;

    bool Pulling() const { return pulling_; }

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void LevelManager_OnBallCreated(Ball* ball);
    // Where a press at the ball lands in pixels (bottom-left); false when it would not reach
    // the surface (off screen, under a card).
    bool BallPoint(Vec2& pixels) const;
    void Press(Vec2 ball, Vec2 stick);
    void Pull(Vec2 stick);
    void Release(bool shoot);

    Handle<Ball> ball_;
    bool pulling_ = false;
    // The stick must come back to the middle between two pulls.
    bool rearmed_ = true;
    Vec2 dragStart_{};
    Vec2 lastPointer_{};
};

} // namespace rv
