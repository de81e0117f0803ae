#pragma once
// Reads one file of scene data into JSON within the loader's limits. Never throws: an
// unreadable file, a folder, bad JSON, a number out of range or too deep a nesting is a
// problem naming the file, and the line where it is known.

#include "platform/core/LoadErrors.h"

#include <nlohmann/json.hpp>

#include <string>

namespace rv {

class JsonFile {
public:
    // The file at path, shown in problems as shownAs; its top must be a JSON object.
    static bool Read(const std::string& path, const std::string& shownAs, nlohmann::json& out,
                     LoadErrors& errors);
    // The same for text already in memory.
    static bool Parse(const std::string& text, const std::string& shownAs, nlohmann::json& out,
                      LoadErrors& errors);
};

} // namespace rv
