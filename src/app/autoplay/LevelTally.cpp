/*
 * Subscribes to the game's class-wide level and skip events for as long as the object lives and
 * turns them into one record per run of attempts at a level. A start opens a record or adds an
 * attempt to the last one; a win or a skip then marks that last record and raises the finished
 * count. Print reports from the records and that same count.
 */
#include "app/autoplay/LevelTally.h"

#include "flow/LevelManager.h"
#include "ui/UiManager.h"

#include <cstdio>

namespace rv {

LevelTally::LevelTally(int levels) : target_(levels) {
    // Each subscription has its match in the destructor, so that no event calls a destroyed tally.
    LevelManager::OnLevelStarted.Subscribe(this, &LevelTally::LevelManager_OnLevelStarted);
    LevelManager::OnLevelEnded.Subscribe(this, &LevelTally::LevelManager_OnLevelEnded);
    UiManager::OnSkip.Subscribe(this, &LevelTally::UiManager_OnSkip);
}

LevelTally::~LevelTally() {
    LevelManager::OnLevelStarted.Unsubscribe(this, &LevelTally::LevelManager_OnLevelStarted);
    LevelManager::OnLevelEnded.Unsubscribe(this, &LevelTally::LevelManager_OnLevelEnded);
    UiManager::OnSkip.Unsubscribe(this, &LevelTally::UiManager_OnSkip);
}

void LevelTally::LevelManager_OnLevelStarted(const std::vector<Handle<Level>>& levels,
                                             int levelNumber) {
    // Only the last record is compared: starts of levels 4, 4, 5 give level 4 two attempts and
    // level 5 one, while a return to 4 after that opens a new record.
    if (records_.empty() || records_.back().level != levelNumber) {
        records_.push_back({levelNumber, 0, int(levels.size()), false, false});
    }
    ++records_.back().attempts;
}

void LevelTally::LevelManager_OnLevelEnded(bool isLevelComplete) {
    // A loss changes nothing here; its attempt was counted at the start.
    if (isLevelComplete && !records_.empty() && !records_.back().won) {
        records_.back().won = true;
        ++finished_;
    }
}

void LevelTally::UiManager_OnSkip() {
    if (!records_.empty() && !records_.back().won) {
        records_.back().skipped = true;
        ++finished_;
    }
}

void LevelTally::Print(std::ostream& out) const {
    out << "level  stages  attempts  result\n";
    int won = 0, first = 0, attempts = 0;
    for (const Record& r : records_) {
        const char* result = r.won       ? (r.attempts == 1 ? "won at the first attempt" : "won")
                             : r.skipped ? "skipped"
                                         : "not finished";
        char line[96];
        std::snprintf(line, sizeof line, "%5d  %6d  %8d  %s\n", r.level, r.stages, r.attempts,
                      result);
        out << line;
        won += r.won ? 1 : 0;
        first += r.won && r.attempts == 1 ? 1 : 0;
        attempts += r.attempts;
    }
    size_t played = records_.size();
    char line[160];
    // With nothing played the share prints as 0.0 instead of dividing by zero; 2 first wins in 3
    // records print 66.7 %.
    std::snprintf(line, sizeof line,
                  "levels won: %d of %zu played, %d at the first attempt (%.1f %%); %d attempts\n",
                  won, played, first, played ? 100.0 * first / double(played) : 0.0, attempts);
    out << line;
    if (target_ > 0 && finished_ < target_) {
        out << "the run ended after " << finished_ << " of the " << target_
            << " levels asked for\n";
    }
}

} // namespace rv
