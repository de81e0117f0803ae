#pragma once
// What the pointer routing hands a UI handler, and the handler interfaces. A component takes
// a kind of pointer event by deriving from its interface. Each kind goes to the first
// component, from the topmost element under the press up through its ancestors, whose
// interface takes that kind (see UiSystem.h).

#include "platform/math/Math.h"

namespace rv {

class GameObject;

struct PointerEvent {
    Vec2 position{};      // pixels from the bottom-left corner
    Vec2 delta{};         // movement since the pointer's previous event, pixels
    Vec2 pressPosition{}; // where the pointer went down
    // The topmost element under the press (nullptr once it is gone).
    GameObject* pressed = nullptr;
};

class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEvent& event) = 0;
};

// The pointer came up after a press that this element's handler took.
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEvent& event) = 0;
};

// Pressed and released over the same handler, without a drag in between.
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEvent& event) = 0;
};

// The pointer has moved the drag threshold away from its press; `position` is where it is now.
class DragBeginHandler {
public:
    virtual ~DragBeginHandler() = default;
    virtual void OnDragBegin(const PointerEvent& event) = 0;
};

class DragHandler {
public:
    virtual ~DragHandler() = default;
    virtual void OnDrag(const PointerEvent& event) = 0;
};

class DragEndHandler {
public:
    virtual ~DragEndHandler() = default;
    virtual void OnDragEnd(const PointerEvent& event) = 0;
};

} // namespace rv
