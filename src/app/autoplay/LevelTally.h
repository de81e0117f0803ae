#pragma once
// Counts a run's levels as the game reports them: for each level number played, the attempts
// made on it, its stages and whether it was won (or skipped), so that a run can end after a
// number of levels and say how they went.

#include "platform/core/Handle.h"

#include <ostream>
#include <vector>

namespace rv {

class Level;

class LevelTally {
public:
    struct Record {
        int level = 0;
        int attempts = 0;
        int stages = 0;
        bool won = false;
        bool skipped = false;
    };

    // levels: how many finished levels end the run; 0 never.
    explicit LevelTally(int levels);
    ~LevelTally();
    LevelTally(const LevelTally&) = delete;
    LevelTally& operator=(const LevelTally&) = delete;

    bool Done() const { return target_ > 0 && finished_ >= target_; }
    const std::vector<Record>& Records() const { return records_; }
    // One line per level, then the totals.
    void Print(std::ostream& out) const;

private:
    void LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& levels, int levelNumber);
    void LevelManager_OnLevelEnded(bool isLevelComplete);
    void UiManager_OnSkip();

    int target_;
    int finished_ = 0;
    std::vector<Record> records_;
};

} // namespace rv
