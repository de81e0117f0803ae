#pragma once
// The counters the level reports carry: attempts and restarts per level (stored) and per
// session (memory), and the seconds part of the session's length.
//
// Scene fields: none.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace rv {

class StatisticsManager : public Component {
public:
    static constexpr const char* LEVEL_ATTEMPTS_COUNT_KEY = "LevelAttemptsCount";
    static constexpr const char* LEVEL_REVIVES_COUNT_KEY = "LevelRevivesCount";

    // Set when the one statistics object first becomes active; null before and once it is gone.
    static StatisticsManager* Instance() { return instance_.Get(); }

    // Lost attempts on the current level, kept in the store (not flushed).
    int LevelAttemptsCount() const;
    void SetLevelAttemptsCount(int value);
    // Restarts from the dead screen on the current level, kept the same way.
    int LevelRevivesCount() const;
    void SetLevelRevivesCount(int value);
    float SessionAttemptsCount() const { return float(sessionAttemptsCount_); }
    float SessionRevivesCount() const { return float(sessionRevivesCount_); }
    // Only the seconds part (0..59) of the time since the session began; negative when the
    // clock was set back.
    float SecInSession() const;

    void LevelManagerOnLevelEnded(bool end);
    void DeadScreenOnRestart();

    void OnCreate() override;
    void OnStart() override;
    void OnPause(bool paused) override;
    void OnDestroy() override;

private:
    static inline Handle<StatisticsManager> instance_;

    int sessionRevivesCount_ = 0;
    int sessionAttemptsCount_ = 0;
    // When the session began: local seconds with their fraction.
    double openTime_ = 0;
};

} // namespace rv
