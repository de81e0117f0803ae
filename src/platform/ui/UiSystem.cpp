/*
 * Walks the trees under the root canvases to draw them, to hit-test a point and to find the
 * buttons a controller can press. All three go through Walk, so what is painted last is also what
 * a press reaches first. HandleInput routes the frame's events and notes whether the controller is
 * in control, which Draw later reads for the focus frame. Draw keeps a key of what the last
 * drawing read and leaves the list alone while that key still matches. Walk sorts into the shared
 * sorted_, so a visitor must not start another Walk.
 */
#include "platform/ui/UiSystem.h"

#include "platform/core/FieldReader.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace rv {

// The order of adding decides which of two canvases with the same sortOrder is drawn first, since
// the sort in Walk is stable.
void UiSystem::Add(Canvas* canvas) {
    canvases_.push_back(canvas);
}

// sorted_ may still hold the pointer afterwards, but Walk refills it before reading it. A visitor
// must not remove a canvas, because the walk would go on with the old copy.
void UiSystem::Remove(Canvas* canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

// The answer decides which static_cast the callers make, so it must come from the component's
// dynamic type. The list is searched in a line, and the casts run just for a type that is not in
// it yet.
UiSystem::Part UiSystem::PartOf(const Component& component) {
    const std::type_info* type = &typeid(component);
    for (const auto& [known, part] : parts_) {
        if (known == type) {
            return part;
        }
    }
    Part part = dynamic_cast<const Graphic*>(&component)        ? Part::Graphic
                : dynamic_cast<const OpacityGroup*>(&component) ? Part::Group
                                                                : Part::None;
    parts_.emplace_back(type, part);
    return part;
}

template <class Visit>
void UiSystem::WalkTree(GameObject& object, const WalkState& parent, bool root, Visit& visit) {
    // Returning here drops the whole subtree, so children need no check of their ancestors.
    if (!object.ActiveSelf() || object.IsDestroyed()) {
        return;
    }
    // A copy for each object, so what a group changes reaches its own subtree and not its
    // siblings.
    WalkState state = parent;
    // A canvas's own object already has its placement from RootPlacement; placing it again would
    // apply its rectangle and scale a second time.
    if (!root) {
        state.placement = UiRect::Place(parent.placement, object.GetComponent<UiRect>(),
                                        object.transform.LocalScale());
    }
    for (const auto& component : object.Components()) {
        if (PartOf(*component) != Part::Group) {
            continue;
        }
        auto* group = static_cast<OpacityGroup*>(component.get());
        if (group->IsActiveAndEnabled()) {
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Once a group lets presses
            // through, no group further down can block them again.
            state.alpha *= Clamp01(group->alpha);
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
        }
    }
    // Rows are laid out before their children are placed, so children land where they go.
    if (RowLayout* row = object.GetComponent<RowLayout>(); row && row->enabled) {
        row->Arrange(state.placement);
    }
    // The parent is visited before its children, which gives the painting order and lets Raycast
    // take the last hit as the topmost.
    visit(object, state);
    for (Transform* child : object.transform.Children()) {
        WalkTree(child->Object(), state, false, visit);
    }
}

template <class Visit> void UiSystem::Walk(Visit&& visit) {
    // A stable insertion sort: canvases are few, and std::stable_sort allocates every frame.
    sorted_.assign(canvases_.begin(), canvases_.end());
    for (size_t i = 1; i < sorted_.size(); ++i) {
        Canvas* canvas = sorted_[i];
        size_t j = i;
        // The strict comparison keeps equal orders as they were added: orders 2, 1, 1 become 1, 1,
        // 2 with the two ones unswapped.
        for (; j > 0 && sorted_[j - 1]->sortOrder > canvas->sortOrder; --j) {
            sorted_[j] = sorted_[j - 1];
        }
        sorted_[j] = canvas;
    }
    int rank = 0;
    for (Canvas* canvas : sorted_) {
        if (!canvas->IsActiveAndEnabled() || !canvas->IsRoot()) {
            continue;
        }
        WalkState state;
        state.placement = canvas->RootPlacement();
        // The rank counts just the canvases that are walked, so a higher rank means later in
        // drawing and further on top. FindFocus relies on this.
        state.canvas = rank++;
        WalkTree(canvas->Object(), state, true, visit);
    }
}

namespace {

// The sizes each font is to have made ahead, in the order wanted.
using FontSizes = std::map<Font*, std::vector<int>>;

// The texts of a template's tree, read as a copy of it would read them: at the scale of a
// canvas of its own above them, or else at each of `scales` (the canvases it may be copied
// under).
void AddTemplateTexts(const nlohmann::json& object, LoadContext& context, Vec2 screen,
                      const std::vector<float>& scales, FontSizes& sizes) {
    if (!object.is_object()) {
        return;
    }
    std::vector<float> here = scales;
    const auto components = object.find("components");
    if (components != object.end() && components->is_array()) {
        // A pass of its own for the canvas, so that a Text listed before it in the same object
        // still gets the canvas's scale.
        for (const nlohmann::json& component : *components) {
            if (component.is_object() && component.value("type", "") == "Canvas") {
                Canvas canvas;
                FieldReader reader(component, context, "");
                canvas.Load(reader);
                // Replaces the scales handed down, for this object's texts and its whole subtree;
                // a canvas deeper down replaces them again.
                here = {canvas.ScaleFactorFor(screen)};
            }
        }
        for (const nlohmann::json& component : *components) {
            if (component.is_object() && component.value("type", "") == "Text") {
                Text text;
                FieldReader reader(component, context, "");
                text.Load(reader);
                if (text.font && text.font->IsOpen()) {
                    for (float scale : here) {
                        sizes[text.font.get()].push_back(text.PixelSize(scale));
                    }
                }
            }
        }
    }
    const auto children = object.find("children");
    if (children != object.end() && children->is_array()) {
        for (const nlohmann::json& child : *children) {
            AddTemplateTexts(child, context, screen, here, sizes);
        }
    }
}

} // namespace

void UiSystem::BuildTextAtlasesAhead(const Scene& scene, const Screen& screen, bool all) {
    FontSizes shown, others;
    std::vector<float> scales;
    for (const Canvas* canvas : canvases_) {
        // A nested canvas is skipped because its texts are found through the root above it.
        // Inactive roots are kept, unlike in Walk, as they may be shown later.
        if (!canvas->IsRoot()) {
            continue;
        }
        float scale = canvas->RootPlacement().canvasScale;
        // Several canvases often share one scale; listing it once keeps template texts from being
        // added again for each canvas.
        if (std::find(scales.begin(), scales.end(), scale) == scales.end()) {
            scales.push_back(scale);
        }
        for (Text* text : canvas->Object().GetComponentsInChildren<Text>(true)) {
            if (text->font && text->font->IsOpen()) {
                (text->IsActiveAndEnabled() ? shown : others)[text->font.get()].push_back(
                    text->PixelSize(scale));
            }
        }
    }
    if (all) {
        // Texts the game copies from templates, which a scene that read without problems
        // reads again without any: what they would be drawn at wherever they may go.
        LoadErrors ignored;
        Vec2 pixels{float(screen.width), float(screen.height)};
        for (const auto& [name, def] : scene.GetTemplates().All()) {
            LoadContext context{
                def.file,        name, ignored, scene.GetTemplates(), scene.GetResources(),
                scene.Registry()};
            AddTemplateTexts(def.body, context, pixels, scales, others);
        }
        // Appended after the shown sizes because the list's order is the order wanted: shown 24
        // with others 32 and 18 gives 24, 32, 18. A font that no shown text uses gets its entry
        // here.
        for (auto& [font, list] : others) {
            std::vector<int>& wanted = shown[font];
            wanted.insert(wanted.end(), list.begin(), list.end());
        }
    }
    for (auto& [font, list] : shown) {
        font->BuildAhead(list);
    }
}

void UiSystem::Draw(UiDrawList& list, double unscaledSeconds) {
    // While skipping, the key is not even compared. When it holds, the list stays as it is and the
    // count of changes starts again from zero.
    if (checksToSkip_ == 0 && DrawnListHolds(list, unscaledSeconds)) {
        changedChecks_ = 0;
        return;
    }
    if (checksToSkip_ > 0) {
        --checksToSkip_;
    } else if (drawnHolds_) {
        // Something changed. While something goes on changing (an element moving every
        // frame), checking each frame would cost more than it saves: after each further change
        // the next 1, 3, 7, then 15 frames draw without a check.
        changedChecks_ = std::min(changedChecks_ + 1, MAX_CHANGED_CHECKS);
        // The second change in a row gives (1 << 2) - 1 = 3: this frame and the next three draw,
        // the last of them records a new key, and the frame after that checks it. The cap of 4
        // limits the run to 15.
        checksToSkip_ = (1 << changedChecks_) - 1;
    }
    // Cleared first, so that the early returns below leave no key that claims to describe the new
    // list.
    drawnHolds_ = false;
    UiPainter painter(list, unscaledSeconds);
    drawnObjects_.clear();
    drawnGroups_.clear();
    drawnGraphics_.clear();
    Walk([&](GameObject& object, const WalkState& state) {
        for (const auto& component : object.Components()) {
            Part part = PartOf(*component);
            if (part == Part::Graphic) {
                auto* graphic = static_cast<Graphic*>(component.get());
                // Listed even when disabled, so that AddDrawKey asks it too and not just those
                // painted.
                drawnGraphics_.push_back(graphic);
                if (graphic->IsActiveAndEnabled()) {
                    graphic->Paint(painter, state.placement, state.alpha);
                }
            } else if (part == Part::Group) {
                // WalkTree has already applied the group to the state; it is noted here just for
                // the key.
                drawnGroups_.push_back(static_cast<const OpacityGroup*>(component.get()));
            }
        }
        // Pushed after the components, because the sizes mark where this object's entries end.
        // With two graphics on the first object and one on the second, the ends are 2 and 3.
        drawnObjects_.push_back({&object, object.GetComponent<UiRect>(),
                                 object.GetComponent<RowLayout>(), drawnGroups_.size(),
                                 drawnGraphics_.size()});
    });
    if (padInControl_) {
        // The focus frame follows what a click would reach: drawn afresh each frame.
        PaintFocus(painter);
        return;
    }
    if (checksToSkip_ > 0 || canvases_.empty()) {
        return; // the next frame draws again in any case
    }
    // Read after the walk: rows have placed their children by now.
    drawnKey_.Record();
    AddDrawKey(drawnKey_, list, unscaledSeconds);
    drawnStructure_ = canvases_.front()->GetScene().StructureVersion();
    drawnHolds_ = true;
}

// The structure version is compared before AddDrawKey follows the raw pointers kept from the last
// drawing, since those of removed objects would dangle.
bool UiSystem::DrawnListHolds(const UiDrawList& list, double unscaledSeconds) {
    if (!drawnHolds_ || padInControl_ || canvases_.empty() ||
        canvases_.front()->GetScene().StructureVersion() != drawnStructure_) {
        return false;
    }
    checkKey_.Check(drawnKey_);
    AddDrawKey(checkKey_, list, unscaledSeconds);
    return checkKey_.Same();
}

// Used both to record and to check, so that the values come in the same order each time. Whatever
// the walk or a Paint comes to read must be added here too, or a change to it leaves the old
// picture standing.
void UiSystem::AddDrawKey(DrawKey& key, const UiDrawList& list, double unscaledSeconds) const {
    // Drawn into this list, and nothing else has filled it since.
    key.Add(&list);
    key.Add(list.vertices.size());
    key.Add(list.indices.size());
    key.Add(list.commands.size());
    key.Add(canvases_.size());
    for (const Canvas* canvas : canvases_) {
        key.Add(canvas);
        key.Add(canvas->sortOrder);
        key.Add(canvas->IsActiveAndEnabled());
        key.Add(canvas->IsRoot());
        // Groups above the canvas turn its buttons' tints.
        key.Add(OpacityGroup::AllowsInteraction(canvas->Object()));
        // The screen's size and the scaler's fields, through what they make.
        UiPlacement root = canvas->RootPlacement();
        key.Add(root.origin);
        key.Add(root.scale);
        key.Add(root.rectSize);
        key.Add(root.rectMin);
        key.Add(root.canvasScale);
    }
    size_t group = 0, graphic = 0;
    for (const DrawnObject& drawn : drawnObjects_) {
        // A difference already found settles the check, so the remaining objects need not be read.
        if (key.Failed()) {
            return;
        }
        // Placement takes just the scale from the transform, so a change of local position does
        // not force a new drawing.
        key.Add(drawn.object->transform.LocalScale());
        // Which children the walk went into.
        for (const Transform* child : drawn.object->transform.Children()) {
            // An inactive child has no entry in drawnObjects_, so its being switched on can be
            // noticed just through its parent.
            key.Add(child->Object().ActiveSelf());
        }
        if (const UiRect* rect = drawn.rect) {
            key.Add(rect->anchorMin);
            key.Add(rect->anchorMax);
            key.Add(rect->pivot);
            key.Add(rect->anchoredPosition);
            key.Add(rect->sizeDelta);
        }
        if (const RowLayout* row = drawn.row) {
            key.Add(row->enabled);
            key.Add(row->spacing);
        }
        // The two cursors run on from object to object, each starting where the one before ended,
        // so the lists are passed through once.
        for (; group < drawn.groupsEnd; ++group) {
            const OpacityGroup* g = drawnGroups_[group];
            key.Add(g->IsActiveAndEnabled());
            key.Add(g->alpha);
            key.Add(g->blocksRaycasts);
            key.Add(g->interactable);
        }
        for (; graphic < drawn.graphicsEnd; ++graphic) {
            drawnGraphics_[graphic]->AddDrawKey(key, unscaledSeconds);
        }
    }
}

// Must run after the drawing walk has ended, since finding the focus starts walks of its own.
void UiSystem::PaintFocus(UiPainter& painter) {
    const Pressable* focus = FindFocus(PressableButtons());
    if (focus == nullptr) {
        return;
    }
    const UiPlacement& p = focus->placement;
    Vec2 min, max;
    p.ScreenBounds(min, max);
    // At a canvas scale of 2 the gap is 8 pixels and the frame 10, so the frame, drawn inwards,
    // covers the button's outer 2 pixels.
    float gap = FOCUS_GAP_UNITS * p.canvasScale, width = FOCUS_FRAME_UNITS * p.canvasScale;
    min = min - Vec2{gap, gap};
    max = max + Vec2{gap, gap};
    painter.SetImage(nullptr);
    // A dark rim outside a white frame, so that it reads on light and dark alike.
    const Rgba rim{0.05f, 0.07f, 0.1f, 0.7f}, frame{1, 1, 1, 1};
    // The sides fit between the bottom and top bands, so no corner is covered twice; with the
    // half-transparent rim an overlap would show darker.
    auto ring = [&](Vec2 lo, Vec2 hi, float w, Rgba c) {
        painter.AddQuad(lo, {hi.x, lo.y + w}, {0, 0}, {1, 1}, c);
        painter.AddQuad({lo.x, hi.y - w}, hi, {0, 0}, {1, 1}, c);
        painter.AddQuad({lo.x, lo.y + w}, {lo.x + w, hi.y - w}, {0, 0}, {1, 1}, c);
        painter.AddQuad({hi.x - w, lo.y + w}, {hi.x, hi.y - w}, {0, 0}, {1, 1}, c);
    };
    // At least one pixel, so the rim does not vanish at small scales; a 10 pixel frame gets a rim
    // of 4.
    float edge = std::max(1.0f, width * 0.4f);
    ring(min - Vec2{edge, edge}, max + Vec2{edge, edge}, edge, rim);
    ring(min, max, width, frame);
}

// Collects the interactable buttons in one walk, then keeps those that a raycast at their centre
// leads back to, at the price of one more walk for each. The result is the shared pressable_: the
// next call overwrites it, and pointers into it from FindFocus go stale.
const std::vector<UiSystem::Pressable>& UiSystem::PressableButtons() {
    pressable_.clear();
    Walk([&](GameObject& object, const WalkState& state) {
        if (Button* button = object.GetComponent<Button>(); button && button->IsInteractable()) {
            pressable_.push_back({button, state.placement, state.canvas});
        }
    });
    // Only what a click at its middle would reach: not a button under a card or a shade.
    size_t kept = 0;
    // The raycasts wait until the walk above has finished, because they refill sorted_.
    for (const Pressable& p : pressable_) {
        Graphic* hit = Raycast(p.placement.ToScreen(p.placement.RectCenter()));
        Component* clicked =
            PointerRouter::FindHandler<PointerClickHandler>(hit ? &hit->Object() : nullptr);
        // The handler is compared, not the graphic hit, which may sit on another object than the
        // button. Survivors move forward in place, and kept never passes the entry being read, so
        // the drawing order stays.
        if (clicked == p.button) {
            pressable_[kept++] = p;
        }
    }
    pressable_.resize(kept);
    return pressable_;
}

const UiSystem::Pressable* UiSystem::FindFocus(const std::vector<Pressable>& pressable) const {
    // Newest first. A button that is covered for now stays in the history and regains the focus
    // once it can be pressed again, unless a later one can be too.
    for (auto it = focusHistory_.rbegin(); it != focusHistory_.rend(); ++it) {
        for (const Pressable& p : pressable) {
            if (p.button == it->Get()) {
                return &p;
            }
        }
    }
    const Pressable* first = nullptr;
    for (const Pressable& p : pressable) {
        // The strict comparison keeps the first button of the topmost canvas: for ranks 0, 1, 1
        // the second entry wins.
        if (!first || p.canvas > first->canvas) {
            first = &p;
        }
    }
    return first;
}

Button* UiSystem::FocusedButton() {
    const Pressable* focus = FindFocus(PressableButtons());
    return focus ? focus->button : nullptr;
}

// Whether the button can be pressed is not asked here; FindFocus decides that at each use. Null
// leaves the history as it is.
void UiSystem::FocusButton(Button* button) {
    if (button == nullptr) {
        return;
    }
    constexpr size_t REMEMBERED = 8;
    // The button's older entry goes before the size is tested, so focusing a remembered button
    // again pushes no other out. Dead handles go in the same pass.
    std::erase_if(focusHistory_, [&](const Handle<Button>& h) { return !h || h.Get() == button; });
    if (focusHistory_.size() >= REMEMBERED) {
        focusHistory_.erase(focusHistory_.begin());
    }
    focusHistory_.emplace_back(button);
}

void UiSystem::MoveButtonFocus(Vec2 direction) {
    const std::vector<Pressable>& pressable = PressableButtons();
    const Pressable* from = FindFocus(pressable);
    if (from == nullptr) {
        return;
    }
    Vec2 at = from->placement.ToScreen(from->placement.RectCenter());
    const Pressable* best = nullptr;
    float bestScore = 0;
    for (const Pressable& p : pressable) {
        Vec2 d = p.placement.ToScreen(p.placement.RectCenter()) - at;
        // The distance ahead in the direction asked for; zero or less means beside or behind, and
        // such a button is no candidate.
        float along = Vec2::Dot(d, direction);
        if (p.button == from->button || along <= 0) {
            continue;
        }
        // Straight ahead beats nearer but off to the side.
        float aside = std::fabs(d.x * direction.y - d.y * direction.x);
        // Moving right, a button 100 pixels straight ahead scores 100, while one 60 ahead and 30
        // aside scores 60 + 2 * 30 = 120 and loses although it is nearer. On a tie the earlier in
        // drawing order stays.
        float score = along + 2 * aside;
        if (!best || score < bestScore) {
            best = &p;
            bestScore = score;
        }
    }
    // With nothing in that direction the focus stays where it is.
    if (best) {
        FocusButton(best->button);
    }
}

Graphic* UiSystem::Raycast(Vec2 pixels) {
    Graphic* topmost = nullptr;
    Walk([&](GameObject& object, const WalkState& state) {
        // This passes over the one object, not its children: a child that reaches outside its
        // parent's rectangle can still be hit.
        if (!state.blocksRaycasts || !state.placement.Contains(pixels)) {
            return;
        }
        for (const auto& component : object.Components()) {
            if (PartOf(*component) != Part::Graphic) {
                continue;
            }
            auto* graphic = static_cast<Graphic*>(component.get());
            if (graphic->raycastTarget && graphic->IsActiveAndEnabled()) {
                // Overwritten by each later hit, so what remains is the one drawn last.
                topmost = graphic;
            }
        }
    });
    return topmost;
}

void UiSystem::HandleInput(Input& input, const Screen& screen) {
    const float threshold = dragThresholdPoints * screen.scale;
    // Kept for Draw, which paints the focus frame and redraws each frame while it is set.
    padInControl_ = input.PadInControl();
    // A pad that is aiming (stick out, or its pull held) presses no button.
    const bool padPresses = !input.PointerHeld() && input.PadStick().Length() < Input::PAD_TAKEOVER;
    for (const InputEvent& event : input.FrameEvents()) {
        if (event.IsPointer()) {
            router_.Process(event, threshold);
            continue;
        }
        if (event.kind == InputKind::PadButton) {
            if (padPresses) {
                HandlePadButton(event.text, input);
            }
            continue;
        }
        // Looked up anew for each event, since one earlier in the frame may have moved the focus.
        InputField* field = Focused();
        if (field == nullptr) {
            continue;
        }
        // The kind is tested before the key names, so text that happens to read "backspace" is
        // typed and deletes nothing.
        if (event.kind == InputKind::Text) {
            field->Type(event.text);
        } else if (event.text == "backspace") {
            field->Backspace();
        } else if (event.text == "return" || event.text == "keypad enter") {
            field->Submit();
        }
    }
}

// The d-pad takes effect at once, so a press later in the same frame goes to the newly focused
// button.
void UiSystem::HandlePadButton(const std::string& name, Input& input) {
    if (name == "dpup" || name == "dpdown" || name == "dpleft" || name == "dpright") {
        MoveButtonFocus(name == "dpup"     ? Vec2{0, 1}
                        : name == "dpdown" ? Vec2{0, -1}
                        : name == "dpleft" ? Vec2{-1, 0}
                                           : Vec2{1, 0});
        return;
    }
    if (name != "a" && name != "b" && name != "x" && name != "y") {
        return;
    }
    const Pressable* focus = FindFocus(PressableButtons());
    if (focus == nullptr) {
        return;
    }
    // PressableButtons has just found that a click at this point reaches the button. Press and
    // release share it, so there is no movement to count as a drag.
    Vec2 middle = focus->placement.ToScreen(focus->placement.RectCenter());
    input.Push({InputKind::PointerDown, middle, {}});
    input.Push({InputKind::PointerUp, middle, {}});
}

// A hidden or disabled field counts as no focus, but focused_ keeps it, so it has the focus again
// when it comes back.
InputField* UiSystem::Focused() const {
    InputField* field = focused_.Get();
    return field && field->IsActiveAndEnabled() ? field : nullptr;
}

void UiSystem::SetFocus(InputField* field) {
    // Taken from the handle and not from Focused(), so that a field hidden while in focus is
    // refreshed too when it loses it.
    InputField* previous = focused_.Get();
    if (previous == field) {
        return;
    }
    // Set before the refreshes, so that a field asking for the focus meanwhile sees the new state.
    focused_ = field;
    if (previous) {
        previous->Refresh();
    }
    if (field) {
        field->Refresh();
    }
}

} // namespace rv
