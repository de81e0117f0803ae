#pragma once
// The screen-space UI of one engine: the canvases, the layout and drawing pass, hit tests and
// the routing of the frame's pointer, key and text input.
//
// Each frame the engine first hands the frame's input over (HandleInput, before physics and
// the updates): pointer events go through the PointerRouter to the UI's handlers; typed text,
// Backspace and Return go to the input field in focus. Before rendering, Draw lays out every
// active root canvas and fills the draw list, canvases in sort order, and within a canvas
// parents before children in child order (later on top). Inactive objects and disabled
// graphics are neither drawn nor hit.

#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UiPlacement.h"

#include <vector>

namespace rv {

class Canvas;
class GameObject;
class Graphic;
class Input;
class InputField;
struct Screen;
struct UiDrawList;

class UiSystem {
public:
    UiSystem() : router_(*this) {}
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    // The press-to-drag distance in points; times the screen's pixels per point.
    float dragThresholdPoints = 10;

    void Add(Canvas* canvas);
    void Remove(Canvas* canvas);
    const std::vector<Canvas*>& Canvases() const { return canvases_; }

    void HandleInput(const Input& input, const Screen& screen);
    void Draw(UiDrawList& list, double unscaledSeconds);
    // The topmost graphic at a point in pixels (bottom-left) that takes presses: active,
    // enabled, raycastTarget on, and under no opacity group that lets presses through.
    Graphic* Raycast(Vec2 pixels);

    InputField* Focused() const;
    // Moves the focus (nullptr: none) and refreshes both fields.
    void SetFocus(InputField* field);
    const PointerRouter& Router() const { return router_; }

private:
    struct WalkState {
        UiPlacement placement;
        float alpha = 1;
        bool blocksRaycasts = true;
    };
    template <class Visit> void Walk(Visit&& visit);
    template <class Visit>
    void WalkTree(GameObject& object, const WalkState& parent, bool root, Visit& visit);

    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;
    PointerRouter router_;
    Handle<InputField> focused_;
};

} // namespace rv
