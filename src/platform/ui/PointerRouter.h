#pragma once
// Turns the pointer's raw down, move and up into UI events, as UI event systems do. At the
// press, the topmost graphic under the pointer is found, and for each kind of event the first
// component from it up through its ancestors that takes that kind; those stay the targets of
// the whole press, even if the element under the press goes away. The drag begins once the
// pointer has moved the threshold away from the press (if anything takes drags), with a drag
// step on the same move; a drag that begins on another element than the click's cancels the
// click and releases the press at once. On release: pointer up, then the click when the
// release is over the same click handler, then the drag end.

#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/input/InputEvent.h"
#include "platform/input/PointerEvent.h"

namespace rv {

class UiSystem;

class PointerRouter {
public:
    explicit PointerRouter(UiSystem& ui) : ui_(ui) {}

    void Process(const InputEvent& event, float dragThresholdPixels);
    bool Pressed() const { return pressed_; }
    bool Dragging() const { return dragging_; }

    // The first active, enabled component at or above `from` that takes events of interface
    // H; nullptr when none.
    template <class H> static Component* FindHandler(GameObject* from) {
        for (Transform* t = from ? &from->transform : nullptr; t; t = t->Parent()) {
            for (const auto& component : t->Object().Components()) {
                if (dynamic_cast<H*>(component.get()) && component->IsActiveAndEnabled()) {
                    return component.get();
                }
            }
        }
        return nullptr;
    }

private:
    void Down(Vec2 position);
    void Move(Vec2 position, float dragThresholdPixels);
    void Up(Vec2 position, float dragThresholdPixels);
    PointerEvent MakeEvent(Vec2 position, Vec2 delta) const;
    template <class H>
    static void Deliver(const rv::Handle<Component>& target, void (H::*method)(const PointerEvent&),
                        const PointerEvent& event);

    UiSystem& ui_;
    bool pressed_ = false;
    bool dragging_ = false;
    bool clickEligible_ = false;
    bool upSent_ = false;
    Vec2 pressPosition_{};
    Vec2 lastPosition_{};
    rv::Handle<GameObject> pressHit_;
    rv::Handle<Component> up_, click_, dragBegin_, drag_, dragEnd_;
};

} // namespace rv
