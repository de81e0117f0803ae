// Fails when an #include under <root>/src runs against the layer table of
// docs/architecture.md: every file may include its own layer and what its layer builds on,
// directly or through the layers below.
//
//   include_check ROOT TABLE_FILE

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the layer table from between two markers in a document, works out for each layer the full
// set of layers it may use, and then holds the project includes found under src against those
// sets. The table has to be read and expanded first, because a wrong table ends the run before a
// source file is opened. Faults in the sources are collected and reported together. The exit code
// is 0 when all is in order, 1 for faults in the sources and 2 for wrong arguments or an unusable
// table.
const char* const kBegin = "<!-- include-table -->";
const char* const kEnd = "<!-- /include-table -->";

// The layer of a path under src/ (a file, or what an include names): a subsystem of
// platform/, the engine (platform's own files), app, or the game (every other folder).
std::string LayerOf(const std::string& path) {
    size_t slash = path.find('/');
    // A file directly under src has no folder and so no layer. No table row can have an empty
    // name, so main reports such a file.
    if (slash == std::string::npos) {
        return "";
    }
    std::string top = path.substr(0, slash);
    if (top == "platform") {
        size_t second = path.find('/', slash + 1);
        // "platform/ui/Text.h" gives "ui", while a file directly in platform has no second slash
        // and gives "engine".
        return second == std::string::npos ? "engine" : path.substr(slash + 1, second - slash - 1);
    }
    return top == "app" ? "app" : "game";
}

// Tells the project's headers from others by their first folder: "ui/StagesBar.h" counts, "vector"
// and "gtest/gtest.h" do not. A new top folder under src needs an entry here, or includes of it go
// unchecked.
bool IsProjectInclude(const std::string& include) {
    static const std::set<std::string> tops = {"platform", "flow",     "play", "table",
                                               "ui",       "services", "app"};
    size_t slash = include.find('/');
    return slash != std::string::npos && tops.count(include.substr(0, slash)) > 0;
}

// Layer -> the layers named in its "Builds on" column.
bool ReadTable(const std::string& file, std::map<std::string, std::vector<std::string>>& table) {
    std::ifstream in(file);
    if (!in) {
        std::cerr << file << ": cannot be read\n";
        return false;
    }
    std::string line;
    bool inside = false;
    // Captures the first and third cells: "| ui | Widgets | engine, math |" gives "ui" and "
    // engine, math ". Layer names are lowercase letters only, so a capitalised heading and the
    // dashed rule under it do not match.
    const std::regex row(R"(^\|\s*([a-z]+)\s*\|[^|]*\|([^|]*)\|)");
    const std::regex name("[a-z]+");
    while (std::getline(in, line)) {
        if (line.find(kBegin) != std::string::npos) {
            inside = true;
        } else if (line.find(kEnd) != std::string::npos) {
            inside = false;
        } else if (std::smatch m; inside && std::regex_search(line, m, row)) {
            // Creates the entry even when the third cell names nothing, so a bottom layer still
            // counts as having a row.
            std::vector<std::string>& below = table[m[1]];
            // The regex iterator points into this string, so it needs a named copy that outlives
            // the loop.
            std::string deps = m[2];
            // Each run of lowercase letters is taken as a layer name; a stray word in the cell is
            // later rejected by Reach for having no row.
            for (auto it = std::sregex_iterator(deps.begin(), deps.end(), name);
                 it != std::sregex_iterator(); ++it) {
                below.push_back(it->str());
            }
        }
    }
    if (table.empty()) {
        std::cerr << file << ": no layer table between " << kBegin << " and " << kEnd << "\n";
        return false;
    }
    return true;
}

// Every layer reachable from `layer`; false when the table is wrong (a cycle, a name
// without a row).
bool Reach(const std::map<std::string, std::vector<std::string>>& table, const std::string& layer,
           std::set<std::string>& reached, std::vector<std::string>& path) {
    // The lookup throws for an unknown layer. main passes only the table's own keys, and the
    // recursion checks for a row first.
    for (const std::string& below : table.at(layer)) {
        // The path holds the chain from the starting layer down to this one, so meeting a member
        // again is a cycle: with ui on engine and engine on ui, the path is ui, engine when ui
        // turns up.
        if (std::find(path.begin(), path.end(), below) != path.end() || below == path.front()) {
            std::cerr << "layer table: cycle through " << below << "\n";
            return false;
        }
        if (!table.count(below)) {
            std::cerr << "layer table: " << layer << " builds on " << below
                      << ", which has no row\n";
            return false;
        }
        // A layer reached by two routes is expanded only once.
        if (reached.insert(below).second) {
            path.push_back(below);
            if (!Reach(table, below, reached, path)) {
                return false;
            }
            // Leaves only the current chain on the path; a layer left behind would make a second,
            // legitimate route to it look like a cycle.
            path.pop_back();
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: include_check ROOT TABLE_FILE\n";
        return 2;
    }
    const fs::path src = fs::path(argv[1]) / "src";
    std::map<std::string, std::vector<std::string>> table;
    if (!ReadTable(argv[2], table)) {
        return 2;
    }
    std::map<std::string, std::set<std::string>> allowed;
    for (const auto& [layer, below] : table) {
        std::vector<std::string> path{layer};
        if (!Reach(table, layer, allowed[layer], path)) {
            return 2;
        }
        // Reach records only what lies below, so the layer's right to include itself is added
        // here.
        allowed[layer].insert(layer);
    }

    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps the reports in the same order from run to run.
    std::sort(files.begin(), files.end());

    const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    int faults = 0;
    int checked = 0;
    for (const fs::path& file : files) {
        // The generic form has forward slashes on each platform, which LayerOf splits on.
        std::string rel = fs::relative(file, src).generic_string();
        std::string layer = LayerOf(rel);
        if (!table.count(layer)) {
            std::cerr << "src/" << rel << ": folder " << layer
                      << " has no row in the layer table\n";
            ++faults;
            // One fault stands for the whole file, since without a row there is nothing to hold
            // its includes against.
            continue;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, include) || !IsProjectInclude(m[1])) {
                continue;
            }
            // Counts project includes only, so the closing total leaves out library headers.
            ++checked;
            std::string target = LayerOf(m[1]);
            if (!allowed[layer].count(target)) {
                std::cerr << "src/" << rel << ":" << number << ": " << layer << " may not include "
                          << m[1] << "\n";
                ++faults;
            }
        }
    }
    if (faults > 0) {
        std::cerr << faults << " include(s) against the layer table\n";
        return 1;
    }
    std::cout << checked << " includes in " << files.size() << " files follow the layer table\n";
    return 0;
}
