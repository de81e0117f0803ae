#pragma once
// The game's debug log: the latest lines kept for tests to read and, in the app, written to
// its error stream as they come. Only the latest are kept, so a long session does not grow.

#include <ostream>
#include <string>
#include <vector>

namespace rv {

class DebugLog {
public:
    static constexpr size_t KEPT_LINES = 256;

    void Log(const std::string& line) {
        if (lines_.size() >= KEPT_LINES) {
            lines_.erase(lines_.begin(), lines_.begin() + KEPT_LINES / 2);
        }
        lines_.push_back(line);
        if (out_) {
            *out_ << line << '\n';
        }
    }
    // The latest lines, at least KEPT_LINES / 2 of them once that many were logged.
    const std::vector<std::string>& Lines() const { return lines_; }
    // The stream must outlive the log, or be unset first.
    void SetOutput(std::ostream* out) { out_ = out; }

private:
    std::vector<std::string> lines_;
    std::ostream* out_ = nullptr;
};

} // namespace rv
