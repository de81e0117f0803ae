#pragma once
// The base of the praise labels: a UI element that is placed, shown and hidden by the
// announcer controller, and animates and destroys itself.
//
// Scene fields: "announcerType".

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "table/AnnouncerType.h"

namespace rv {

class UiRect;

class BaseAnnouncer : public Component {
public:
    AnnouncerType announcerType = AnnouncerType::HoleHit;

    AnnouncerType GetAnnouncerType() const { return announcerType; }
    UiRect* MainRect() const { return mainRect_.Get(); }

    // Finds the element's own rectangle and puts its pivot at this anchored position (units).
    virtual void Initialize(Vec2 anchoredPosition);
    virtual void Show(bool isImmediately);
    virtual void Hide(bool isImmediately);

    void Load(FieldReader& reader) override;
    void OnDestroy() override;

protected:
    Handle<UiRect> mainRect_;
};

} // namespace rv
