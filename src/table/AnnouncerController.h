#pragma once
// Pops the praise labels when a hole is made: a small one where the hole is seen on the
// screen, and a big one at a fixed place, drawn from one of two lists by how long the ball
// rolled since the shot. At most one big label is fully visible: a new one makes the last
// fade out.
//
// Scene fields: "microAnnouncerTemplates" (small labels; the first of type HoleHit is used),
// "holeHitAnnouncerTemplates" (big labels after a short roll), "holeHitWyxAnnouncerTemplates"
// (big labels after a long roll), "minTimeForWyxAnnouncer" (seconds of roll from which the
// second list is used), "holeHitBigAnnouncerTransform" (the UI element the big labels sit in).
// The small labels are made under the controller's own element.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"
#include "platform/math/Math.h"

#include <vector>

namespace rv {

class BaseAnnouncer;

class AnnouncerController : public Component {
public:
    std::vector<TemplateRef> microAnnouncerTemplates;
    std::vector<TemplateRef> holeHitAnnouncerTemplates;
    std::vector<TemplateRef> holeHitWyxAnnouncerTemplates;
    float minTimeForWyxAnnouncer = 0;
    Handle<GameObject> holeHitBigAnnouncerTransform;

    // Seconds since the last shot (since creation before the first).
    float Time() const { return time_; }
    BaseAnnouncer* LastHoleHitBigAnnouncer() const { return lastHoleHitBigAnnouncer_.Get(); }

    // screenPosition: pixels from the bottom-left corner of the screen; z is not used.
    void Hole_OnHoleHitAnnouncerNeededShow(Vec3 screenPosition);
    void Ball_OnShot();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void ShowSmallLabel(Vec2 pixels);
    void ShowBigLabel();
    // The first micro template whose label is of type HoleHit; looked up once.
    const TemplateRef& HoleHitTemplate();

    float time_ = 0;
    Handle<BaseAnnouncer> lastHoleHitBigAnnouncer_;
    TemplateRef holeHitTemplate_;
    bool holeHitTemplateFound_ = false;
};

} // namespace rv
