#include "play/BallControll.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"

#include <cmath>

namespace rv {

void BallControll::Load(FieldReader& reader) {
    reader.Read("maxDeltaPosition", maxDeltaPosition);
    reader.Read("minDeltaPositionForShot", minDeltaPositionForShot);
    reader.Read("minAngle", minAngle);
    reader.Read("maxAngle", maxAngle);
    reader.Read("minDistance", minDistance);
    reader.Read("sensor", sensor);
}

void BallControll::OnStart() {
    Measure();
}

void BallControll::Measure() {
    // One scale for both axes, from the height: a drag of a given direction and length aims
    // the same in every window shape, and a resized window is measured afresh.
    float unit = UnitPixels();
    resolution_ = {unit, unit};
}

float BallControll::UnitPixels() const {
    return sensor.y * float(GetEngine().screen.height);
}

float BallControll::FullPullPixels() const {
    return maxDeltaPosition * UnitPixels();
}

Vec2 BallControll::Normalise(Vec2 pixels) const {
    // A zero resolution (a zero sensor) measures nothing rather than dividing by zero.
    return {resolution_.x != 0 ? pixels.x / resolution_.x : 0,
            resolution_.y != 0 ? pixels.y / resolution_.y : 0};
}

BallControll::Aiming BallControll::Compute(Vec2 pixels) const {
    Vec2 p = Normalise(pixels);
    // The pull points from the finger back toward where the drag began.
    Vec2 d = beginPosition_ - p;
    float theta = std::atan2(d.y, d.x);
    // The compass bearing of the pull: 0 for a pull straight down the screen.
    float angle = theta * -RAD_TO_DEG + 90;
    if (angle > 180) {
        angle -= 360;
    }
    Aiming out;
    out.angle = Clamp(angle, minAngle, maxAngle);
    float length = (p - beginPosition_).Length();
    out.forceCoefficient = maxDeltaPosition != 0 ? Clamp01(length / maxDeltaPosition) : 0;
    out.isShotAvailable = length >= minDeltaPositionForShot;
    return out;
}

void BallControll::OnDragBegin(const PointerEvent& event) {
    Measure();
    beginPosition_ = Normalise(event.position);
}

void BallControll::OnDrag(const PointerEvent& event) {
    Vec2 p = Normalise(event.position);
    // Both axes must leave their dead zone.
    if (std::fabs(p.x - beginPosition_.x) < minDistance.x ||
        std::fabs(p.y - beginPosition_.y) < minDistance.y) {
        return;
    }
    Aiming a = Compute(event.position);
    OnAimingUpdate.Raise(a.angle, a.forceCoefficient, a.isShotAvailable);
}

void BallControll::OnDragEnd(const PointerEvent& event) {
    Aiming a = Compute(event.position);
    OnAimingEnded.Raise(a.angle, a.forceCoefficient, a.isShotAvailable);
}

} // namespace rv
