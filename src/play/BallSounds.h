#pragma once
// What the player's ball sounds like: the cue's strike, knocks on cushions and obstacles, a
// bumper's kick and the touch of a hazard. Lives on the ball's template beside `Ball`, so
// every table piece sounds the same without authoring sounds on each of its parts.
//
// Scene fields: "strike", "cushionKnock", "obstacleKnock", "bumper", "hazard" (each
// {"sound", "volume"}), "fullStrikeSpeed" and "fullKnockSpeed" (units per second at which a
// strike or a knock is at full volume), "minRepeatSeconds" (one knock per struck body at most
// this often, default 0.05), "cushionTags" and "obstacleTags" (tags of objects that knock as
// a cushion or as an obstacle though they carry neither a cushion component nor a body).

#include "platform/audio/SoundCue.h"
#include "platform/core/Component.h"

#include <string>
#include <vector>

namespace rv {

class Ball;
class Rigidbody;

class BallSounds : public Component {
public:
    SoundCue strike;
    SoundCue cushionKnock;
    SoundCue obstacleKnock;
    SoundCue bumper;
    SoundCue hazard;
    float fullStrikeSpeed = 20;
    float fullKnockSpeed = 8;
    float minRepeatSeconds = 0.05f;
    std::vector<std::string> cushionTags;
    std::vector<std::string> obstacleTags;

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;
    void OnContactBegin(const Contact& contact) override;

private:
    void Ball_OnShot();
    // Which sound a contact makes, or null for what the ball merely rolls on.
    const SoundCue* KnockOf(const Contact& contact) const;
    bool RepeatedTooSoon(const GameObject* struck);
    Rigidbody* BallBody() const;

    struct LastKnock {
        const GameObject* struck;
        double time;
    };
    std::vector<LastKnock> lastKnocks_;
    // The velocity before this frame's physics steps: a contact is reported after the step
    // has already taken the impact out of it.
    Vec3 velocityBefore_{};
};

} // namespace rv
