/*
 * Links a pocket's result to the listeners of this hole and to the announcer. The pocket's two
 * events are subscribed on creation and raised again as the hole's own. Completion also switches
 * the magnet off and sends the hole's screen position through a static event that all holes share.
 */
#include "table/Hole.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "table/HoleComplete.h"
#include "table/HoleMagnet.h"

namespace rv {

void Hole::Load(FieldReader& reader) {
    reader.Read("holeComplete", holeComplete);
    reader.Read("holeMagnet", holeMagnet);
}

void Hole::OnCreate() {
    // Never undone: the pocket lives and dies with the piece, as the hole does.
    if (HoleComplete* pocket = holeComplete.Get()) {
        pocket->OnComplete.Subscribe(this, &Hole::HoleComplete_OnComplete);
        pocket->OnLose.Subscribe(this, &Hole::HoleComplete_OnLose);
    }
}

void Hole::ItsLastHole() {
    if (HoleComplete* pocket = holeComplete.Get()) {
        pocket->ItsLastHole();
    }
}

void Hole::HoleComplete_OnComplete() {
    OnComplete.Raise();
    if (HoleMagnet* magnet = holeMagnet.Get()) {
        magnet->enabled = false;
    }
    // Spares the camera projection when no one would receive the position.
    if (!OnHoleHitAnnouncerNeededShow.HasListeners()) {
        return;
    }
    Vec3 screenPosition;
    // Without a main camera the labels are left out, but the completion has already been reported
    // above.
    if (ProjectToScreen(GetTransform().Position(), screenPosition)) {
        OnHoleHitAnnouncerNeededShow.Raise(screenPosition);
    }
}

void Hole::HoleComplete_OnLose() {
    OnLose.Raise();
}

bool Hole::ProjectToScreen(Vec3 worldPosition, Vec3& screenPosition) const {
    Camera* camera = GetEngine().render.MainCamera();
    if (camera == nullptr) {
        return false;
    }
    screenPosition = camera->WorldToScreenPoint(worldPosition);
    return true;
}

} // namespace rv
