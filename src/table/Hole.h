#pragma once
// The face of one hole towards its table piece: relays the pocket's verdict, stops the pull
// once the hole is made and asks for the praise labels where the ball went down.
//
// Scene fields: "holeComplete" (the pocket's HoleComplete), "holeMagnet" (its HoleMagnet).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"

namespace rv {

class HoleComplete;
class HoleMagnet;

class Hole : public Component {
public:
    // Any hole made: the hole's position in screen pixels from the bottom-left corner, z the
    // distance in front of the main camera.
    static inline Event<Vec3> OnHoleHitAnnouncerNeededShow{"OnHoleHitAnnouncerNeededShow"};

    // This hole was made by the player's ball.
    Event<> OnComplete{"OnComplete"};
    // This hole was spoiled by a dangerous ball.
    Event<> OnLose{"OnLose"};

    Handle<HoleComplete> holeComplete;
    Handle<HoleMagnet> holeMagnet;

    // The pocket plays the last-hole effect when the ball drops.
    void ItsLastHole();

    void Load(FieldReader& reader) override;
    void OnCreate() override;

private:
    void HoleComplete_OnComplete();
    void HoleComplete_OnLose();
    // The hole's world position through the main camera; false without a camera.
    bool ProjectToScreen(Vec3 worldPosition, Vec3& screenPosition) const;
};

} // namespace rv
