#pragma once
// The camera behind the ball: glides to a freshly placed ball, rides along at a fixed offset,
// holds still after a shot until the ball has run far enough, then takes up the chase and
// eases back to its usual distance. Every change of state is broadcast.
//
// Scene fields: "offset" (camera position relative to the ball when settled), "maxZOffset" (z
// offset at which the chase begins after a shot), "duration", "zOffsetCurve" (the ease back to
// offset.z), "freezeX", "freezeY" (keep that coordinate of the camera), "newLevelDuration",
// "newLevelCurve" (the glide to a newly placed ball).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/math/EaseCurve.h"
#include "platform/math/Math.h"
#include "play/CameraState.h"

#include <vector>

namespace rv {

class Ball;
class Level;
class Camera;

class CameraFollower : public Component {
public:
    static constexpr const char* NEW_LEVEL_MOVE_ID = "new_level_move_id";

    // The state left and the state entered, after every real change.
    static inline Event<CameraState, CameraState> OnCameraStateChanged{"OnCameraStateChanged"};

    Vec3 offset{};
    float maxZOffset = 0;
    float duration = 0;
    EaseCurve zOffsetCurve = EaseCurve::Linear();
    bool freezeX = false;
    bool freezeY = false;
    float newLevelDuration = 0;
    EaseCurve newLevelCurve = EaseCurve::Linear();

    CameraState CurrentCameraState() const { return cameraState_; }
    Vec3 CurrentOffset() const { return currentOffset_; }
    GameObject* FollowTarget() const { return followTarget_.Get(); }

    void LevelManager_OnBallCreated(Ball* ball);
    // A stage number not above the last one handled since the level started is nothing new.
    void LevelManager_OnStageComplete(int stageNumber);
    void LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& stages, int levelNumber);
    void Ball_OnShot();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnLateUpdate() override;
    void OnDestroy() override;

private:
    enum class FollowStep { None, Follow, ShotFollow };

    Vec3 CameraPosition() const;
    // Keeps the present x or y when that axis is frozen.
    void SetCameraPosition(Vec3 position);
    void SetCurrentCameraState(CameraState state);
    void FollowUpdate();
    void ShotFollowUpdate();
    // Moves the drawn view with the drawn pose of the ball, as the follow step would move the
    // camera if it read that pose; the state logic above reads the stepped one.
    void UpdateDrawnView();

    Vec3 currentOffset_{};
    CameraState cameraState_ = CameraState::None;
    FollowStep updateFollow_ = FollowStep::None;
    Handle<GameObject> followTarget_;
    int lastStageNumber_ = 0;
    Handle<Camera> camera_;
    // Where the camera held after the last shot, until the next glide: the drawn chase never
    // starts behind it.
    bool chaseFromHold_ = false;
    float holdZ_ = 0;
};

} // namespace rv
