/*
 * Drives a body back and forth between two marker poses with tween sequences. StartMove puts the
 * body at its start pose, settles the timing of both legs and plays one opening leg; when that
 * ends, StartLoop builds the endless round trip. Both build their legs through AppendLeg, whose
 * tweens read and write position_ and rotation_ and pass each value on to the body. Every sequence
 * carries this component's id, by which OnDestroy stops it.
 */
#include "table/MovingObstacle.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/physics/Rigidbody.h"

namespace rv {

void MovingObstacle::Load(FieldReader& reader) {
    reader.Read("movingTransform", movingTransform);
    reader.Read("isTo", isTo);
    reader.Read("toTransform", toTransform);
    reader.Read("fromTransfrom", fromTransfrom);
    reader.Read("toDuration", toDuration);
    reader.Read("toAnimationCurve", toAnimationCurve);
    reader.Read("toDelay", toDelay);
    reader.Read("toRotateAnimationCurve", toRotateAnimationCurve);
    reader.Read("isUseFromAsTo", isUseFromAsTo);
    reader.Read("fromDuration", fromDuration);
    reader.Read("fromDelay", fromDelay);
    reader.Read("fromAnimationCurve", fromAnimationCurve);
    reader.Read("fromRotateAnimationCurve", fromRotateAnimationCurve);
}

void MovingObstacle::OnCreate() {
    StartMove();
}

void MovingObstacle::OnDestroy() {
    // The tween callbacks hold a bare pointer to this component and the sequences have no target,
    // so this kill is what keeps them from running after it is gone.
    GetEngine().tweens.Kill(this);
}

void MovingObstacle::StartMove() {
    Rigidbody* body = movingTransform.Get();
    GameObject* to = toTransform.Get();
    GameObject* from = fromTransfrom.Get();
    // Without the body or either marker the obstacle stays where it was placed and no tween
    // starts.
    if (body == nullptr || to == nullptr || from == nullptr) {
        return;
    }
    GameObject* start = isTo ? from : to;
    // The stored pose is set together with the request to the body, because the first leg starts
    // from the stored one.
    position_ = start->transform.Position();
    rotation_ = Quat::Euler(start->transform.EulerAngles());
    body->MovePosition(position_);
    body->MoveRotation(rotation_);

    // Both legs are settled before any is appended; StartLoop reads the same two later.
    resultTo_ = {toDuration, toAnimationCurve, toRotateAnimationCurve, toDelay};
    resultFrom_ = isUseFromAsTo
                      ? resultTo_
                      : Leg{fromDuration, fromAnimationCurve, fromRotateAnimationCurve, fromDelay};

    GameObject* target = isTo ? to : from;
    // The opening leg stays outside the loop because it has no pause before it, while every leg in
    // the loop has one.
    Sequence& first = GetEngine().tweens.NewSequence();
    AppendLeg(first, target->transform.Position(), Quat::Euler(target->transform.EulerAngles()),
              isTo ? resultTo_ : resultFrom_);
    first.AppendCallback([this] { StartLoop(); }).SetId(this);
}

void MovingObstacle::AddPeriods(std::vector<float>& periods) const {
    // The first leg has no leading pause, and the loop's last leg ends a period after it.
    float to = toDuration + toDelay;
    // Reads the scene fields rather than the settled legs, so it does not depend on StartMove.
    // With 1 + 0.5 seconds towards the to pose and 2 + 0.25 back the period is 3.75; with
    // isUseFromAsTo it is 3.
    periods.push_back(to + (isUseFromAsTo ? to : fromDuration + fromDelay));
}

void MovingObstacle::StartLoop() {
    GameObject* to = toTransform.Get();
    GameObject* from = fromTransfrom.Get();
    if (to == nullptr || from == nullptr) {
        return;
    }
    // The poses are read once here: moving a marker later does not bend the path.
    const Vec3 toPosition = to->transform.Position();
    const Quat toRotation = Quat::Euler(to->transform.EulerAngles());
    const Vec3 fromPosition = from->transform.Position();
    const Quat fromRotation = Quat::Euler(from->transform.EulerAngles());

    Sequence& loop = GetEngine().tweens.NewSequence();
    // The body now rests at the target of the opening leg, so the loop leaves from there and ends
    // there, and a restart makes no jump. With the to leg at 1 second after a 0.5 pause and the
    // from leg at 2 after 0.25, the body reaches the to pose at 1, the from pose at 3.25 and the
    // to pose again at 4.75.
    if (isTo) {
        loop.AppendInterval(resultFrom_.delay);
        AppendLeg(loop, fromPosition, fromRotation, resultFrom_);
        loop.AppendInterval(resultTo_.delay);
        AppendLeg(loop, toPosition, toRotation, resultTo_);
    } else {
        loop.AppendInterval(resultTo_.delay);
        AppendLeg(loop, toPosition, toRotation, resultTo_);
        loop.AppendInterval(resultFrom_.delay);
        AppendLeg(loop, fromPosition, fromRotation, resultFrom_);
    }
    loop.SetLoops(-1, LoopType::Restart).SetId(this);
}

// Adds one move and one turn that run side by side for the same duration, each on its own curve.
// The leg's delay is not applied here: the caller appends the pause where it wants one.
void MovingObstacle::AppendLeg(Sequence& sequence, Vec3 position, Quat rotation, const Leg& leg) {
    TweenManager& tweens = GetEngine().tweens;
    Tween& move = tweens
                      .To([this] { return position_; },
                          [this](Vec3 p) {
                              position_ = p;
                              if (Rigidbody* body = movingTransform.Get()) {
                                  body->MovePosition(p);
                              }
                          },
                          position, leg.duration)
                      .SetEase(leg.curve);
    // Slerp takes the shorter arc, so a leg never turns more than half a revolution.
    Tween& turn = tweens
                      .To([this] { return rotation_; },
                          [this](Quat q) {
                              rotation_ = q;
                              if (Rigidbody* body = movingTransform.Get()) {
                                  body->MoveRotation(q);
                              }
                          },
                          rotation, leg.duration)
                      .SetEase(leg.rotateCurve);
    sequence.Append(move).Join(turn);
}

} // namespace rv
