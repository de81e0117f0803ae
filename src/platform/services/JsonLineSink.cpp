/*
 * Writes records to a file, and silently drops them when it did not open.
 */
#include "platform/services/JsonLineSink.h"

namespace rv {

JsonLinesFile::JsonLinesFile(const std::string& path, bool append)
    : out_(path, append ? std::ios::app : std::ios::trunc) {}

void JsonLinesFile::Write(const nlohmann::ordered_json& line) {
    if (!out_.is_open()) {
        return;
    }
    // Without an indent, dump escapes line breaks, so a record stays on one line.
    out_ << line.dump() << '\n';
    out_.flush();
}

} // namespace rv
