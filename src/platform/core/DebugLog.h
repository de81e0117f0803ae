#pragma once
// The game's debug log: the latest lines kept for tests to read and, in the app, written to
// its error stream as they come. Only the latest are kept, so a long session does not grow.

#include "platform/core/RecentList.h"

#include <ostream>
#include <string>
#include <vector>

namespace rv {

class DebugLog {
public:
    static constexpr size_t KEPT_LINES = 256;

    void Log(const std::string& line) {
        lines_.Push(line);
        if (out_) {
            *out_ << line << '\n';
        }
    }
    // The latest lines, at least KEPT_LINES / 2 of them once that many were logged.
    const std::vector<std::string>& Lines() const { return lines_.Items(); }
    // The stream must outlive the log, or be unset first.
    void SetOutput(std::ostream* out) { out_ = out; }

private:
    RecentList<std::string, KEPT_LINES> lines_;
    std::ostream* out_ = nullptr;
};

} // namespace rv
