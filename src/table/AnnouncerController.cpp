/*
 * Turns the hole event into two label copies and uses the shot event to time the roll. A shot
 * zeroes the timer, each update adds the frame time, and the timer's value when the hole is made
 * picks the list for the big label. Both labels go through the same order: copy the template, find
 * its BaseAnnouncer, give it a position with Initialize, then Show. Only the big one is
 * remembered, so that the next can hide it.
 */
#include "table/AnnouncerController.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/TemplatePreview.h"
#include "platform/ui/UiRect.h"
#include "play/Ball.h"
#include "table/BaseAnnouncer.h"
#include "table/Hole.h"

namespace rv {

void AnnouncerController::Load(FieldReader& reader) {
    reader.Read("microAnnouncerTemplates", microAnnouncerTemplates);
    reader.Read("holeHitAnnouncerTemplates", holeHitAnnouncerTemplates);
    reader.Read("holeHitWyxAnnouncerTemplates", holeHitWyxAnnouncerTemplates);
    reader.ReadAtLeast("minTimeForWyxAnnouncer", minTimeForWyxAnnouncer, 0.0f);
    reader.Read("holeHitBigAnnouncerTransform", holeHitBigAnnouncerTransform);
}

void AnnouncerController::OnCreate() {
    Hole::OnHoleHitAnnouncerNeededShow.Subscribe(
        this, &AnnouncerController::Hole_OnHoleHitAnnouncerNeededShow);
    Ball::OnShot.Subscribe(this, &AnnouncerController::Ball_OnShot);
}

void AnnouncerController::OnDestroy() {
    Hole::OnHoleHitAnnouncerNeededShow.Unsubscribe(
        this, &AnnouncerController::Hole_OnHoleHitAnnouncerNeededShow);
    Ball::OnShot.Unsubscribe(this, &AnnouncerController::Ball_OnShot);
}

void AnnouncerController::OnUpdate() {
    time_ += GetEngine().clock.DeltaTime();
}

void AnnouncerController::Ball_OnShot() {
    time_ = 0;
}

void AnnouncerController::Hole_OnHoleHitAnnouncerNeededShow(Vec3 screenPosition) {
    ShowSmallLabel({screenPosition.x, screenPosition.y});
    ShowBigLabel();
}

const TemplateRef& AnnouncerController::HoleHitTemplate() {
    if (holeHitTemplateFound_) {
        return holeHitTemplate_;
    }
    // Set before the search, so a search that finds nothing is not repeated either: the empty
    // reference stays and ShowSmallLabel returns early on it.
    holeHitTemplateFound_ = true;
    for (const TemplateRef& tmpl : microAnnouncerTemplates) {
        TemplatePreview preview(GetScene(), tmpl);
        const BaseAnnouncer* label =
            preview.Root() ? preview.Root()->GetComponent<BaseAnnouncer>() : nullptr;
        if (label && label->GetAnnouncerType() == AnnouncerType::HoleHit) {
            holeHitTemplate_ = tmpl;
            break;
        }
    }
    return holeHitTemplate_;
}

void AnnouncerController::ShowSmallLabel(Vec2 pixels) {
    const TemplateRef& tmpl = HoleHitTemplate();
    if (!tmpl) {
        return;
    }
    GameObject* copy = GetScene().Copy(tmpl, &GetTransform());
    BaseAnnouncer* label = copy ? copy->GetComponent<BaseAnnouncer>() : nullptr;
    if (label == nullptr) {
        return;
    }
    // The hole comes in window pixels; the label is placed in UI units, which the canvas
    // scales, so the point is converted for wherever the template anchors the label.
    const UiRect* rect = copy->GetComponent<UiRect>();
    // Without a UiRect the pixels pass through unchanged; the base Initialize then has no
    // rectangle to place.
    label->Initialize(rect ? rect->AnchoredPositionAt(pixels) : pixels);
    label->Show(false);
}

void AnnouncerController::ShowBigLabel() {
    // Strictly less: with a minimum of 2, a roll of 1.9 s draws from the first list and one of 2.0
    // s from the second.
    const std::vector<TemplateRef>& list =
        time_ < minTimeForWyxAnnouncer ? holeHitAnnouncerTemplates : holeHitWyxAnnouncerTemplates;
    // Relies on an exclusive upper bound: three templates give 0, 1 or 2. The emptiness test
    // stands first in the condition below, so an empty list is not indexed.
    int index = GetEngine().Random().Range(0, int(list.size()));
    if (list.empty() || !list[size_t(index)]) {
        return;
    }
    const TemplateRef& tmpl = list[size_t(index)];
    // Done only after a usable template was drawn, so an empty draw leaves the previous label on
    // the screen.
    if (BaseAnnouncer* last = lastHoleHitBigAnnouncer_.Get()) {
        last->Hide(false);
    }
    GameObject* parent = holeHitBigAnnouncerTransform.Get();
    GameObject* copy = GetScene().Copy(tmpl, parent ? &parent->transform : &GetTransform());
    BaseAnnouncer* label = copy ? copy->GetComponent<BaseAnnouncer>() : nullptr;
    if (label == nullptr) {
        return;
    }
    label->Initialize({0, 0});
    label->Show(false);
    lastHoleHitBigAnnouncer_ = label;
}

} // namespace rv
