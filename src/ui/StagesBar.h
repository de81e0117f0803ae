#pragma once
// The progress strip at the top of the play area: the number of the level being played on the
// left, the next on the right, one circle per stage between them and a closing image for the
// level itself. Driven only by the level controller's events.
//
// Scene fields: "distanceBetweenStages" (units between neighbouring circles),
// "stagesTransform" (the row that holds the circles; a RowLayout with that spacing),
// "stageCircle" (template of one circle, a StageImage), "lastStageImage" (the closing image,
// a StageImage of the bar), "beginStage", "endStage" (UI elements closing the row),
// "distanceForBorderElements" (extra units between the row's edge and them),
// "currentLevelText", "nextLevelText".
//
// The controller raises OnStageComplete again with the same number on every frame on which a
// won level's ball lies below the fall line; a number not above the last one handled since
// the level started is nothing new.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"

#include <vector>

namespace rv {

class Level;
class StageImage;
class Text;
class UiRect;

class StagesBar : public Component {
public:
    float distanceBetweenStages = 0;
    Handle<GameObject> stagesTransform;
    TemplateRef stageCircle;
    Handle<StageImage> lastStageImage;
    Handle<UiRect> beginStage;
    Handle<UiRect> endStage;
    float distanceForBorderElements = 0;
    Handle<Text> currentLevelText;
    Handle<Text> nextLevelText;

    const std::vector<Handle<StageImage>>& ExistedStages() const { return existedStages_; }

    void LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& stages, int levelNumber);
    void LevelManager_OnStageComplete(int stageNumber);
    void LevelManager_OnLevelDestroyed();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnDestroy() override;

private:
    float CircleWidth() const;

    std::vector<Handle<StageImage>> existedStages_;
    int lastStageNumber_ = 0;
};

} // namespace rv
