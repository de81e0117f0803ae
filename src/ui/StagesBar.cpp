/*
 * Keeps a row of stage circles in step with the level manager's events. A started level adds one
 * circle per stage and places the border elements around the row, a completed stage moves the
 * fills forward, and a destroyed level removes the circles. existedStages_ holds the circles in
 * stage order, and lastStageNumber_ the furthest stage shown. A start only appends circles, so the
 * destroyed event has to come between two starts.
 */
#include "ui/StagesBar.h"

#include "flow/LevelManager.h"
#include "platform/core/FieldReader.h"
#include "platform/core/Scene.h"
#include "platform/core/TemplatePreview.h"
#include "platform/ui/RowLayout.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRect.h"
#include "ui/StageImage.h"

#include <string>

namespace rv {

void StagesBar::Load(FieldReader& reader) {
    reader.Read("distanceBetweenStages", distanceBetweenStages);
    reader.Read("stagesTransform", stagesTransform);
    reader.Read("stageCircle", stageCircle);
    reader.Read("lastStageImage", lastStageImage);
    reader.Read("beginStage", beginStage);
    reader.Read("endStage", endStage);
    reader.Read("distanceForBorderElements", distanceForBorderElements);
    reader.Read("currentLevelText", currentLevelText);
    reader.Read("nextLevelText", nextLevelText);
}

void StagesBar::OnCreate() {
    existedStages_.clear();
    LevelManager::OnLevelStarted.Subscribe(this, &StagesBar::LevelManager_OnLevelStarted);
    LevelManager::OnStageComplete.Subscribe(this, &StagesBar::LevelManager_OnStageComplete);
    LevelManager::OnLevelDestroyed.Subscribe(this, &StagesBar::LevelManager_OnLevelDestroyed);
}

void StagesBar::OnDestroy() {
    // The events are static and outlive the bar; a subscription left behind would call into a
    // destroyed object.
    LevelManager::OnLevelStarted.Unsubscribe(this, &StagesBar::LevelManager_OnLevelStarted);
    LevelManager::OnStageComplete.Unsubscribe(this, &StagesBar::LevelManager_OnStageComplete);
    LevelManager::OnLevelDestroyed.Unsubscribe(this, &StagesBar::LevelManager_OnLevelDestroyed);
}

float StagesBar::CircleWidth() const {
    // The template's own rectangle, as authored: its anchors meet, so sizeDelta is its size.
    TemplatePreview preview(GetScene(), stageCircle);
    GameObject* root = preview.Root();
    UiRect* rect = root ? root->GetComponent<UiRect>() : nullptr;
    return rect ? rect->sizeDelta.x : 0;
}

void StagesBar::LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& stages,
                                            int levelNumber) {
    // The first circle is half filled below, so stage 1 counts as shown already.
    lastStageNumber_ = 1;
    if (StageImage* last = lastStageImage.Get()) {
        last->Reset();
    }
    Transform* row = stagesTransform ? &stagesTransform->transform : nullptr;
    for (size_t i = 0; i < stages.size(); ++i) {
        GameObject* copy = GetScene().Copy(stageCircle, row);
        // A failed copy still takes a slot, so index i keeps standing for stage i + 1.
        existedStages_.emplace_back(copy ? copy->GetComponent<StageImage>() : nullptr);
    }
    if (!existedStages_.empty()) {
        if (StageImage* first = existedStages_.front().Get()) {
            first->HalfFill();
        }
    }
    if (RowLayout* layout =
            stagesTransform ? stagesTransform->GetComponent<RowLayout>() : nullptr) {
        layout->UpdateLayout();
    }
    float n = float(stages.size());
    // n circles with n - 1 gaps: three circles 40 wide and 20 apart make 2 * 20 + 3 * 40 = 160, so
    // the borders start from -80 and 80 before distanceForBorderElements is added.
    float width = distanceBetweenStages * (n - 1) + CircleWidth() * n;
    if (UiRect* begin = beginStage.Get()) {
        begin->anchoredPosition.x = -0.5f * width - distanceForBorderElements;
    }
    if (UiRect* end = endStage.Get()) {
        end->anchoredPosition.x = 0.5f * width + distanceForBorderElements;
    }
    if (Text* current = currentLevelText.Get()) {
        current->text = std::to_string(levelNumber);
    }
    if (Text* next = nextLevelText.Get()) {
        next->text = std::to_string(levelNumber + 1);
    }
}

void StagesBar::LevelManager_OnStageComplete(int stageNumber) {
    // Repeated or late numbers are dropped, so the fills never go back within a level.
    if (stageNumber <= lastStageNumber_) {
        return;
    }
    lastStageNumber_ = stageNumber;
    size_t k = size_t(stageNumber);
    // stageNumber is the stage now reached: with three stages, 2 fills the first circle and half
    // fills the second, while 4 fills all three and then the last image.
    for (size_t i = 0; i + 1 < k && i < existedStages_.size(); ++i) {
        if (StageImage* passed = existedStages_[i].Get()) {
            passed->Fill();
        }
    }
    if (existedStages_.size() < k) {
        if (StageImage* last = lastStageImage.Get()) {
            last->Fill();
        }
    } else if (StageImage* current = existedStages_[k - 1].Get()) {
        current->HalfFill();
    }
}

void StagesBar::LevelManager_OnLevelDestroyed() {
    while (!existedStages_.empty()) {
        // A circle that is already gone has an empty handle and is only dropped from the list.
        if (StageImage* circle = existedStages_.front().Get()) {
            GetScene().Destroy(&circle->Object());
        }
        existedStages_.erase(existedStages_.begin());
    }
}

} // namespace rv
