/*
 * Checks that a key-value store of integers keeps its values in memory, on disk, and across failed
 * writes, foreign files and a killed process. The disk fixture gives each test a fresh temporary
 * folder, a store path inside it and one message stream, and the tests read that stream to count
 * what the store reported. A plain SQLite connection inspects the file from outside, holds locks
 * against the store, or builds files that the store has to refuse. Stores are opened, flushed and
 * reopened in that order, because only reopening shows what reached the disk. The last test forks
 * a child that keeps flushing, kills it, and compares the reopened store with the values the child
 * reported through a pipe.
 */
#include "platform/store/KeyValueStore.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace rv {
namespace {

// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening truncates whatever was there, and the temporary stream closes at the end of the
// statement, so the bytes are in the file before the next line runs.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Splits at newlines. A final newline adds no extra element, so "one\n" gives one line, and the
// tests can use the size as a count of messages.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

// A plain connection, standing in for another program or for a look at what is on disk.
class RawDb {
public:
    // sqlite3_open creates a missing database, so the same class can build new files and inspect
    // existing ones. A failure here is recorded but does not stop the test.
    explicit RawDb(const std::string& path) {
        EXPECT_EQ(sqlite3_open(path.c_str(), &db_), SQLITE_OK);
    }
    RawDb(const RawDb&) = delete;
    RawDb& operator=(const RawDb&) = delete;
    // Closing the last connection to a WAL database checkpoints it and removes the side files, so
    // the lifetime of this object decides what a test finds on disk.
    ~RawDb() { sqlite3_close(db_); }

    // Runs several statements separated by semicolons and stops at the first that fails. SQLite
    // allocates the error text, so it has to go back through sqlite3_free, which accepts null.
    void Exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << sql << ": " << (error ? error : "");
        sqlite3_free(error);
    }

    // First column of the first row as text; empty if there is no row.
    std::string Query(const std::string& sql) {
        std::string result;
        sqlite3_stmt* stmt = nullptr;
        EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
        // The text pointer is null for an SQL NULL, such as group_concat over no rows, and a
        // std::string must not be built from null.
        if (sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
        return result;
    }

private:
    sqlite3* db_ = nullptr;
};

class KeyValueStoreDiskTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp overwrites the X characters in place, so it needs a writable buffer, and the
        // string holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "rv-kv-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        // Only the root exists at this point. The save folder is left uncreated, so a test that
        // opens a store first also relies on the store to create it.
        dir_ = root_ + "/save";
        path_ = dir_ + "/store.db";
    }
    void TearDown() override { fs::remove_all(root_); }

    // The store also reports later flush failures to this stream, so the stream has to outlive it.
    // As a fixture member it does, because each store is local to a test body.
    std::unique_ptr<KeyValueStore> OpenStore() { return KeyValueStore::Open(path_, messages_); }

    // Files in the save folder that a bad store was moved to (without their side files).
    std::vector<std::string> AsideFiles() const {
        // The folder has to exist, since directory_iterator throws otherwise. The order of the
        // result is unspecified, so callers with more than one file must not rely on it.
        std::vector<std::string> found;
        for (const auto& entry : fs::directory_iterator(dir_)) {
            std::string name = entry.path().filename().string();
            if (name.starts_with("store.db.bad-") && !name.ends_with("-wal") &&
                !name.ends_with("-shm") && !name.ends_with("-journal")) {
                found.push_back(entry.path().string());
            }
        }
        return found;
    }

    std::string root_, dir_, path_;
    std::ostringstream messages_;
};

// The same behaviour is expected whether the store is backed by a file or not.
class KeyValueStoreBasicsTest : public KeyValueStoreDiskTest,
                                public ::testing::WithParamInterface<bool> {
protected:
    std::unique_ptr<KeyValueStore> Make() {
        // True selects the file and false the memory store, which matches the names given where
        // the suite is instantiated.
        return GetParam() ? OpenStore() : KeyValueStore::OpenInMemory();
    }
};

TEST_P(KeyValueStoreBasicsTest, SetGetHasAndDefault) {
    auto store = Make();
    EXPECT_FALSE(store->HasKey("vibroOn"));
    // Asking twice with different defaults shows that a default is handed back and not stored
    // under the key.
    EXPECT_EQ(store->GetInt("vibroOn", -7), -7);
    EXPECT_EQ(store->GetInt("vibroOn", 42), 42);

    // The keys include one that is a prefix of another (ending in 3 and 30) and the empty key, and
    // the values include both ends of the int range. The second entry is updated by index further
    // down, so its position matters.
    std::pair<std::string, int> entries[] = {
        {"vibroOn", 0},
        {"LastCompletedLevelNumber", 17},
        {"12_current_last_stage_number_3", INT_MIN},
        {"12_current_last_stage_number_30", INT_MAX},
        {"", -1},
    };
    for (const auto& [key, value] : entries) {
        store->SetInt(key, value);
    }
    auto expectAll = [&] {
        for (const auto& [key, value] : entries) {
            EXPECT_TRUE(store->HasKey(key)) << key;
            // No entry holds 99, so a lost key cannot pass as a stored value.
            EXPECT_EQ(store->GetInt(key, 99), value) << key;
        }
    };
    expectAll();
    store->SetInt("LastCompletedLevelNumber", 18);
    entries[1].second = 18;
    expectAll();
    // Keys are case-sensitive.
    EXPECT_FALSE(store->HasKey("lastcompletedlevelnumber"));
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasPendingChanges());
    if (GetParam()) { // and every value comes back unchanged from disk
        // The new store is opened before the assignment destroys the old one, so for a moment two
        // are open on the same file. The flush above has already committed everything.
        store = OpenStore();
    }
    expectAll();
    EXPECT_EQ(messages_.str(), "");
}

TEST_P(KeyValueStoreBasicsTest, DeleteAllThenSets) {
    auto store = Make();
    store->SetInt("a", 1);
    store->SetInt("b", 2);
    EXPECT_TRUE(store->Flush());
    store->DeleteAll();
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b", -1), -1);
    // Clearing counts as a pending change by itself, before any new value is set.
    EXPECT_TRUE(store->HasPendingChanges());
    store->SetInt("b", 5);
    EXPECT_TRUE(store->Flush());
    EXPECT_FALSE(store->HasKey("a"));
    EXPECT_EQ(store->GetInt("b", -1), 5);
}

INSTANTIATE_TEST_SUITE_P(KeyValueStore, KeyValueStoreBasicsTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "File" : "Memory"; });

TEST_F(KeyValueStoreDiskTest, OnlyFlushedChangesSurviveReopen) {
    {
        auto store = OpenStore();
        store->SetInt("a", 1);
        ASSERT_TRUE(store->Flush());
        store->SetInt("a", 2);
        // The scope ends here without a flush, and closing the store does not save: a=2 and b=3
        // are lost, and the next store sees a=1 and no b.
        store->SetInt("b", 3);
    }
    {
        auto store = OpenStore();
        EXPECT_EQ(store->GetInt("a", 0), 1);
        EXPECT_FALSE(store->HasKey("b"));
        store->SetInt("b", 4);
        EXPECT_TRUE(store->Save());
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("a", 0), 1);
    EXPECT_EQ(store->GetInt("b", 0), 4);
    EXPECT_EQ(messages_.str(), "");
}

TEST_F(KeyValueStoreDiskTest, FlushWithPendingDeleteAllRemovesOldKeysOnDisk) {
    {
        auto store = OpenStore();
        store->SetInt("a", 1);
        store->SetInt("b", 2);
        ASSERT_TRUE(store->Flush());
        store->DeleteAll();
        // The clear and the new values go out in one flush. The disk held a=1 and b=2 and must end
        // with a=9 and c=3, so b is removed even though nothing names it after the clear.
        store->SetInt("a", 9);
        store->SetInt("c", 3);
        ASSERT_TRUE(store->Flush());
    }
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("a", 0), 9);
    EXPECT_FALSE(store->HasKey("b"));
    EXPECT_EQ(store->GetInt("c", 0), 3);
    // The table is stored in key order because it has no rowid, which is why the names come back
    // as a,c.
    EXPECT_EQ(RawDb(path_).Query("SELECT group_concat(name) FROM kv"), "a,c");
}

TEST_F(KeyValueStoreDiskTest, NewFileIsMarkedAsOurs) {
    // Opening and closing is enough to create the marked file; no value is set and no flush is
    // called.
    OpenStore().reset();
    RawDb raw(path_);
    EXPECT_EQ(raw.Query("PRAGMA application_id"), std::to_string(KeyValueStore::APPLICATION_ID));
    EXPECT_EQ(raw.Query("PRAGMA user_version"), std::to_string(KeyValueStore::SCHEMA_VERSION));
    // WAL mode is recorded in the database file itself, so this separate connection sees it too.
    EXPECT_EQ(raw.Query("PRAGMA journal_mode"), "wal");
    EXPECT_EQ(raw.Query("SELECT group_concat(name || ' ' || type || ' ' || pk, ', ') "
                        "FROM pragma_table_info('kv')"),
              "name TEXT 1, value INTEGER 0");
    // The wr column is 1 for a table declared WITHOUT ROWID.
    EXPECT_EQ(raw.Query("SELECT wr FROM pragma_table_list('kv')"), "1");
    EXPECT_EQ(raw.Query("SELECT count(*) FROM kv"), "0");
}

TEST_F(KeyValueStoreDiskTest, MissingOrEmptyFileBecomesNewStore) {
    for (bool emptyFile : {false, true}) {
        SCOPED_TRACE(emptyFile ? "empty file" : "missing folder and file");
        fs::remove_all(dir_);
        if (emptyFile) {
            fs::create_directories(dir_);
            // SQLite treats a file of zero bytes as a valid empty database, so it must be taken
            // over silently and not moved aside.
            WriteBytes(path_, "");
        }
        auto store = OpenStore();
        EXPECT_FALSE(store->HasKey("a"));
        store->SetInt("a", 2);
        ASSERT_TRUE(store->Flush());
        EXPECT_EQ(OpenStore()->GetInt("a", 0), 2);
        EXPECT_EQ(messages_.str(), "");
        EXPECT_TRUE(AsideFiles().empty());
    }
}

TEST_F(KeyValueStoreDiskTest, UnusableFolderLeavesAWorkingStoreThatCannotSave) {
    // A regular file stands where a parent folder is needed, so the save folder cannot be created
    // under it.
    const std::string blocker = root_ + "/blocker";
    WriteBytes(blocker, "a file where the save folder should be");
    auto store = KeyValueStore::Open(blocker + "/save/store.db", messages_);
    ASSERT_NE(store, nullptr);
    store->SetInt("a", 1);
    EXPECT_EQ(store->GetInt("a", 0), 1);
    EXPECT_FALSE(store->Flush());
    EXPECT_TRUE(store->HasPendingChanges());
    // Read after the failed flush, so the single line also shows that the flush did not add a
    // second message.
    auto lines = Lines(messages_.str());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(blocker + "/save"), std::string::npos) << lines[0];
    EXPECT_EQ(ReadBytes(blocker), "a file where the save folder should be");
}

TEST_F(KeyValueStoreDiskTest, FlushWithoutChangesTouchesNothing) {
    auto store = OpenStore();
    store->SetInt("a", 1);
    ASSERT_TRUE(store->Flush());
    RawDb other(path_);
    other.Exec("BEGIN IMMEDIATE"); // any write by the store would now fail
    EXPECT_TRUE(store->Flush());
    // Setting the value a key already has leaves nothing pending, so the Save below succeeds
    // although the write lock is held elsewhere.
    store->SetInt("a", 1);
    EXPECT_FALSE(store->HasPendingChanges());
    EXPECT_TRUE(store->Save());
    other.Exec("ROLLBACK");
    EXPECT_EQ(messages_.str(), "");
}

TEST_F(KeyValueStoreDiskTest, FailedFlushRollsBackAndRetriesLater) {
    struct Blocker {
        const char* name;
        const char* block;
        const char* unblock;
    };
    // The first blocker stops the transaction from getting the write lock. The second lets it
    // begin and refuses one row: RAISE(ABORT) undoes only that statement and leaves the
    // transaction open, so the store itself has to roll back any rows already written.
    const Blocker blockers[] = {
        {"another connection holds the write lock", "BEGIN IMMEDIATE", "ROLLBACK"},
        {"a write fails mid-transaction",
         "CREATE TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.name = 'poison' "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         "DROP TRIGGER refuse"},
    };
    for (const Blocker& blocker : blockers) {
        SCOPED_TRACE(blocker.name);
        fs::remove_all(dir_);
        messages_.str("");
        auto store = OpenStore();
        store->SetInt("a", 1);
        // Commits a=1, the state the file must still show after the failed flush.
        ASSERT_TRUE(store->Flush());

        RawDb other(path_);
        other.Exec(blocker.block);
        store->SetInt("a", 987654);
        store->SetInt("b", 2);
        store->SetInt("poison", 5);
        EXPECT_FALSE(store->Flush());
        EXPECT_TRUE(store->HasPendingChanges());
        EXPECT_EQ(store->GetInt("a", 0), 987654);
        other.Exec(blocker.unblock);

        // Neither the new a nor b may be visible, whatever order the rows were written in.
        EXPECT_EQ(other.Query("SELECT group_concat(name || '=' || value) FROM kv"), "a=1");
        auto lines = Lines(messages_.str());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(path_), std::string::npos) << lines[0];
        // The message names the file but must not contain stored values. The number is distinctive
        // enough that finding it could not be chance.
        EXPECT_EQ(lines[0].find("987654"), std::string::npos) << lines[0];

        // The same changes go out without being set again, so a failed flush has to keep them
        // pending.
        EXPECT_TRUE(store->Flush());
        EXPECT_FALSE(store->HasPendingChanges());
        EXPECT_EQ(other.Query("SELECT group_concat(name || '=' || value) FROM kv"),
                  "a=987654,b=2,poison=5");
        EXPECT_EQ(Lines(messages_.str()).size(), 1u);
    }
}

struct BadFileCase {
    const char* name;
    std::function<void(const std::string& path)> make;
};

void MakeDb(const std::string& path, const std::string& sql) {
    // The temporary connection closes at the end of the statement, so the database is complete
    // before the store looks at it.
    RawDb(path).Exec(sql);
}

const BadFileCase BAD_FILES[] = {
    {"text file",
     [](const std::string& path) {
         WriteBytes(path, "LastCompletedLevelNumber=4\nvibroOn=1\nnot a database at all\n");
     }},
    {"other application_id",
     [](const std::string& path) {
         // The table has the store's own shape, so the application id alone has to cause the
         // refusal.
         MakeDb(path, "PRAGMA application_id = 305419896; PRAGMA user_version = 1; "
                      "CREATE TABLE kv(name TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID; "
                      "INSERT INTO kv VALUES('a', 1)");
     }},
    {"other program's table",
     [](const std::string& path) {
         MakeDb(path, "CREATE TABLE scores(player TEXT, points INTEGER); "
                      "INSERT INTO scores VALUES('a', 1)");
     }},
    {"our id, wrong table shape",
     [](const std::string& path) {
         // Id and version are acceptable here, so only a look at the columns can tell that value
         // has the wrong type and note does not belong.
         MakeDb(path, "PRAGMA application_id = " + std::to_string(KeyValueStore::APPLICATION_ID) +
                          "; PRAGMA user_version = 1; "
                          "CREATE TABLE kv(name TEXT PRIMARY KEY, value TEXT, note TEXT); "
                          "INSERT INTO kv VALUES('a', 'x', 'y')");
     }},
    {"newer schema version",
     [](const std::string& path) {
         // Id and table match the store, which leaves user_version as the only reason to refuse.
         MakeDb(path, "PRAGMA application_id = " + std::to_string(KeyValueStore::APPLICATION_ID) +
                          "; PRAGMA user_version = 2; "
                          "CREATE TABLE kv(name TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID; "
                          "INSERT INTO kv VALUES('a', 1)");
     }},
    // The next two copy the files while their owner has them open, as if it had crashed.
    {"other program's WAL database left mid-run",
     [](const std::string& path) {
         const std::string live = path + ".live";
         RawDb owner(live);
         // The first row goes into the main file before WAL mode is switched on, and the second
         // stays in the -wal file until a checkpoint. The main file alone would therefore show 1,
         // and both together 1,2.
         owner.Exec("CREATE TABLE t(x); INSERT INTO t VALUES(1); PRAGMA journal_mode = WAL; "
                    "INSERT INTO t VALUES(2)");
         for (const char* suffix : {"", "-wal", "-shm"}) {
             fs::copy_file(live + suffix, path + suffix);
         }
     }},
    {"other application_id with a hot journal",
     [](const std::string& path) {
         const std::string live = path + ".live";
         RawDb owner(live);
         // With a cache of two pages, inserting 200 rows of 5000 bytes spills uncommitted pages
         // into the main file. The copy is thus half changed, and only its journal can bring back
         // rows 1 and 2.
         owner.Exec("PRAGMA application_id = 305419896; CREATE TABLE t(x); "
                    "INSERT INTO t VALUES(1); INSERT INTO t VALUES(2); PRAGMA cache_size = 2; "
                    "BEGIN; DELETE FROM t; "
                    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
                    "INSERT INTO t SELECT zeroblob(5000) FROM n");
         for (const char* suffix : {"", "-journal"}) {
             fs::copy_file(live + suffix, path + suffix);
         }
         // Runs after the copying, so it affects only the live file and not the copies.
         owner.Exec("ROLLBACK");
     }},
};

TEST_F(KeyValueStoreDiskTest, BadFileIsMovedAsideAndReplacedByEmptyStore) {
    for (const BadFileCase& bad : BAD_FILES) {
        SCOPED_TRACE(bad.name);
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        messages_.str("");
        bad.make(path_);
        const std::string original = ReadBytes(path_);
        std::map<std::string, std::string> originalSides;
        // The -shm file is left out because it is only an index that SQLite can rebuild from the
        // -wal file.
        for (const char* suffix : {"-wal", "-journal"}) {
            if (fs::exists(path_ + suffix)) {
                originalSides[suffix] = ReadBytes(path_ + suffix);
            }
        }

        auto store = OpenStore();
        auto aside = AsideFiles();
        ASSERT_EQ(aside.size(), 1u);
        // Byte equality means the store examined the file without altering it. An ordinary open
        // could have replayed the journal or checkpointed the WAL.
        EXPECT_EQ(ReadBytes(aside[0]), original);
        for (const auto& [suffix, bytes] : originalSides) {
            // SQLite finds side files by the database name plus a suffix, so they must move under
            // the same new name or the rows in them are lost.
            EXPECT_EQ(ReadBytes(aside[0] + suffix), bytes) << suffix;
        }
        if (!originalSides.empty()) { // the owner's committed rows are still there
            // This has to follow the byte comparisons, because opening the file here lets SQLite
            // recover it and change it.
            EXPECT_EQ(RawDb(aside[0]).Query("SELECT group_concat(x) FROM t"), "1,2");
        }
        auto lines = Lines(messages_.str());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("store: " + path_ + " is not a Rolvane store"), std::string::npos)
            << lines[0];
        // The space after the name makes sure the message gives the whole name and not just the
        // start of a longer one.
        EXPECT_NE(lines[0].find("moved it to " + aside[0] + " "), std::string::npos) << lines[0];

        // Several of the bad files hold a row named a, so this shows that nothing was carried over
        // from them.
        EXPECT_FALSE(store->HasKey("a"));
        store->SetInt("a", 3);
        ASSERT_TRUE(store->Flush());
        store.reset();
        messages_.str("");
        EXPECT_EQ(OpenStore()->GetInt("a", 0), 3);
        EXPECT_EQ(messages_.str(), "");
        // Reopening moved nothing else aside, so the replacement was accepted as a valid store.
        EXPECT_EQ(AsideFiles().size(), 1u);
    }
}

TEST_F(KeyValueStoreDiskTest, SecondBadFileGetsItsOwnAsideName) {
    fs::create_directories(dir_);
    WriteBytes(path_, "first garbage, long enough to not be a header");
    OpenStore().reset();
    WriteBytes(path_, "second garbage, also not a database");
    OpenStore().reset();
    auto aside = AsideFiles();
    ASSERT_EQ(aside.size(), 2u);
    // Compared as a set because the folder listing has no fixed order.
    std::set<std::string> contents = {ReadBytes(aside[0]), ReadBytes(aside[1])};
    EXPECT_EQ(contents, (std::set<std::string>{"first garbage, long enough to not be a header",
                                               "second garbage, also not a database"}));
}

bool ReadInt(int fd, int& value) {
    ssize_t n;
    // A signal can interrupt the read, which is then repeated. At the end of the pipe read returns
    // 0, so the result is false and value keeps the last number received, which the crash test
    // relies on.
    while ((n = read(fd, &value, sizeof value)) < 0 && errno == EINTR) {
    }
    return n == sizeof value;
}

// Every flush writes all of these keys with one value, so a partly applied flush would show up as
// keys that differ.
constexpr int CRASH_KEYS = 50;

// Runs in the forked child: every round sets all keys to one new value, flushes, then reports it.
[[noreturn]] void FlushForever(const std::string& path, int reportFd) {
    // The child leaves through _exit on every path, so it never returns into the forked copy of
    // the test, whose TearDown would delete the folder the parent is using. The codes 2 to 5 tell
    // the parent which step failed.
    try {
        std::ostringstream messages;
        auto store = KeyValueStore::Open(path, messages);
        if (!messages.str().empty()) {
            _exit(2);
        }
        // Continues from the stored value, so the numbers keep rising from one killed child to the
        // next.
        int value = store->GetInt("k0", 0);
        for (int round = 0; round < 100000; ++round) {
            ++value;
            for (int i = 0; i < CRASH_KEYS; ++i) {
                store->SetInt("k" + std::to_string(i), value);
            }
            if (!store->Flush()) {
                _exit(3);
            }
            // Reported only after the flush succeeded, so a number in the pipe has been committed.
            // At most one flush can be committed and not yet reported.
            if (write(reportFd, &value, sizeof value) != sizeof value) {
                _exit(4);
            }
        }
    } catch (...) {
        _exit(5);
    }
    _exit(0);
}

TEST_F(KeyValueStoreDiskTest, KillAtAnyMomentLeavesLastFlushedStateWhole) {
    for (int reportsBeforeKill : {1, 2, 5, 9, 14}) {
        SCOPED_TRACE("killed after report " + std::to_string(reportsBeforeKill));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            FlushForever(path_, fds[1]);
        }
        // The parent must drop its copy of the write end, or the draining loop below would wait
        // forever for the end of the pipe.
        close(fds[1]);
        int last = 0;
        int reports = 0;
        while (reports < reportsBeforeKill && ReadInt(fds[0], last)) {
            ++reports;
        }
        // SIGKILL cannot be caught, so no destructor or closing code runs in the child.
        kill(child, SIGKILL);
        int status = 0;
        // Waiting first means no writer is left, so the loop below drains a fixed amount and then
        // reaches the end.
        waitpid(child, &status, 0);
        while (ReadInt(fds[0], last)) { // whatever it reported before the signal landed
            ++reports;
        }
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << WEXITSTATUS(status);
        ASSERT_GE(reports, reportsBeforeKill);

        // Lives only for this round. It has to be closed before the next fork, because an SQLite
        // connection must not be carried into a child process.
        auto store = OpenStore();
        EXPECT_EQ(messages_.str(), "");
        const int value = store->GetInt("k0", -1);
        // If 7 was the last report, the store holds 7, or 8 when the kill landed between the
        // commit and the write to the pipe.
        EXPECT_TRUE(value == last || value == last + 1) << value << " after report " << last;
        for (int i = 0; i < CRASH_KEYS; ++i) {
            ASSERT_EQ(store->GetInt("k" + std::to_string(i), -1), value) << "k" << i;
        }
    }
}

} // namespace
} // namespace rv
