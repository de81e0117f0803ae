// A terminal's Ctrl-C and a desktop logout's SIGTERM end the run as the close button does.
#include "flow/LevelManager.h"
#include "platform/store/KeyValueStore.h"
#include "support/RunRolvane.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace rv::test {
namespace {

namespace fs = std::filesystem;

std::map<std::string, int> StoredValues(const fs::path& db) {
    std::map<std::string, int> values;
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(handle, "SELECT name, value FROM kv", -1, &stmt, nullptr) ==
            SQLITE_OK) {
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                values[reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0))] =
                    sqlite3_column_int(stmt, 1);
            }
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(handle);
    return values;
}

// A data folder whose player has completed level 40, so the next level is drawn, not prebuilt.
fs::path DataFolderAtLevel41(const std::string& name) {
    fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ostringstream messages;
    auto store = KeyValueStore::Open((dir / "store.db").string(), messages);
    store->SetInt(LevelManager::LAST_COMPLETED_LEVEL_NUMBER_KEY, 40);
    EXPECT_TRUE(store->Flush()) << messages.str();
    return dir;
}

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Starts the executable, waits until the level has started (its trace says so), sends the
// signal and returns the exit status (-1 if a signal ended it).
int RunUntilSignal(const fs::path& data, int signal, const std::string& extraEnv) {
    fs::path trace = data / "trace.jsonl";
    pid_t pid = fork();
    if (pid == 0) {
        if (!extraEnv.empty()) {
            putenv(const_cast<char*>(extraEnv.c_str()));
        }
        std::string dataArg = data.string(), traceArg = trace.string();
        execl(ROLVANE_EXE, ROLVANE_EXE, "--frames", "10000000", "--seed", "5", "--data-dir",
              dataArg.c_str(), "--trace", traceArg.c_str(),
              extraEnv.empty() ? "--headless" : "--size=270x480", static_cast<char*>(nullptr));
        _exit(127);
    }
    for (int i = 0; i < 400 && ReadFile(trace).find("OnLevelStarted") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Some frames into the level.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A signal ended the game without the save a clean quit makes: the draw of level 41 and the
// attempt counted were lost.
TEST(QuitSignalTest, ASignalInTheMiddleOfALevelKeepsWhatACleanQuitKeeps) {
    fs::path clean = DataFolderAtLevel41("quit-clean");
    RunResult quit = RunRolvane("--headless --frames 120 --seed 5 --data-dir " + clean.string());
    ASSERT_EQ(quit.status, 0) << quit.output;
    std::map<std::string, int> expected = StoredValues(clean / "store.db");
    // More than the level number we put there: the draw of the level and its statistics.
    ASSERT_GT(expected.size(), 2u);

    struct Case {
        const char* name;
        int signal;
        std::string env;
    };
    const Case cases[] = {
        {"SIGTERM headless", SIGTERM, ""},
        {"SIGINT headless", SIGINT, ""},
        {"SIGTERM in a window", SIGTERM, "SDL_VIDEODRIVER=offscreen"},
    };
    for (const Case& c : cases) {
        fs::path data = DataFolderAtLevel41(std::string("quit-signal-") + std::to_string(c.signal) +
                                            (c.env.empty() ? "" : "-window"));
        EXPECT_EQ(RunUntilSignal(data, c.signal, c.env), 0) << c.name;
        EXPECT_EQ(StoredValues(data / "store.db"), expected) << c.name;
        // The trace was closed whole: its last line is complete.
        std::string trace = ReadFile(data / "trace.jsonl");
        EXPECT_FALSE(trace.empty()) << c.name;
        EXPECT_EQ(trace.back(), '\n') << c.name;
    }
}

} // namespace
} // namespace rv::test
