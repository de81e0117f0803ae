#pragma once
// The spine of the game: builds each level through the generator, makes the ball and the
// cue, moves the ball from piece to piece as holes are made, decides lost attempts and
// completed levels, stores the last completed level number and reports every step.
//
// Scene fields: "generator" (Generator), "ballTemplate", "cueTemplate" (templates),
// "maxYPosition" (the fall line, world units), "isTest" (play the generator's test list),
// "isNeedResetPrefs" (wipe the store when created).

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/GameObject.h"
#include "platform/core/Handle.h"
#include "platform/core/Template.h"

#include <vector>

namespace rv {

class Ball;
class Generator;
class Level;

class LevelManager : public Component {
public:
    static constexpr const char* LAST_COMPLETED_LEVEL_NUMBER_KEY = "LastCompletedLevelNumber";
    static constexpr int TARGET_FRAME_RATE = 60;
    // A shot whose ball still has not come to rest this long (game seconds) after the strike
    // is lost: a ball held against a cushion by a hole's pull creeps on and never sleeps.
    static constexpr float LONGEST_SHOT_SECONDS = 30;

    // The level's pieces (the controller's own list, which it changes later) and the number
    // of the level being started.
    static inline Event<const std::vector<Handle<Level>>&, int> OnLevelStarted{"OnLevelStarted"};
    // A new ball was made: at a level start and on a continue.
    static inline Event<Ball*> OnBallCreated{"OnBallCreated"};
    // The stage now being played; the number of pieces plus one after the last.
    static inline Event<int> OnStageComplete{"OnStageComplete"};
    // False when an attempt is lost, true when the level is completed.
    static inline Event<bool> OnLevelEnded{"OnLevelEnded"};
    // At the end of ClearLevel.
    static inline Event<> OnLevelDestroyed{"OnLevelDestroyed"};

    Handle<Generator> generator;
    TemplateRef ballTemplate;
    TemplateRef cueTemplate;
    float maxYPosition = 0;
    bool isTest = false;
    bool isNeedResetPrefs = false;
    // 1-based stage being played; the number of pieces plus one once the last is sunk.
    int currentStageNumber = 0;

    // The one controller, set when it is created; null once it is gone.
    static LevelManager* Instance() { return instance_.Get(); }

    // Kept in the store; a write is not flushed.
    int LastCompletedLevelNumber() const;
    void SetLastCompletedLevelNumber(int value);
    Ball* CurrentBall() const;
    GameObject* CurrentCue() const { return currentCue_.Get(); }
    const std::vector<Handle<Level>>& CurrentStages() const { return currentStages_; }
    int CurrentStagesCount() const { return currentStagesCount_; }
    bool IsLevelEnd() const { return isLevelEnd_; }

    // Whole percent of the stages passed before the current one.
    int CalcProgressPercent() const;
    // Builds and starts level LastCompletedLevelNumber + 1.
    void StartGame();
    // Removes the ball, the cue and every placed piece.
    void ClearLevel();
    // The one place where a stage, an attempt or the level ends.
    void StageEnd(bool isStageComplete, bool isLevelComplete);

    void Level_OnLevelEnded(Level* level, bool isLevelComplete);
    void Ball_OnShot();
    void Ball_OnBallStopped();
    void DeadScreenOnRestart();
    void RestartScreenOnRestartNew();
    // Continue on the current stage with a new ball and a fresh copy of the current piece.
    void DeadScreenOnReborn();
    void EndScreenOnNextLevel();
    // levelNumber is the count of completed levels to set: level levelNumber + 1 is played.
    void DebugScreenOnSetLevel(int levelNumber);
    void UiManagerOnSkip();

    void Load(FieldReader& reader) override;
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;

private:
    static inline Handle<LevelManager> instance_;

    Ball* CopyBall();
    float Seconds() const;
    void PlaceBall(size_t stageIndex);

    int currentStagesCount_ = 0;
    bool isLevelEnd_ = false;
    Handle<Ball> currentBall_;
    Handle<GameObject> currentCue_;
    std::vector<Handle<Level>> currentStages_;
    bool isShoted_ = false;
    float shotSeconds_ = 0;
    // The ball whose loss was reported; a lost ball sinking below the line is not lost again.
    Handle<Ball> lostBall_;
};

} // namespace rv
