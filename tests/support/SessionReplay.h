#pragma once
// A session a DragPlayer played, replayed in the real executable with --input: the same
// stored start (won levels), the same seed and clock, and the trace read back. The script is
// kept in $ROLVANE_SESSION_DIR when that is set, to replay it in a window by eye or for
// screenshots.

#include "flow/LevelManager.h"
#include "platform/store/KeyValueStore.h"
#include "support/DragPlayer.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rv::test {

inline std::vector<nlohmann::ordered_json> ReadTraceFile(const std::filesystem::path& path) {
    std::vector<nlohmann::ordered_json> lines;
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
        lines.push_back(nlohmann::ordered_json::parse(text));
    }
    return lines;
}

// name names the session's files under base; size is "WxH"; won >= 0 is stored before the
// run; options are further command-line options (--ads ...).
inline std::vector<nlohmann::ordered_json>
ReplaySession(DragPlayer& player, const std::filesystem::path& base, const std::string& name,
              const std::string& size, int won, const std::string& options = "") {
    namespace fs = std::filesystem;
    fs::path data = base / (name + "-data");
    fs::create_directories(data);
    if (won >= 0) {
        // Written as the game would have left it. (A second game in this process would
        // share the class-wide events with the player's.)
        std::ostringstream messages;
        auto store = KeyValueStore::Open((data / "store.db").string(), messages);
        store->SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, won);
        store->Flush();
    }
    fs::path script = base / (name + ".txt");
    std::ofstream(script) << "# " << name << " at " << size << "\n" << player.script;
    if (const char* keep = std::getenv("ROLVANE_SESSION_DIR")) {
        fs::copy_file(script, fs::path(keep) / (name + "-" + size + ".txt"),
                      fs::copy_options::overwrite_existing);
    }
    fs::path trace = base / (name + ".jsonl");
    RunResult run =
        RunRolvane("--headless --size " + size + " --seed 1 --clock 2026-12-22T10:00:00 " +
                   options + " --frames " + std::to_string(player.Frame()) + " --data-dir " +
                   data.string() + " --input " + script.string() + " --trace " + trace.string());
    EXPECT_EQ(run.status, 0) << run.output;
    return ReadTraceFile(trace);
}

} // namespace rv::test
