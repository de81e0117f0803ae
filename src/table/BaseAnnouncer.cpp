#include "table/BaseAnnouncer.h"

#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/ui/UiRect.h"

namespace rv {

void BaseAnnouncer::Load(FieldReader& reader) {
    ReadAnnouncerType(reader, "announcerType", announcerType);
}

void BaseAnnouncer::Initialize(Vec2 anchoredPosition) {
    mainRect_ = Object().GetComponent<UiRect>();
    if (UiRect* rect = mainRect_.Get()) {
        rect->anchoredPosition = anchoredPosition;
    }
}

void BaseAnnouncer::Show(bool /*isImmediately*/) {}

void BaseAnnouncer::Hide(bool /*isImmediately*/) {}

void BaseAnnouncer::OnDestroy() {
    // Every tween of a label carries the label as its id and dies with it.
    GetEngine().tweens.Kill(this);
}

} // namespace rv
