#include "platform/ui/UiSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Screen.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/UiPainter.h"
#include "platform/ui/UiRect.h"

#include <algorithm>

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
    for (Canvas* canvas : sorted_) {
        if (!canvas->IsActiveAndEnabled() || !canvas->IsRoot()) {
            continue;
        }
        WalkState state;
        state.placement = canvas->RootPlacement();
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

void UiSystem::HandleInput(const Input& input, const Screen& screen) {
    const float threshold = dragThresholdPoints * screen.scale;
    for (const InputEvent& event : input.FrameEvents()) {
        if (event.IsPointer()) {
            router_.Process(event, threshold);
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
