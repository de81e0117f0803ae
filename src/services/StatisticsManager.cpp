/*
 * Counts lost attempts and dead-screen restarts in two scopes at once: the per-level counts live
 * in the engine's store, the per-session ones in members. The level-end and restart events drive
 * both, and a level end reported as true clears only the stored pair. Pausing zeroes the session
 * counts and resuming restarts the session clock, so a session runs from start or resume to the
 * next pause.
 */
#include "services/StatisticsManager.h"

#include "flow/LevelManager.h"
#include "platform/Engine.h"
#include "ui/DeadScreen.h"

namespace rv {

int StatisticsManager::LevelAttemptsCount() const {
    return GetEngine().Store().GetInt(LEVEL_ATTEMPTS_COUNT_KEY, 0);
}

void StatisticsManager::SetLevelAttemptsCount(int value) {
    GetEngine().Store().SetInt(LEVEL_ATTEMPTS_COUNT_KEY, value);
}

int StatisticsManager::LevelRevivesCount() const {
    return GetEngine().Store().GetInt(LEVEL_REVIVES_COUNT_KEY, 0);
}

void StatisticsManager::SetLevelRevivesCount(int value) {
    GetEngine().Store().SetInt(LEVEL_REVIVES_COUNT_KEY, value);
}

float StatisticsManager::SecInSession() const {
    // Whole seconds of a span measured to the fraction, so 59.9 s reads 59 wherever the
    // session began within its second. C++ keeps the sign of a negative span, as wanted.
    auto elapsed = int64_t(GetEngine().Time().NowSeconds() - openTime_);
    // The remainder drops the whole minutes: 125.4 s becomes 125 and then 5, and a span of -5.5 s
    // becomes -5.
    return float(elapsed % 60);
}

void StatisticsManager::LevelManagerOnLevelEnded(bool end) {
    if (end) {
        SetLevelAttemptsCount(0);
        SetLevelRevivesCount(0);
    } else {
        // Read back from the store with a default of 0, so the first loss on a fresh store writes
        // 1.
        SetLevelAttemptsCount(LevelAttemptsCount() + 1);
        ++sessionAttemptsCount_;
    }
}

void StatisticsManager::DeadScreenOnRestart() {
    SetLevelRevivesCount(LevelRevivesCount() + 1);
    ++sessionRevivesCount_;
}

void StatisticsManager::OnCreate() {
    LevelManager::OnLevelEnded.Subscribe(this, &StatisticsManager::LevelManagerOnLevelEnded);
    DeadScreen::OnRestart.Subscribe(this, &StatisticsManager::DeadScreenOnRestart);
}

void StatisticsManager::OnStart() {
    openTime_ = GetEngine().Time().NowSeconds();
    instance_ = this;
}

void StatisticsManager::OnPause(bool paused) {
    if (paused) {
        sessionRevivesCount_ = 0;
        sessionAttemptsCount_ = 0;
    } else {
        openTime_ = GetEngine().Time().NowSeconds();
    }
}

void StatisticsManager::OnDestroy() {
    LevelManager::OnLevelEnded.Unsubscribe(this, &StatisticsManager::LevelManagerOnLevelEnded);
    DeadScreen::OnRestart.Unsubscribe(this, &StatisticsManager::DeadScreenOnRestart);
}

} // namespace rv
