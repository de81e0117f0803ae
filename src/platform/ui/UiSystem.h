#pragma once
// The screen-space UI of one engine: the canvases, the layout and drawing pass, hit tests and
// the routing of the frame's pointer, key and text input, and the button a game controller
// presses.
//
// Each frame the engine first hands the frame's input over (HandleInput, before physics and
// the updates): pointer events go through the PointerRouter to the UI's handlers; typed text,
// Backspace and Return go to the input field in focus. Before rendering, Draw lays out every
// active root canvas and fills the draw list, canvases in sort order, and within a canvas
// parents before children in child order (later on top). Inactive objects and disabled
// graphics are neither drawn nor hit.
//
// A controller presses the focused button: the last one focused that can still be pressed
// (shown, interactable, and what a click at its middle reaches), else the first pressable
// button of the topmost canvas that has one. Its d-pad moves the focus to the nearest
// pressable button that way; a, b, x and y press it as a click at its middle would (pointer
// events for the next frame, so a recording replays it). While the controller is in control
// a frame marks the focused button.

#include "platform/core/Handle.h"
#include "platform/math/Math.h"
#include "platform/ui/DrawKey.h"
#include "platform/ui/PointerRouter.h"
#include "platform/ui/UiPlacement.h"

#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace rv {

class Button;
class Canvas;
class Component;
class GameObject;
class Graphic;
class Input;
class InputField;
class OpacityGroup;
class RowLayout;
class Scene;
struct Screen;
class UiRect;
struct UiDrawList;
class UiPainter;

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

    // Takes `input` by reference: a controller's press of a button is pushed back into it.
    void HandleInput(Input& input, const Screen& screen);
    void Draw(UiDrawList& list, double unscaledSeconds);
    // The topmost graphic at a point in pixels (bottom-left) that takes presses: active,
    // enabled, raycastTarget on, and under no opacity group that lets presses through.
    Graphic* Raycast(Vec2 pixels);

    // The fonts' atlases for the texts of the scene at the screen's scale, made ahead on
    // workers: the texts shown now first, then (`all`) the others under the root canvases
    // (inactive ones too) and those of the scene's templates (at the scale of a canvas of
    // their own, or else of each root canvas). Again after the screen changes size.
    void BuildTextAtlasesAhead(const Scene& scene, const Screen& screen, bool all);

    InputField* Focused() const;
    // Moves the focus (nullptr: none) and refreshes both fields.
    void SetFocus(InputField* field);
    const PointerRouter& Router() const { return router_; }

    // The button a controller presses now; nullptr when there is none to press.
    Button* FocusedButton();
    // Makes `button` the focused one (a screen's first choice, or the d-pad's).
    void FocusButton(Button* button);
    // Focuses the nearest pressable button from the focused one in `direction` (y up).
    void MoveButtonFocus(Vec2 direction);
    // The focus marker's width and gap around the button, in canvas units.
    static constexpr float FOCUS_FRAME_UNITS = 5;
    static constexpr float FOCUS_GAP_UNITS = 4;

private:
    struct WalkState {
        UiPlacement placement;
        float alpha = 1;
        bool blocksRaycasts = true;
        int canvas = 0; // the root canvas's place in drawing order
    };
    struct Pressable {
        Button* button;
        UiPlacement placement;
        int canvas;
    };
    // Every button a click at its middle would press, in drawing order.
    const std::vector<Pressable>& PressableButtons();
    const Pressable* FindFocus(const std::vector<Pressable>& pressable) const;
    void PaintFocus(UiPainter& painter);
    void HandlePadButton(const std::string& name, Input& input);
    template <class Visit> void Walk(Visit&& visit);
    template <class Visit>
    void WalkTree(GameObject& object, const WalkState& parent, bool root, Visit& visit);

    // What a component under a canvas is to the UI, learnt once for each type: a cast for
    // every component every frame would compare type names.
    enum class Part : uint8_t { None, Graphic, Group };
    Part PartOf(const Component& component);

    // An object the last drawing walked, with what of it the drawing read.
    struct DrawnObject {
        const GameObject* object;
        const UiRect* rect;
        const RowLayout* row;
        size_t groupsEnd, graphicsEnd; // its groups and graphics end here in the lists below
    };
    // Whether `list` still shows the UI as the last drawing left it.
    bool DrawnListHolds(const UiDrawList& list, double unscaledSeconds);
    void AddDrawKey(DrawKey& key, const UiDrawList& list, double unscaledSeconds) const;

    std::vector<Canvas*> canvases_;
    std::vector<Canvas*> sorted_;
    PointerRouter router_;
    Handle<InputField> focused_;
    // The buttons focused so far, the latest last; the latest that can be pressed has focus.
    std::vector<Handle<Button>> focusHistory_;
    std::vector<Pressable> pressable_;
    bool padInControl_ = false;

    std::vector<std::pair<const std::type_info*, Part>> parts_;
    std::vector<DrawnObject> drawnObjects_;
    std::vector<const OpacityGroup*> drawnGroups_;
    std::vector<const Graphic*> drawnGraphics_;
    DrawKey drawnKey_, checkKey_;
    uint64_t drawnStructure_ = 0;
    bool drawnHolds_ = false; // drawnKey_ describes the list drawn last
    static constexpr int MAX_CHANGED_CHECKS = 4;
    int changedChecks_ = 0; // checks in a row that found a change
    int checksToSkip_ = 0;
};

} // namespace rv
