#pragma once
// Shuttles a body between two authored poses forever, through kinematic moves so that it
// pushes the ball. Legs towards each pose have their own duration, pause and eases.
// Scene fields: the public members below, by name (curves as EaseCurve, points as objects).

#include "platform/core/Component.h"
#include "platform/math/EaseCurve.h"

#include <vector>

namespace rv {

class Sequence;

class MovingObstacle : public Component {
public:
    Handle<Rigidbody> movingTransform;
    // True: start at the from pose and go to the to pose first; false: the other way.
    bool isTo = true;
    Handle<GameObject> toTransform;
    Handle<GameObject> fromTransfrom;
    float toDuration = 1; // seconds
    EaseCurve toAnimationCurve = EaseCurve::Linear();
    float toDelay = 0; // seconds, pause before each leg towards the to pose
    EaseCurve toRotateAnimationCurve = EaseCurve::Linear();
    // Legs towards the from pose use the to duration, curves and pause.
    bool isUseFromAsTo = false;
    float fromDuration = 1; // seconds
    float fromDelay = 0;    // seconds, pause before each leg towards the from pose
    EaseCurve fromAnimationCurve = EaseCurve::Linear();
    EaseCurve fromRotateAnimationCurve = EaseCurve::Linear();

    // Places the body at its start pose and starts the shuttle; runs once, on creation.
    void StartMove();
    // Adds the seconds after which the shuttle repeats itself from its creation on: both legs
    // and both pauses.
    void AddPeriods(std::vector<float>& periods) const;

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct Leg {
        float duration = 0;
        EaseCurve curve;
        EaseCurve rotateCurve;
        float delay = 0;
    };

    void StartLoop();
    void AppendLeg(Sequence& sequence, Vec3 position, Quat rotation, const Leg& leg);

    Leg resultTo_;
    Leg resultFrom_;
    // Pose last requested of the body: tweens start from it, since a kinematic move lands
    // only at the next physics step.
    Vec3 position_{};
    Quat rotation_{};
};

} // namespace rv
