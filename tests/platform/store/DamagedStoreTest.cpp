// Store files damaged on disk, and disks that cannot be written: progress is never hidden,
// never invented, never written over without a word.
#include "platform/store/KeyValueStore.h"
#include "support/FailingVfs.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <vector>

namespace fs = std::filesystem;

namespace rv::test {
namespace {

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A player's progress: the level reached and a draw for each position of many levels.
std::map<std::string, int> Progress(int levels) {
    std::map<std::string, int> values = {{"LastCompletedLevelNumber", 57}, {"vibroOn", 1}};
    for (int level = 1; level <= levels; ++level) {
        for (int position = 0; position < 3; ++position) {
            values[std::to_string(level) + "_current_last_stage_number_" +
                   std::to_string(position)] = 100 + level * 3 + position;
        }
    }
    return values;
}

class DamagedStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "rv-damaged-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        path_ = dir_ + "/store.db";
    }
    void TearDown() override { fs::remove_all(dir_); }

    void Save(const std::map<std::string, int>& values) {
        std::ostringstream messages;
        auto store = KeyValueStore::Open(path_, messages);
        for (const auto& [key, value] : values) {
            store->SetInt(key, value);
        }
        ASSERT_TRUE(store->Flush());
        ASSERT_EQ(messages.str(), "");
    }

    std::unique_ptr<KeyValueStore> Open() {
        messages_.str("");
        return KeyValueStore::Open(path_, messages_);
    }

    // The values of the progress the store holds.
    static std::map<std::string, int> Held(const KeyValueStore& store,
                                           const std::map<std::string, int>& progress) {
        std::map<std::string, int> held;
        for (const auto& [key, value] : progress) {
            if (store.HasKey(key)) {
                held[key] = store.GetInt(key, 0);
            }
        }
        return held;
    }

    std::vector<std::string> Aside() const {
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("store.db.bad-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm")) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    std::string dir_;
    std::string path_;
    std::ostringstream messages_;
};

// Cut to 6 000 or 8 191 bytes the store opened without a word and loaded zeros as values
// (progress back at level 1, then saved over); cut to 4 097 bytes it loaded nothing and every
// save failed, the file never moved aside.
TEST_F(DamagedStoreTest, AFileCutShortIsMovedAsideAndItsWholePagesKept) {
    struct Case {
        const char* name;
        int levels;
        long cutFromEnd; // bytes cut from the end; 0: cut to `size`
        long size;
        bool someKept;
    };
    const Case cases[] = {
        {"small store cut to 6000 bytes", 2, 0, 6000, false},
        {"small store cut to 8191 bytes", 2, 0, 8191, false},
        {"small store cut to 4097 bytes", 2, 0, 4097, false},
        {"large store cut inside its last page", 300, 100, 0, true},
        {"large store cut to 6000 bytes", 300, 0, 6000, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        const std::map<std::string, int> progress = Progress(c.levels);
        Save(progress);
        const long whole = long(fs::file_size(path_));
        const long size = c.cutFromEnd ? whole - c.cutFromEnd : c.size;
        ASSERT_LT(size, whole);
        fs::resize_file(path_, std::uintmax_t(size));
        const std::string damaged = ReadBytes(path_);

        auto store = Open();
        auto lines = Lines(messages_.str());
        ASSERT_EQ(lines.size(), 1u) << messages_.str();
        EXPECT_NE(lines[0].find("store: " + path_ +
                                " is damaged (cut short: " + std::to_string(size) +
                                " bytes is not a whole number of 4096-byte pages); moved it to "),
                  std::string::npos)
            << lines[0];
        auto aside = Aside();
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(ReadBytes(aside[0]), damaged);

        // Whatever is kept is what was saved: no value read from the missing bytes.
        std::map<std::string, int> held = Held(*store, progress);
        for (const auto& [key, value] : held) {
            EXPECT_EQ(value, progress.at(key)) << key;
        }
        if (c.someKept) {
            EXPECT_GT(held.size(), progress.size() / 2) << lines[0];
            EXPECT_NE(lines[0].find("values that could still be read"), std::string::npos);
        }
        // The new store saves, and what it kept is on disk already.
        store->SetInt("after", 1);
        EXPECT_TRUE(store->Flush());
        store.reset();
        auto again = Open();
        EXPECT_EQ(messages_.str(), "");
        EXPECT_EQ(Held(*again, progress), held);
        EXPECT_EQ(again->GetInt("after", 0), 1);
    }
}

TEST_F(DamagedStoreTest, AFileDamagedInsideIsMovedAsideWithWhatSQLiteFound) {
    const std::map<std::string, int> progress = Progress(300);
    Save(progress);
    {
        // Garbage over the middle of the table's first page.
        std::fstream file(path_, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096 + 8);
        file << std::string(64, '\xA5');
    }
    auto store = Open();
    auto lines = Lines(messages_.str());
    ASSERT_EQ(lines.size(), 1u) << messages_.str();
    EXPECT_NE(lines[0].find("store: " + path_ + " is damaged ("), std::string::npos) << lines[0];
    EXPECT_EQ(Aside().size(), 1u);
    for (const auto& [key, value] : Held(*store, progress)) {
        EXPECT_EQ(value, progress.at(key)) << key;
    }
    store->SetInt("after", 2);
    EXPECT_TRUE(store->Flush());
}

// A full disk or a read-only folder hid progress that was still readable: the game started
// from level 1 and said only that it could not open the store.
TEST_F(DamagedStoreTest, ADiskThatCannotBeWrittenLoadsProgressReadOnly) {
    const std::map<std::string, int> progress = Progress(20);
    for (FailingVfs::Mode mode : {FailingVfs::Mode::FullDisk, FailingVfs::Mode::ReadOnly}) {
        SCOPED_TRACE(mode == FailingVfs::Mode::FullDisk ? "full disk" : "read-only folder");
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        Save(progress);
        const std::string before = ReadBytes(path_);
        {
            FailingVfs vfs(mode);
            auto store = Open();
            auto lines = Lines(messages_.str());
            ASSERT_EQ(lines.size(), 1u) << messages_.str();
            EXPECT_NE(lines[0].find("store: could not open " + path_ + " for writing ("),
                      std::string::npos)
                << lines[0];
            EXPECT_NE(lines[0].find("; loaded its " + std::to_string(progress.size()) +
                                    " values read-only; progress will not be saved this session"),
                      std::string::npos)
                << lines[0];
            EXPECT_EQ(Held(*store, progress), progress);
            store->SetInt("LastCompletedLevelNumber", 58);
            EXPECT_EQ(store->GetInt("LastCompletedLevelNumber", 0), 58);
            EXPECT_FALSE(store->Flush());
            EXPECT_EQ(Lines(messages_.str()).size(), 1u);
        }
        EXPECT_EQ(ReadBytes(path_), before);
        EXPECT_TRUE(Aside().empty());
    }
}

// A disk that fills while the game runs: one message, the progress kept for the run, and
// saved once there is room again.
TEST_F(DamagedStoreTest, ADiskThatFillsDuringTheRunSaysSoOnceAndKeepsTheProgress) {
    const std::map<std::string, int> progress = Progress(5);
    Save(progress);
    FailingVfs vfs(FailingVfs::Mode::Working);
    auto store = Open();
    ASSERT_EQ(messages_.str(), "");
    vfs.SetMode(FailingVfs::Mode::FullDisk);
    for (int level = 58; level < 62; ++level) {
        store->SetInt("LastCompletedLevelNumber", level);
        EXPECT_FALSE(store->Flush());
    }
    auto lines = Lines(messages_.str());
    ASSERT_EQ(lines.size(), 1u) << messages_.str();
    EXPECT_NE(lines[0].find("store: could not save to " + path_ + " ("), std::string::npos)
        << lines[0];
    EXPECT_EQ(store->GetInt("LastCompletedLevelNumber", 0), 61);
    EXPECT_EQ(store->GetInt("vibroOn", 0), 1);

    vfs.SetMode(FailingVfs::Mode::Working);
    EXPECT_TRUE(store->Flush());
    store.reset();
    EXPECT_EQ(Open()->GetInt("LastCompletedLevelNumber", 0), 61);
}

} // namespace
} // namespace rv::test
