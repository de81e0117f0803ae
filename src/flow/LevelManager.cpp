/*
 * Runs the play loop: StartGame makes the ball and cue, has the generator lay the pieces and puts
 * the ball on the first one. Piece reports, a stopped ball, a shot that lasts too long and a fall
 * below maxYPosition all lead to StageEnd, which moves the ball on or declares it lost, and stores
 * progress when the last piece is done. Screen events rebuild through ClearLevel followed by
 * StartGame, except a revival, which swaps only the ball and the current piece. The stored last
 * completed number decides the next level, so it must be changed before StartGame runs.
 */
#include "flow/LevelManager.h"

#include "flow/Generator.h"
#include "flow/Level.h"
#include "platform/Engine.h"
#include "platform/core/FieldReader.h"
#include "play/Ball.h"
#include "play/Cue.h"
#include "services/AnalyticsKeys.h"
#include "services/AnalyticsManager.h"
#include "services/StatisticsManager.h"
#include "ui/DeadScreen.h"
#include "ui/DebugScreen.h"
#include "ui/EndScreen.h"
#include "ui/RestartScreen.h"
#include "ui/UiManager.h"

namespace rv {

namespace {

using Names = AnalyticsKeys::ParameterNames;
using Keys = AnalyticsKeys::KeyNames;

} // namespace

void LevelManager::Load(FieldReader& reader) {
    reader.Read("generator", generator);
    reader.Read("ballTemplate", ballTemplate);
    reader.Read("cueTemplate", cueTemplate);
    reader.Read("maxYPosition", maxYPosition);
    reader.Read("isTest", isTest);
    reader.Read("isNeedResetPrefs", isNeedResetPrefs);
}

// Defaults to 0, so a fresh store leads to level 1, the first number the generator accepts.
int LevelManager::LastCompletedLevelNumber() const {
    return GetEngine().Store().GetInt(LAST_COMPLETED_LEVEL_NUMBER_KEY, 0);
}

void LevelManager::SetLastCompletedLevelNumber(int value) {
    GetEngine().Store().SetInt(LAST_COMPLETED_LEVEL_NUMBER_KEY, value);
}

Ball* LevelManager::CurrentBall() const {
    return currentBall_.Get();
}

float LevelManager::Seconds() const {
    StatisticsManager* statistics = StatisticsManager::Instance();
    return statistics ? statistics->SecInSession() : 0.0f;
}

// The stage number counts from 1, hence the minus 100: stage 3 of 5 gives 200 / 5 = 40, and the
// number 6 reached after the fifth piece gives 100. Integer division drops the fraction, so stage
// 2 of 3 gives 33.
int LevelManager::CalcProgressPercent() const {
    if (currentStagesCount_ == 0) {
        return 0;
    }
    return (currentStageNumber * 100 - 100) / currentStagesCount_;
}

void LevelManager::OnCreate() {
    instance_ = this;
    // Wipes the whole store, not just the level number, and does so before OnStart reads it.
    if (isNeedResetPrefs) {
        GetEngine().Store().DeleteAll();
    }
    GetEngine().clock.targetFrameRate = TARGET_FRAME_RATE;
    currentStages_.clear();
    Level::OnLevelEnded.Subscribe(this, &LevelManager::Level_OnLevelEnded);
    Ball::OnShot.Subscribe(this, &LevelManager::Ball_OnShot);
    Ball::OnBallStopped.Subscribe(this, &LevelManager::Ball_OnBallStopped);
    DeadScreen::OnRestart.Subscribe(this, &LevelManager::DeadScreenOnRestart);
    RestartScreen::OnRestartNew.Subscribe(this, &LevelManager::RestartScreenOnRestartNew);
    DeadScreen::OnReborn.Subscribe(this, &LevelManager::DeadScreenOnReborn);
    EndScreen::OnNextLevel.Subscribe(this, &LevelManager::EndScreenOnNextLevel);
    UiManager::OnSkip.Subscribe(this, &LevelManager::UiManagerOnSkip);
    DebugScreen::OnSetLevel.Subscribe(this, &LevelManager::DebugScreenOnSetLevel);
}

void LevelManager::OnStart() {
    StartGame();
}

void LevelManager::OnDestroy() {
    Level::OnLevelEnded.Unsubscribe(this, &LevelManager::Level_OnLevelEnded);
    Ball::OnShot.Unsubscribe(this, &LevelManager::Ball_OnShot);
    Ball::OnBallStopped.Unsubscribe(this, &LevelManager::Ball_OnBallStopped);
    DeadScreen::OnRestart.Unsubscribe(this, &LevelManager::DeadScreenOnRestart);
    RestartScreen::OnRestartNew.Unsubscribe(this, &LevelManager::RestartScreenOnRestartNew);
    DeadScreen::OnReborn.Unsubscribe(this, &LevelManager::DeadScreenOnReborn);
    EndScreen::OnNextLevel.Unsubscribe(this, &LevelManager::EndScreenOnNextLevel);
    UiManager::OnSkip.Unsubscribe(this, &LevelManager::UiManagerOnSkip);
    DebugScreen::OnSetLevel.Unsubscribe(this, &LevelManager::DebugScreenOnSetLevel);
    // Cleared only while it still points here, so a manager created later keeps its own
    // registration.
    if (instance_.Get() == this) {
        instance_.Reset();
    }
}

Ball* LevelManager::CopyBall() {
    GameObject* copy = GetScene().Copy(ballTemplate, {0, 0, 0}, Quat{}, &GetTransform());
    return copy ? copy->GetComponent<Ball>() : nullptr;
}

// Does nothing when the ball, the entry or its start node is missing. It hands the stage number
// and count to the ball, so both must be up to date before the call.
void LevelManager::PlaceBall(size_t stageIndex) {
    Ball* ball = currentBall_.Get();
    if (ball == nullptr || stageIndex >= currentStages_.size()) {
        return;
    }
    Level* piece = currentStages_[stageIndex].Get();
    if (piece == nullptr || !piece->ballPosition) {
        return;
    }
    ball->SetStartPosition(piece->ballPosition->transform.Position(), currentStageNumber,
                           currentStagesCount_);
}

void LevelManager::StartGame() {
    Engine& engine = GetEngine();
    // Logs the last completed number, one less than the level about to be built.
    AnalyticsManager::LogEvent(engine, Names::LEVEL_START,
                               {{Keys::LEVEL_NUMBER, double(LastCompletedLevelNumber())},
                                {Keys::SECS_IN_GAME, double(Seconds())}});
    currentBall_ = CopyBall();
    // The cue subscribes to OnLevelStarted while it is being copied, so it is made first.
    currentCue_ = GetScene().Copy(cueTemplate, {0, 0, 0}, Quat{}, &GetTransform());
    isLevelEnd_ = false;
    if (Cue* cue = currentCue_ ? currentCue_->GetComponent<Cue>() : nullptr) {
        cue->SetBall(currentBall_.Get());
    }
    if (currentBall_) {
        OnBallCreated.Raise(currentBall_.Get());
    }

    std::vector<Handle<Level>> pieces;
    if (Generator* g = generator.Get()) {
        pieces = isTest ? g->GetTestLevels() : g->GenerateNewStage(LastCompletedLevelNumber() + 1);
    }
    currentStages_ = pieces;
    OnLevelStarted.Raise(currentStages_, LastCompletedLevelNumber() + 1);

    // Reset before PlaceBall, which passes both values on to the ball.
    currentStageNumber = 1;
    currentStagesCount_ = int(currentStages_.size());
    PlaceBall(0);
}

void LevelManager::Ball_OnShot() {
    isShoted_ = true;
    shotSeconds_ = 0;
}

void LevelManager::Ball_OnBallStopped() {
    // Counts as a loss only while a shot is open. StageEnd closes the shot, so a ball coming to
    // rest after it has sunk changes nothing.
    if (isShoted_) {
        StageEnd(false, false);
    }
}

void LevelManager::Level_OnLevelEnded(Level* level, bool isLevelComplete) {
    if (!isLevelComplete) {
        StageEnd(false, false);
        return;
    }
    // Finds the finished piece by identity, since entries shift as earlier pieces are removed.
    size_t k = 0;
    while (k < currentStages_.size() && currentStages_[k].Get() != level) {
        ++k;
    }
    // A piece outside the list still counts as one stage passed, but the list stays as it is and
    // the level cannot complete here.
    if (k == currentStages_.size()) {
        ++currentStageNumber;
        StageEnd(true, false);
        return;
    }
    // Taken before the loop below shrinks the list, because the completion test at the end
    // compares against the original size.
    size_t count = currentStages_.size();
    // A shot that ran on into a later piece's hole passes every piece up to it, so the stage
    // number counts them all and the bar and the progress stay true.
    size_t current = currentStageNumber == 1 ? 0 : 1;
    // On the first stage the ball plays entry 0; later entry 0 is the piece already finished and
    // the ball plays entry 1. At stage 3, sinking into entry 2 gives 2 - 1 + 1 = 2 passed, so the
    // stage becomes 5.
    int passed = k >= current ? int(k - current) + 1 : 1;
    // Every piece before the finished one goes; the finished piece becomes entry 0.
    for (size_t i = k; i-- > 0;) {
        Level* passed = currentStages_[i].Get();
        // The generator has to drop its record while the piece still exists. Going from the back
        // keeps the lower indices valid after each erase.
        if (Generator* g = generator.Get()) {
            g->RemoveLevel(passed);
        }
        if (passed) {
            GetScene().Destroy(&passed->Object());
        }
        currentStages_.erase(currentStages_.begin() + std::ptrdiff_t(i));
    }
    currentStageNumber += passed;
    StageEnd(true, k + 1 == count);
}

void LevelManager::StageEnd(bool isStageComplete, bool isLevelComplete) {
    // Closed first on every path, so neither a later stop nor the shot timer can end the same shot
    // twice.
    isShoted_ = false;
    if (isStageComplete || isLevelEnd_) {
        // Entry 0 is the piece just finished and entry 1 the next to play. After the last piece
        // only one entry remains, so the ball is not moved.
        if (currentStages_.size() >= 2) {
            PlaceBall(1);
        }
        OnStageComplete.Raise(currentStageNumber);
    } else {
        AnalyticsManager::LogEvent(GetEngine(), Names::LEVEL_DIE,
                                   {{Keys::SECS_IN_GAME, double(Seconds())}});
        // Remembered before the raise, so OnUpdate can tell this ball from the copy made for a
        // revival.
        lostBall_ = currentBall_;
        OnLevelEnded.Raise(false);
        if (Ball* ball = currentBall_.Get()) {
            ball->DestroyBall();
        }
    }

    if (isLevelComplete) {
        // Raised before logging, so the event carries the level just finished: with 4 stored,
        // level 5 was being played and 5 is logged. The flush follows at once to put the new
        // number in storage.
        SetLastCompletedLevelNumber(LastCompletedLevelNumber() + 1);
        GetEngine().Store().Flush();
        isLevelEnd_ = true;
        // Logged before OnLevelEnded(true), whose listeners reset the level's counts.
        StatisticsManager* statistics = StatisticsManager::Instance();
        AnalyticsManager::LogEvent(
            GetEngine(), Names::LEVEL_COMPLETED,
            {{Keys::LEVEL_NUMBER, double(LastCompletedLevelNumber())},
             {Keys::STAGES_NUMBER, double(currentStageNumber)},
             {Keys::SECS_IN_GAME, double(Seconds())},
             {Keys::ATTEMPTS_COUNT, double(statistics ? statistics->LevelAttemptsCount() : 0)},
             {Keys::REVIVES_COUNT, double(statistics ? statistics->LevelRevivesCount() : 0)}});
        OnLevelEnded.Raise(true);
    }
}

void LevelManager::OnUpdate() {
    Ball* ball = currentBall_.Get();
    if (isShoted_ && !isLevelEnd_ && ball) {
        shotSeconds_ += GetEngine().clock.DeltaTime();
        // StageEnd clears isShoted_, so the time limit fires once per shot. Returning here keeps
        // the height check below from handling the same ball again in this frame.
        if (shotSeconds_ >= LONGEST_SHOT_SECONDS) {
            StageEnd(false, false);
            return;
        }
    }
    if (ball == nullptr || ball->GetTransform().Position().y >= maxYPosition) {
        return;
    }
    // After completion every frame below the line only raises OnStageComplete again; before
    // it, a ball is lost once, not on each frame of its shrink.
    if (!isLevelEnd_ && lostBall_.Get() == ball) {
        return;
    }
    StageEnd(false, false);
}

// Takes down the ball, cue and pieces but leaves the stage number and the isLevelEnd_ flag for
// StartGame to reset. ResetGenerator destroys the pieces, so the list here is only emptied.
void LevelManager::ClearLevel() {
    if (Ball* ball = currentBall_.Get()) {
        GetScene().Destroy(&ball->Object());
    }
    isShoted_ = false;
    if (GameObject* cue = currentCue_.Get()) {
        // The cue is deinitialized while its object is still alive, ahead of the destroy.
        if (Cue* c = cue->GetComponent<Cue>()) {
            c->Deinitialize();
        }
        GetScene().Destroy(cue);
    }
    if (Generator* g = generator.Get()) {
        g->ResetGenerator();
    }
    currentStages_.clear();
    OnLevelDestroyed.Raise();
}

// A loss leaves the stored number alone, so the same level is built again.
void LevelManager::DeadScreenOnRestart() {
    ClearLevel();
    StartGame();
}

void LevelManager::RestartScreenOnRestartNew() {
    ClearLevel();
    StartGame();
}

// Continues the level in place: stage number, count and finished pieces stay, while the ball is
// replaced and the cue is pointed at the new one.
void LevelManager::DeadScreenOnReborn() {
    if (Ball* ball = currentBall_.Get()) {
        GetScene().Destroy(&ball->Object());
    }
    currentBall_ = CopyBall();
    if (Cue* cue = currentCue_ ? currentCue_->GetComponent<Cue>() : nullptr) {
        cue->SetBall(currentBall_.Get());
    }
    if (currentBall_) {
        OnBallCreated.Raise(currentBall_.Get());
    }
    size_t index = currentStageNumber == 1 ? 0 : 1;
    if (index >= currentStages_.size()) {
        return;
    }
    if (Generator* g = generator.Get()) {
        // A piece that has reported its end ignores further reports, so a fresh copy takes its
        // place. This comes before PlaceBall, which reads the start node of the new copy.
        currentStages_[index] = g->CreateExistedLevel(currentStages_[index].Get());
    }
    PlaceBall(index);
}

// StageEnd has already advanced the stored number, so StartGame builds the following level without
// a change here.
void LevelManager::EndScreenOnNextLevel() {
    ClearLevel();
    StartGame();
    GetEngine().Analytics().GameAnalytics().LevelUp(LastCompletedLevelNumber());
}

void LevelManager::DebugScreenOnSetLevel(int levelNumber) {
    ClearLevel();
    // The argument is stored as the last completed level, so passing 7 starts level 8.
    SetLastCompletedLevelNumber(levelNumber);
    StartGame();
}

void LevelManager::UiManagerOnSkip() {
    ClearLevel();
    int level = LastCompletedLevelNumber();
    // ClearLevel keeps the stage number, so the event still shows how far the skipped level got;
    // StartGame then sets it back to 1. With 4 stored, level 5 is skipped, 5 is stored and level 6
    // is built.
    AnalyticsManager::LogEvent(GetEngine(), Names::LEVEL_SKIP,
                               {{Keys::LEVEL_NUMBER, double(level)},
                                {Keys::STAGES_NUMBER, double(currentStageNumber)},
                                {Keys::SECS_IN_GAME, double(Seconds())}});
    SetLastCompletedLevelNumber(level + 1);
    StartGame();
}

void LevelManager::OnPause(bool paused) {
    if (!paused) {
        return;
    }
    // Values shared by both events are read once, so the two agree. The first adds the session's
    // attempts and revives, the second those of the level, with 0 when there is no statistics
    // manager.
    StatisticsManager* statistics = StatisticsManager::Instance();
    double level = LastCompletedLevelNumber();
    double stage = currentStageNumber;
    double seconds = Seconds();
    AnalyticsManager::LogEvent(GetEngine(), Names::SESSION_END,
                               {{Keys::LEVEL_NUMBER, level},
                                {Keys::STAGES_NUMBER, stage},
                                {Keys::SECS_IN_GAME, seconds},
                                {Keys::SESSION_ATTEMPTS_COUNT,
                                 double(statistics ? statistics->SessionAttemptsCount() : 0)},
                                {Keys::SESSION_REVIVES_COUNT,
                                 double(statistics ? statistics->SessionRevivesCount() : 0)}});
    AnalyticsManager::LogEvent(
        GetEngine(), Names::LEVEL_END,
        {{Keys::LEVEL_NUMBER, level},
         {Keys::STAGES_NUMBER, stage},
         {Keys::SECS_IN_GAME, seconds},
         {Keys::ATTEMPTS_COUNT, double(statistics ? statistics->LevelAttemptsCount() : 0)},
         {Keys::REVIVES_COUNT, double(statistics ? statistics->LevelRevivesCount() : 0)}});
}

} // namespace rv
