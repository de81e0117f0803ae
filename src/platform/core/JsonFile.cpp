/*
 * Turns a file or a text in memory into a JSON object, recording a problem and returning false at
 * the first check that fails. Reading goes from file type and size to the bytes, then hands over
 * to the parsing step, which checks size and nesting before the JSON library sees the text. Byte
 * offsets found along the way become line numbers for the messages.
 */
#include "platform/core/JsonFile.h"

#include "platform/core/SceneLimits.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace rv {

namespace {

int LineAt(const std::string& text, size_t offset) {
    offset = std::min(offset, text.size());
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + long(offset), '\n'));
}

// The JSON library parses without recursion but copies and compares recursively, so depth is
// refused before parsing. Brackets inside strings do not count.
size_t FindTooDeep(const std::string& text) {
    // Nesting exactly at the limit passes; the result is the offset of the first bracket that goes
    // one deeper, or npos.
    int depth = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Steps over the escaped character, so that \" does not end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > SceneLimits::MAX_NESTING) {
                return i;
            }
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return std::string::npos;
}

} // namespace

bool JsonFile::Read(const std::string& path, const std::string& shownAs, nlohmann::json& out,
                    LoadErrors& errors) {
    std::error_code ec;
    fs::file_status status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        errors.Add(shownAs, "", "", "cannot open the file");
        return false;
    }
    if (fs::is_directory(status)) {
        errors.Add(shownAs, "", "", "is a folder, not a file");
        return false;
    }
    if (!fs::is_regular_file(status)) {
        errors.Add(shownAs, "", "", "is not a regular file");
        return false;
    }
    std::uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        errors.Add(shownAs, "", "", "cannot read the file (" + ec.message() + ")");
        return false;
    }
    if (size > SceneLimits::MAX_FILE_BYTES) {
        errors.Add(shownAs, "", "",
                   "the file is " + std::to_string(size) +
                       " bytes; a scene file may hold at most " +
                       std::to_string(SceneLimits::MAX_FILE_BYTES) + " bytes");
        return false;
    }
    // Binary mode keeps the bytes as they are on disk, matching the size measured above.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        errors.Add(shownAs, "", "",
                   std::string("cannot open the file (") + std::strerror(errno) + ")");
        return false;
    }
    // Read no further than the limit, in case the file grows while it is read.
    std::string text(static_cast<size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file that shrank since it was measured gives fewer bytes; the unread tail of zeros is cut
    // off here.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) {
        errors.Add(shownAs, "", "", "cannot read the file");
        return false;
    }
    return Parse(text, shownAs, out, errors);
}

bool JsonFile::Parse(const std::string& text, const std::string& shownAs, nlohmann::json& out,
                     LoadErrors& errors) {
    // Checked again because text in memory arrives here without passing the file size check.
    if (text.size() > SceneLimits::MAX_FILE_BYTES) {
        errors.Add(shownAs, "", "",
                   "the file is " + std::to_string(text.size()) +
                       " bytes; a scene file may hold at most " +
                       std::to_string(SceneLimits::MAX_FILE_BYTES) + " bytes");
        return false;
    }
    if (size_t at = FindTooDeep(text); at != std::string::npos) {
        errors.Add(shownAs, "", "",
                   "lists and objects nest more than " + std::to_string(SceneLimits::MAX_NESTING) +
                       " deep",
                   LineAt(text, at));
        return false;
    }
    try {
        // The arguments after the text mean no callback, errors thrown as exceptions, and comments
        // ignored.
        out = nlohmann::json::parse(text, nullptr, true, true);
    } catch (const nlohmann::json::parse_error& e) {
        // The library counts bytes from 1 and LineAt from 0, hence the step back by one.
        errors.Add(shownAs, "", "", std::string("not valid JSON: ") + e.what(),
                   LineAt(text, e.byte > 0 ? e.byte - 1 : 0));
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number too large for a double, say; the library names the text it could not take.
        std::string what = e.what();
        int line = 0;
        size_t open = what.find('\''), close = what.rfind('\'');
        // Needs at least one character between the first and last quote; otherwise the line stays
        // 0.
        if (open != std::string::npos && close > open + 1) {
            size_t at = text.find(what.substr(open + 1, close - open - 1));
            line = at == std::string::npos ? 0 : LineAt(text, at);
        }
        errors.Add(shownAs, "", "", std::string("not valid JSON: ") + what, line);
        return false;
    }
    // By now out already holds the parsed value, so the caller has to go by the return value and
    // not by what out contains.
    if (!out.is_object()) {
        errors.Add(shownAs, "", "", "expected an object at the top of the file");
        return false;
    }
    return true;
}

} // namespace rv
