#pragma once
// The text form of recorded or hand-written input: one frame-stamped event a line, in window
// pixels with the origin at the top-left corner (see docs/input-script.md).
//
//   # a comment
//   12 down 270 480
//   14 move 270 530
//   20 up 270 600
//   30 key q
//   31 text 25

#include "platform/input/InputEvent.h"

#include <string>
#include <string_view>
#include <vector>

namespace rv {

// An event of a script: positions still from the top-left, as written.
struct ScriptedInput {
    long frame = 0;
    InputEvent event;
    int line = 0;
};

class InputScript {
public:
    // Every problem is added to `errors` as "file:line: what is wrong"; false when there is any.
    static bool Parse(std::string_view text, const std::string& fileName,
                      std::vector<ScriptedInput>& out, std::vector<std::string>& errors);
    // Scripts larger than this are refused unread: an hour of recorded play is about 3 MB.
    static constexpr size_t MAX_BYTES = 16u << 20;
    static bool Read(const std::string& path, std::vector<ScriptedInput>& out,
                     std::vector<std::string>& errors);
    // One line, without the line break; `event` positions from the top-left.
    static std::string FormatLine(long frame, const InputEvent& event);
    // Whether `name` is a key the scripts and the window know ("q", "return", "left shift").
    static bool IsKeyName(std::string_view name);
};

} // namespace rv
