#pragma once
// The slingshot pull: turns a drag on the full-screen input surface into an aim angle, a
// strength and whether the drag is long enough to shoot, and broadcasts them on every drag
// step and once more on release. It knows nothing of the ball or the cue; the cue decides.
//
// Scene fields: "maxDeltaPosition" (drag length of full strength), "minDeltaPositionForShot"
// (shortest drag that shoots), "minAngle", "maxAngle" (degrees), "minDistance" (per-axis dead
// zone of drag steps), "sensor" (default (1, 1); one unit is sensor.y times the screen's
// height on both axes, measured when a drag begins; sensor.x is kept for the scene's sake).
// Lengths are in those normalised units.

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/input/PointerEvent.h"
#include "platform/math/Math.h"

namespace rv {

class BallControll : public Component,
                     public DragBeginHandler,
                     public DragHandler,
                     public DragEndHandler {
public:
    // angle in degrees (0 straight down the course, positive toward +x), forceCoefficient
    // 0..1, isShotAvailable.
    static inline Event<float, float, bool> OnAimingUpdate{"OnAimingUpdate"};
    static inline Event<float, float, bool> OnAimingEnded{"OnAimingEnded"};

    struct Aiming {
        float angle = 0;
        float forceCoefficient = 0;
        bool isShotAvailable = false;
    };

    float maxDeltaPosition = 0;
    float minDeltaPositionForShot = 0;
    float minAngle = -180;
    float maxAngle = 180;
    Vec2 minDistance{};
    Vec2 sensor{1, 1};

    // The three values for a pointer at `pixels` (from the bottom-left) against the begin.
    Aiming Compute(Vec2 pixels) const;
    Vec2 Normalise(Vec2 pixels) const;
    Vec2 BeginPosition() const { return beginPosition_; }
    // The length in pixels of a pull of full strength in the window as it is now.
    float FullPullPixels() const;
    Vec2 Resolution() const { return resolution_; }

    void Load(FieldReader& reader) override;
    void OnStart() override;
    void OnDragBegin(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;
    void OnDragEnd(const PointerEvent& event) override;

private:
    void Measure();
    float UnitPixels() const;

    Vec2 beginPosition_{};
    Vec2 resolution_{};
};

} // namespace rv
