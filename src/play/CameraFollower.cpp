/*
 * Runs the camera as a small state machine driven by level and ball events. A new ball or a
 * further stage starts a glide, whose end enters Follow; a shot switches to ShotFollow, which
 * holds the camera until the ball is far enough away and then returns to Follow. The state change
 * picks the step that OnLateUpdate performs on each frame. Two tweens may run, the glide under
 * NEW_LEVEL_MOVE_ID and the distance ease under this, so each can be stopped alone. After the
 * step, the drawn view is shifted separately, without touching the camera's transform.
 */
#include "play/CameraFollower.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/DrawnPose.h"
#include "play/Ball.h"

#include <cmath>

namespace rv {

void CameraFollower::Load(FieldReader& reader) {
    reader.Read("offset", offset);
    reader.Read("maxZOffset", maxZOffset);
    reader.Read("duration", duration);
    reader.Read("zOffsetCurve", zOffsetCurve);
    reader.Read("freezeX", freezeX);
    reader.Read("freezeY", freezeY);
    reader.Read("newLevelDuration", newLevelDuration);
    reader.Read("newLevelCurve", newLevelCurve);
}

void CameraFollower::OnCreate() {
    LevelManager::OnBallCreated.Subscribe(this, &CameraFollower::LevelManager_OnBallCreated);
    LevelManager::OnStageComplete.Subscribe(this, &CameraFollower::LevelManager_OnStageComplete);
    LevelManager::OnLevelStarted.Subscribe(this, &CameraFollower::LevelManager_OnLevelStarted);
    Ball::OnShot.Subscribe(this, &CameraFollower::Ball_OnShot);
    // On a fresh component the state is already None, so this returns early and raises no event.
    SetCurrentCameraState(CameraState::None);
}

void CameraFollower::OnStart() {
    currentOffset_ = offset;
    camera_ = Object().GetComponent<Camera>();
}

void CameraFollower::OnDestroy() {
    TweenManager& tweens = GetEngine().tweens;
    // The callbacks of both tweens capture this, so neither may run on after the component is
    // gone.
    tweens.Kill(this);
    tweens.Kill(NEW_LEVEL_MOVE_ID);
    LevelManager::OnBallCreated.Unsubscribe(this, &CameraFollower::LevelManager_OnBallCreated);
    LevelManager::OnStageComplete.Unsubscribe(this, &CameraFollower::LevelManager_OnStageComplete);
    LevelManager::OnLevelStarted.Unsubscribe(this, &CameraFollower::LevelManager_OnLevelStarted);
    Ball::OnShot.Unsubscribe(this, &CameraFollower::Ball_OnShot);
}

void CameraFollower::LevelManager_OnBallCreated(Ball* ball) {
    // Must come before the state change, which reads the target to work out where the glide ends.
    followTarget_ = ball ? &ball->Object() : nullptr;
    // Does nothing if a glide for a finished stage is still under way; completing that one below
    // leads to Follow just the same, and the follow step then uses the new target.
    SetCurrentCameraState(CameraState::PrepareShot);
    // A new ball is taken up at once: the glide jumps to its end and enters Follow.
    GetEngine().tweens.Complete(NEW_LEVEL_MOVE_ID);
}

void CameraFollower::LevelManager_OnStageComplete(int stageNumber) {
    // A won level's ball below the fall line repeats the last number on every frame; only a
    // stage further on is a new glide.
    if (stageNumber <= lastStageNumber_) {
        return;
    }
    lastStageNumber_ = stageNumber;
    SetCurrentCameraState(CameraState::PrepareShot);
}

void CameraFollower::LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& /*stages*/,
                                                 int /*levelNumber*/) {
    // Numbers start afresh with each level. If the last one had ended on stage 5, stage 2 of the
    // new one would otherwise be ignored.
    lastStageNumber_ = 1;
}

void CameraFollower::Ball_OnShot() {
    SetCurrentCameraState(CameraState::ShotFollow);
}

Vec3 CameraFollower::CameraPosition() const {
    return GetTransform().Position();
}

// The glide, the follow step and the start of the chase all move the camera through here, so a
// frozen axis holds in each of them.
void CameraFollower::SetCameraPosition(Vec3 position) {
    Vec3 present = GetTransform().Position();
    if (freezeX) {
        position.x = present.x;
    }
    if (freezeY) {
        position.y = present.y;
    }
    GetTransform().SetPosition(position);
}

void CameraFollower::SetCurrentCameraState(CameraState state) {
    if (state == cameraState_) {
        return;
    }
    CameraState last = cameraState_;
    cameraState_ = state;
    TweenManager& tweens = GetEngine().tweens;
    switch (state) {
    case CameraState::PrepareShot: {
        // Pauses the per-frame step, which would otherwise overwrite the position the glide sets.
        updateFollow_ = FollowStep::None;
        chaseFromHold_ = false;
        GameObject* target = followTarget_.Get();
        // The end point is fixed when the glide starts; it does not track a ball that moves
        // meanwhile.
        Vec3 to = (target ? target->transform.Position() : CameraPosition()) + offset;
        // Ends any earlier glide, so that two tweens never write the position at once.
        tweens.Kill(NEW_LEVEL_MOVE_ID);
        tweens
            .To([this] { return CameraPosition(); }, [this](Vec3 p) { SetCameraPosition(p); }, to,
                newLevelDuration)
            .SetEase(newLevelCurve)
            .SetId(NEW_LEVEL_MOVE_ID)
            .SetTarget(Life())
            .OnComplete([this] { SetCurrentCameraState(CameraState::Follow); });
        break;
    }
    case CameraState::ShotFollow:
        updateFollow_ = FollowStep::ShotFollow;
        break;
    case CameraState::Follow:
        // Only a chase needs the ease; after a glide the camera already sits at the settled
        // offset.
        if (last == CameraState::ShotFollow) {
            chaseFromHold_ = true;
            // Starts from the distance at which ShotFollowUpdate has just placed the camera, so z
            // does not jump. With maxZOffset -12 and offset.z -8, the camera begins 12 behind and
            // closes to 8.
            currentOffset_ = {offset.x, offset.y, maxZOffset};
            tweens.Kill(this);
            tweens
                .To([this] { return currentOffset_.z; }, [this](float z) { currentOffset_.z = z; },
                    offset.z, duration)
                .SetEase(zOffsetCurve)
                .SetId(this);
        }
        updateFollow_ = FollowStep::Follow;
        break;
    case CameraState::None:
        break;
    }
    // Raised last, when the new state and its step are already in place.
    OnCameraStateChanged.Raise(last, state);
}

void CameraFollower::OnLateUpdate() {
    switch (updateFollow_) {
    case FollowStep::Follow:
        FollowUpdate();
        break;
    case FollowStep::ShotFollow:
        ShotFollowUpdate();
        break;
    case FollowStep::None:
        break;
    }
    // Runs after the step because it measures from the camera position that step has just set.
    UpdateDrawnView();
}

void CameraFollower::UpdateDrawnView() {
    Camera* camera = camera_.Get();
    if (camera == nullptr) {
        return;
    }
    GameObject* target = followTarget_.Get();
    if (updateFollow_ != FollowStep::Follow || target == nullptr) {
        // Clears the shift left by an earlier chase, so a held or gliding camera is drawn where it
        // stands.
        camera->SetDrawnOffset({});
        return;
    }
    const Transform& t = target->transform;
    // The gap between the drawn and the stepped ball: drawn at z 9.8 with the step at 10, the lead
    // is -0.2 and the view shifts back by as much.
    Vec3 lead = DrawnPose::Of(t, target->GetComponentInParent<Rigidbody>()).position - t.Position();
    if (freezeX) {
        lead.x = 0;
    }
    if (freezeY) {
        lead.y = 0;
    }
    if (chaseFromHold_) {
        // The chase starts from the hold: a ball drawn a step behind must not pull the view
        // back past it for a frame. Once the drawn view is ahead, it follows freely.
        float ahead = t.Position().z - holdZ_;
        float drawnZ = CameraPosition().z + lead.z;
        // A negative product means the drawn view lies on the far side of the hold from the ball,
        // whichever way the chase runs. With the hold at 0, the ball at 13, the camera at 1 and a
        // lead of -1.5, the view would fall at -0.5; the lead becomes -1 and keeps it at 0.
        if ((drawnZ - holdZ_) * ahead < 0) {
            lead.z = holdZ_ - CameraPosition().z;
        } else {
            chaseFromHold_ = false;
        }
    }
    camera->SetDrawnOffset(lead);
}

void CameraFollower::FollowUpdate() {
    if (GameObject* target = followTarget_.Get()) {
        SetCameraPosition(target->transform.Position() + currentOffset_);
    }
}

void CameraFollower::ShotFollowUpdate() {
    GameObject* target = followTarget_.Get();
    if (target == nullptr) {
        return;
    }
    Vec3 camera = CameraPosition();
    Vec3 ball = target->transform.Position();
    // Only the distance along z counts, in either direction.
    if (std::fabs(camera.z - ball.z) > std::fabs(maxZOffset)) {
        // Saved before the camera moves, since UpdateDrawnView needs the place where it stood
        // still.
        holdZ_ = camera.z;
        SetCameraPosition({camera.x, camera.y, ball.z + maxZOffset});
        // The state is still ShotFollow here, which is what makes the Follow branch start the
        // distance ease.
        SetCurrentCameraState(CameraState::Follow);
    }
}

} // namespace rv
