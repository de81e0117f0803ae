#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiRect.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace rv {

void UiSystem::Add(Canvas* canvas) {
    canvases_.push_back(canvas);
}

void UiSystem::Remove(Canvas* canvas) {
    canvases_.erase(std::remove(canvases_.begin(), canvases_.end(), canvas), canvases_.end());
}

template <class Visit>
void UiSystem::WalkTree(GameObject& object, const WalkState& parent, bool root, Visit& visit) {
    if (!object.ActiveSelf() || object.IsDestroyed()) {
        return;
    }
    WalkState state = parent;
    if (!root) {
        state.placement = UiRect::Place(parent.placement, object.GetComponent<UiRect>(),
                                        object.transform.LocalScale());
    }
    for (const auto& component : object.Components()) {
        auto* group = dynamic_cast<OpacityGroup*>(component.get());
        if (group && group->IsActiveAndEnabled()) {
            state.alpha *= Clamp01(group->alpha);
            state.blocksRaycasts = state.blocksRaycasts && group->blocksRaycasts;
        }
    }
    // Rows are laid out before their children are placed, so children land where they go.
    if (RowLayout* row = object.GetComponent<RowLayout>(); row && row->enabled) {
        row->Arrange(state.placement);
    }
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
        state.canvas = rank++;
        WalkTree(canvas->Object(), state, true, visit);
    }
}

void UiSystem::Draw(UiDrawList& list, double unscaledSeconds) {
    UiPainter painter(list, unscaledSeconds);
    Walk([&](GameObject& object, const WalkState& state) {
        for (const auto& component : object.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (graphic && graphic->IsActiveAndEnabled()) {
                graphic->Paint(painter, state.placement, state.alpha);
            }
        }
    });
    if (padInControl_) {
        PaintFocus(painter);
    }
}

void UiSystem::PaintFocus(UiPainter& painter) {
    const Pressable* focus = FindFocus(PressableButtons());
    if (focus == nullptr) {
        return;
    }
    const UiPlacement& p = focus->placement;
    Vec2 min, max;
    p.ScreenBounds(min, max);
    float gap = FOCUS_GAP_UNITS * p.canvasScale, width = FOCUS_FRAME_UNITS * p.canvasScale;
    min = min - Vec2{gap, gap};
    max = max + Vec2{gap, gap};
    painter.SetImage(nullptr);
    // A dark rim outside a white frame, so that it reads on light and dark alike.
    const Rgba rim{0.05f, 0.07f, 0.1f, 0.7f}, frame{1, 1, 1, 1};
    auto ring = [&](Vec2 lo, Vec2 hi, float w, Rgba c) {
        painter.AddQuad(lo, {hi.x, lo.y + w}, {0, 0}, {1, 1}, c);
        painter.AddQuad({lo.x, hi.y - w}, hi, {0, 0}, {1, 1}, c);
        painter.AddQuad({lo.x, lo.y + w}, {lo.x + w, hi.y - w}, {0, 0}, {1, 1}, c);
        painter.AddQuad({hi.x - w, lo.y + w}, {hi.x, hi.y - w}, {0, 0}, {1, 1}, c);
    };
    float edge = std::max(1.0f, width * 0.4f);
    ring(min - Vec2{edge, edge}, max + Vec2{edge, edge}, edge, rim);
    ring(min, max, width, frame);
}

const std::vector<UiSystem::Pressable>& UiSystem::PressableButtons() {
    pressable_.clear();
    Walk([&](GameObject& object, const WalkState& state) {
        if (Button* button = object.GetComponent<Button>(); button && button->IsInteractable()) {
            pressable_.push_back({button, state.placement, state.canvas});
        }
    });
    // Only what a click at its middle would reach: not a button under a card or a shade.
    size_t kept = 0;
    for (const Pressable& p : pressable_) {
        Graphic* hit = Raycast(p.placement.ToScreen(p.placement.RectCenter()));
        Component* clicked =
            PointerRouter::FindHandler<PointerClickHandler>(hit ? &hit->Object() : nullptr);
        if (clicked == p.button) {
            pressable_[kept++] = p;
        }
    }
    pressable_.resize(kept);
    return pressable_;
}

const UiSystem::Pressable* UiSystem::FindFocus(const std::vector<Pressable>& pressable) const {
    for (auto it = focusHistory_.rbegin(); it != focusHistory_.rend(); ++it) {
        for (const Pressable& p : pressable) {
            if (p.button == it->Get()) {
                return &p;
            }
        }
    }
    const Pressable* first = nullptr;
    for (const Pressable& p : pressable) {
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

void UiSystem::FocusButton(Button* button) {
    if (button == nullptr) {
        return;
    }
    constexpr size_t REMEMBERED = 8;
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
        float along = Vec2::Dot(d, direction);
        if (p.button == from->button || along <= 0) {
            continue;
        }
        // Straight ahead beats nearer but off to the side.
        float aside = std::fabs(d.x * direction.y - d.y * direction.x);
        float score = along + 2 * aside;
        if (!best || score < bestScore) {
            best = &p;
            bestScore = score;
        }
    }
    if (best) {
        FocusButton(best->button);
    }
}

Graphic* UiSystem::Raycast(Vec2 pixels) {
    Graphic* topmost = nullptr;
    Walk([&](GameObject& object, const WalkState& state) {
        if (!state.blocksRaycasts || !state.placement.Contains(pixels)) {
            return;
        }
        for (const auto& component : object.Components()) {
            auto* graphic = dynamic_cast<Graphic*>(component.get());
            if (graphic && graphic->raycastTarget && graphic->IsActiveAndEnabled()) {
                topmost = graphic;
            }
        }
    });
    return topmost;
}

void UiSystem::HandleInput(Input& input, const Screen& screen) {
    const float threshold = dragThresholdPoints * screen.scale;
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
        InputField* field = Focused();
        if (field == nullptr) {
            continue;
        }
        if (event.kind == InputKind::Text) {
            field->Type(event.text);
        } else if (event.text == "backspace") {
            field->Backspace();
        } else if (event.text == "return" || event.text == "keypad enter") {
            field->Submit();
        }
    }
}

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
    Vec2 middle = focus->placement.ToScreen(focus->placement.RectCenter());
    input.Push({InputKind::PointerDown, middle, {}});
    input.Push({InputKind::PointerUp, middle, {}});
}

InputField* UiSystem::Focused() const {
    InputField* field = focused_.Get();
    return field && field->IsActiveAndEnabled() ? field : nullptr;
}

void UiSystem::SetFocus(InputField* field) {
    InputField* previous = focused_.Get();
    if (previous == field) {
        return;
    }
    focused_ = field;
    if (previous) {
        previous->Refresh();
    }
    if (field) {
        field->Refresh();
    }
}

} // namespace rv
