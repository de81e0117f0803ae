#pragma once
// The game's debug log: lines kept for tests to read and, in the app, written to its error
// stream as they come.

#include <ostream>
#include <string>
#include <vector>

namespace rv {

class DebugLog {
public:
    void Log(const std::string& line) {
        lines_.push_back(line);
        if (out_) {
            *out_ << line << '\n';
        }
    }
    const std::vector<std::string>& Lines() const { return lines_; }
    // The stream must outlive the log, or be unset first.
    void SetOutput(std::ostream* out) { out_ = out; }

private:
    std::vector<std::string> lines_;
    std::ostream* out_ = nullptr;
};

} // namespace rv
