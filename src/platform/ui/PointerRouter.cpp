/*
 * Follows one press at a time and sends its events to handlers chosen when it began. Process feeds
 * Down, Move and Up, which share the press state. Deliver checks its target anew each time, since
 * it may have been disabled or destroyed since the press. Up clears the state for the next press.
 */
#include "platform/ui/PointerRouter.h"

#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/UiSystem.h"

namespace rv {

// H must be the interface the target was found with in FindHandler, as the cast's result is not
// tested. A target inactive by now is skipped, and no ancestor takes its place.
template <class H>
void PointerRouter::Deliver(const rv::Handle<Component>& target,
                            void (H::*method)(const PointerEvent&), const PointerEvent& event) {
    Component* component = target.Get();
    if (component && component->IsActiveAndEnabled()) {
        (dynamic_cast<H*>(component)->*method)(event);
    }
}

void PointerRouter::Process(const InputEvent& event, float dragThresholdPixels) {
    switch (event.kind) {
    case InputKind::PointerDown:
        Down(event.position);
        break;
    case InputKind::PointerMove:
        Move(event.position, dragThresholdPixels);
        break;
    case InputKind::PointerUp:
        Up(event.position, dragThresholdPixels);
        break;
    default:
        break;
    }
}

PointerEvent PointerRouter::MakeEvent(Vec2 position, Vec2 delta) const {
    return {position, delta, pressPosition_, pressHit_.Get()};
}

void PointerRouter::Down(Vec2 position) {
    // Until the release, further downs are ignored and the first press keeps its targets.
    if (pressed_) {
        return;
    }
    Graphic* hit = ui_.Raycast(position);
    GameObject* object = hit ? &hit->Object() : nullptr;
    pressed_ = true;
    dragging_ = false;
    upSent_ = false;
    pressPosition_ = lastPosition_ = position;
    pressHit_ = object;
    Component* down = FindHandler<PointerDownHandler>(object);
    // A handle, not the bare pointer, because Unfocus runs before the delivery.
    rv::Handle<Component> downTarget(down);
    up_ = FindHandler<PointerUpHandler>(object);
    click_ = FindHandler<PointerClickHandler>(object);
    dragBegin_ = FindHandler<DragBeginHandler>(object);
    drag_ = FindHandler<DragHandler>(object);
    dragEnd_ = FindHandler<DragEndHandler>(object);
    clickEligible_ = bool(click_);

    // A press outside the field in focus takes the focus away.
    if (InputField* focused = ui_.Focused(); focused && click_.Get() != focused) {
        focused->Unfocus();
    }
    Deliver(downTarget, &PointerDownHandler::OnPointerDown, MakeEvent(position, {}));
}

void PointerRouter::Move(Vec2 position, float dragThresholdPixels) {
    if (!pressed_) {
        return;
    }
    Vec2 delta = position - lastPosition_;
    lastPosition_ = position;
    if (dragging_) {
        Deliver(drag_, &DragHandler::OnDrag, MakeEvent(position, delta));
        return;
    }
    bool anyDragTarget = dragBegin_ || drag_ || dragEnd_;
    // With a threshold of 10, moving from 0 to 6 and then to 12 begins the drag on the second
    // move, with a delta of 6, not 12.
    if (!anyDragTarget || Vec2::Distance(position, pressPosition_) < dragThresholdPixels) {
        return;
    }
    dragging_ = true;
    Component* dragOwner = drag_ ? drag_.Get() : dragBegin_ ? dragBegin_.Get() : dragEnd_.Get();
    Component* clickOwner = click_.Get();
    // When click and drag share an object, the press can still end in a click after the drag.
    // Otherwise upSent_ keeps Up from sending a second pointer up.
    if (!clickOwner || &clickOwner->Object() != &dragOwner->Object()) {
        clickEligible_ = false;
        upSent_ = true;
        Deliver(up_, &PointerUpHandler::OnPointerUp, MakeEvent(position, delta));
    }
    Deliver(dragBegin_, &DragBeginHandler::OnDragBegin, MakeEvent(position, delta));
    Deliver(drag_, &DragHandler::OnDrag, MakeEvent(position, delta));
}

void PointerRouter::Up(Vec2 position, float dragThresholdPixels) {
    if (!pressed_) {
        return;
    }
    // A release away from the last seen position moved there first, as a mouse would have.
    if (position != lastPosition_) {
        // This may begin the drag and cancel the click, so it must come before the checks below.
        Move(position, dragThresholdPixels);
    }
    PointerEvent event = MakeEvent(position, {});
    if (!upSent_) {
        Deliver(up_, &PointerUpHandler::OnPointerUp, event);
    }
    if (clickEligible_ && click_) {
        Graphic* hit = ui_.Raycast(position);
        Component* over = FindHandler<PointerClickHandler>(hit ? &hit->Object() : nullptr);
        // Handlers are compared, not graphics: a release over another child of the same click
        // handler still clicks.
        if (over == click_.Get()) {
            Deliver(click_, &PointerClickHandler::OnPointerClick, event);
        }
    }
    if (dragging_) {
        Deliver(dragEnd_, &DragEndHandler::OnDragEnd, event);
    }
    // Cleared last, so Pressed() still answers true while the handlers above run.
    pressed_ = dragging_ = clickEligible_ = upSent_ = false;
    pressHit_.Reset();
    up_.Reset();
    click_.Reset();
    dragBegin_.Reset();
    drag_.Reset();
    dragEnd_.Reset();
}

} // namespace rv
