// The debug log keeps its latest lines in order, and no more than a bounded number of them,
// however long the session; every line still reaches the output.
#include "platform/core/DebugLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace rv::test {
namespace {

TEST(DebugLog, KeepsTheLatestLinesInOrderAndABoundedNumber) {
    DebugLog log;
    std::ostringstream out;
    log.SetOutput(&out);
    const int count = int(DebugLog::KEPT_LINES) * 10 + 7;
    for (int i = 0; i < count; ++i) {
        log.Log("line " + std::to_string(i));
        ASSERT_LE(log.Lines().size(), DebugLog::KEPT_LINES);
    }
    const std::vector<std::string>& lines = log.Lines();
    ASSERT_GE(lines.size(), DebugLog::KEPT_LINES / 2);
    for (size_t k = 0; k < lines.size(); ++k) {
        EXPECT_EQ(lines[k], "line " + std::to_string(count - int(lines.size()) + int(k)));
    }
    EXPECT_NE(out.str().find("line 0\nline 1\n"), std::string::npos);
    EXPECT_NE(out.str().find("line " + std::to_string(count - 1) + "\n"), std::string::npos);
}

} // namespace
} // namespace rv::test
