#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace rv {

namespace {

// Long enough to ride out a checkpoint by another connection, short enough not to stall a frame.
constexpr int BUSY_TIMEOUT_MS = 250;

constexpr const char* CREATE_SQL =
    "CREATE TABLE kv(name TEXT PRIMARY KEY, value INTEGER) WITHOUT ROWID";
constexpr const char* UPSERT_SQL = "INSERT INTO kv(name, value) VALUES(?1, ?2) "
                                   "ON CONFLICT(name) DO UPDATE SET value = excluded.value";

// Side files SQLite keeps next to a database; they hold part of its data, so they move with it.
constexpr const char* SIDE_SUFFIXES[] = {"-wal", "-shm", "-journal"};

class Statement {
public:
    Statement(sqlite3* db, const char* sql)
        : rc_(sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr)) {}
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    ~Statement() { sqlite3_finalize(stmt_); }

    bool Ok() const { return rc_ == SQLITE_OK; }
    sqlite3_stmt* Get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    int rc_;
};

// These say something about the bytes of the file; any other failure (locked, disk full,
// no permission) is about the machine, and the file must stay where it is.
bool IsContentError(int rc) {
    int primary = rc & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Runs a one-row query returning an integer; returns the SQLite result code.
int QueryInt(sqlite3* db, const char* sql, int& out) {
    Statement stmt(db, sql);
    if (!stmt.Ok()) {
        return sqlite3_errcode(db);
    }
    int rc = sqlite3_step(stmt.Get());
    if (rc != SQLITE_ROW) {
        return rc == SQLITE_DONE ? SQLITE_MISMATCH : rc;
    }
    out = sqlite3_column_int(stmt.Get(), 0);
    return SQLITE_OK;
}

std::string Text(sqlite3_stmt* stmt, int column) {
    const unsigned char* text = sqlite3_column_text(stmt, column);
    return text ? reinterpret_cast<const char*>(text) : "";
}

std::string ForeignIdReason(std::uint32_t applicationId) {
    char reason[48];
    std::snprintf(reason, sizeof reason, "application_id is 0x%08X", applicationId);
    return reason;
}

// Reads the header without SQLite, which would roll back a hot journal or recover a WAL and so
// change a file that is not ours before we get to move it aside. Empty if it may be ours.
std::string ForeignHeaderReason(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[100];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() == 0) {
        return ""; // missing or empty: becomes a new store
    }
    if (in.gcount() < static_cast<std::streamsize>(sizeof header) ||
        std::memcmp(header, "SQLite format 3", 16) != 0) {
        return "not a SQLite database";
    }
    const std::uint32_t applicationId = std::uint32_t(header[68]) << 24 |
                                        std::uint32_t(header[69]) << 16 |
                                        std::uint32_t(header[70]) << 8 | header[71];
    if (applicationId != 0 && applicationId != std::uint32_t(KeyValueStore::APPLICATION_ID)) {
        return ForeignIdReason(applicationId);
    }
    return "";
}

bool Exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

std::string Timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%d-%H%M%S", &local);
    return buffer;
}

// Renames the file and its side files to a name nobody uses yet; never overwrites anything.
bool MoveAside(const std::string& path, std::string& target, std::string& error) {
    const std::string base = path + ".bad-" + Timestamp();
    auto taken = [](const std::string& candidate) {
        if (Exists(candidate)) {
            return true;
        }
        for (const char* suffix : SIDE_SUFFIXES) {
            if (Exists(candidate + suffix)) {
                return true;
            }
        }
        return false;
    };
    target = base;
    for (int n = 2; taken(target); ++n) {
        target = base + "-" + std::to_string(n);
    }
    std::error_code ec;
    fs::rename(path, target, ec);
    if (ec) {
        error = ec.message();
        return false;
    }
    for (const char* suffix : SIDE_SUFFIXES) {
        if (Exists(path + suffix)) {
            // Best effort: the main file is aside already, and it is the one that names the move.
            fs::rename(path + suffix, target + suffix, ec);
        }
    }
    return true;
}

} // namespace

std::unique_ptr<KeyValueStore> KeyValueStore::Open(const std::string& path,
                                                   std::ostream& messages) {
    std::unique_ptr<KeyValueStore> store(new KeyValueStore());
    store->onDisk_ = true;
    store->path_ = path;
    store->messages_ = &messages;
    const char* notSaved = "; progress will not be saved this session\n";

    std::error_code ec;
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) {
        fs::create_directories(parent, ec);
    }
    if (ec) {
        messages << "store: could not create folder " << parent.string() << " (" << ec.message()
                 << ")" << notSaved;
        return store;
    }

    std::string badReason;
    std::string error;
    if (store->OpenFile(path, badReason, error)) {
        return store;
    }
    if (badReason.empty()) {
        messages << "store: could not open " << path << " (" << error << ")" << notSaved;
        return store;
    }

    std::string aside;
    messages << "store: " << path << " is not a Rolvane store (" << badReason << ")";
    if (!MoveAside(path, aside, error)) {
        messages << " and could not be moved aside (" << error << ")" << notSaved;
        return store;
    }
    messages << "; moved it to " << aside;
    std::string newBadReason;
    if (!store->OpenFile(path, newBadReason, error)) {
        messages << " but could not start a new store ("
                 << (newBadReason.empty() ? error : newBadReason) << ")" << notSaved;
        return store;
    }
    messages << " and started with an empty store\n";
    return store;
}

std::unique_ptr<KeyValueStore> KeyValueStore::OpenInMemory() {
    return std::unique_ptr<KeyValueStore>(new KeyValueStore());
}

KeyValueStore::~KeyValueStore() {
    CloseFile();
}

int KeyValueStore::GetInt(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

void KeyValueStore::SetInt(const std::string& key, int value) {
    auto [it, inserted] = values_.try_emplace(key, value);
    if (!inserted) {
        // An unchanged value is either on disk already or still dirty, so it needs no write.
        if (it->second == value) {
            return;
        }
        it->second = value;
    }
    dirty_.insert(key);
}

bool KeyValueStore::HasKey(const std::string& key) const {
    return values_.contains(key);
}

void KeyValueStore::DeleteAll() {
    values_.clear();
    dirty_.clear();
    deleteAllPending_ = true;
}

bool KeyValueStore::Flush() {
    if (!HasPendingChanges()) {
        return true;
    }
    if (onDisk_) {
        if (!db_) {
            return false; // Open already said why.
        }
        std::string error;
        if (!WritePending(error)) {
            *messages_ << "store: could not save to " << path_ << " (" << error
                       << "); will retry at the next save\n";
            return false;
        }
    }
    dirty_.clear();
    deleteAllPending_ = false;
    return true;
}

bool KeyValueStore::OpenFile(const std::string& path, std::string& badReason, std::string& error) {
    CloseFile();
    badReason = ForeignHeaderReason(path);
    if (!badReason.empty()) {
        return false;
    }
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    auto fail = [&](int code) {
        if (IsContentError(code)) {
            badReason = sqlite3_errstr(code);
        } else {
            error = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(code);
        }
        if (db_ && !sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        CloseFile();
        return false;
    };
    if (rc != SQLITE_OK) {
        return fail(rc);
    }
    // Until the file is known to be ours, closing must not checkpoint someone else's WAL into it.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);

    int applicationId = 0;
    int objectCount = 0;
    int version = 0;
    if ((rc = QueryInt(db_, "PRAGMA application_id", applicationId)) != SQLITE_OK ||
        (rc = QueryInt(db_, "SELECT count(*) FROM sqlite_schema", objectCount)) != SQLITE_OK ||
        (rc = QueryInt(db_, "PRAGMA user_version", version)) != SQLITE_OK) {
        return fail(rc);
    }

    const bool fresh = applicationId == 0 && objectCount == 0;
    if (!fresh) {
        if (applicationId == 0) {
            badReason = "a database of another program";
        } else if (applicationId != APPLICATION_ID) {
            badReason = ForeignIdReason(static_cast<std::uint32_t>(applicationId));
        } else if (version != SCHEMA_VERSION) {
            badReason = "schema version " + std::to_string(version) + ", this game knows " +
                        std::to_string(SCHEMA_VERSION);
        } else {
            struct Column {
                std::string name, type;
                int pk;
                bool operator==(const Column&) const = default;
            };
            const std::vector<Column> expected = {{"name", "TEXT", 1}, {"value", "INTEGER", 0}};
            std::vector<Column> columns;
            Statement info(db_, "SELECT name, type, pk FROM pragma_table_info('kv')");
            if (!info.Ok()) {
                return fail(sqlite3_errcode(db_));
            }
            while ((rc = sqlite3_step(info.Get())) == SQLITE_ROW) {
                columns.push_back(
                    {Text(info.Get(), 0), Text(info.Get(), 1), sqlite3_column_int(info.Get(), 2)});
            }
            if (rc != SQLITE_DONE) {
                return fail(rc);
            }
            if (columns != expected) {
                badReason = "table kv has the wrong shape";
            }
        }
        if (!badReason.empty()) {
            CloseFile();
            return false;
        }
    }

    // WAL keeps the last committed state readable through a crash mid-commit; FULL syncs it.
    if ((rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr,
                           nullptr, nullptr)) != SQLITE_OK) {
        return fail(rc);
    }
    if (fresh) {
        // One transaction, so a crash here leaves either no table or a fully marked store.
        const std::string init = std::string("BEGIN IMMEDIATE; ") + CREATE_SQL +
                                 "; PRAGMA application_id = " + std::to_string(APPLICATION_ID) +
                                 "; PRAGMA user_version = " + std::to_string(SCHEMA_VERSION) +
                                 "; COMMIT";
        if ((rc = sqlite3_exec(db_, init.c_str(), nullptr, nullptr, nullptr)) != SQLITE_OK) {
            return fail(rc);
        }
    }

    std::map<std::string, int> loaded;
    {
        Statement select(db_, "SELECT name, value FROM kv");
        if (!select.Ok()) {
            return fail(sqlite3_errcode(db_));
        }
        while ((rc = sqlite3_step(select.Get())) == SQLITE_ROW) {
            loaded[Text(select.Get(), 0)] = sqlite3_column_int(select.Get(), 1);
        }
        if (rc != SQLITE_DONE) {
            return fail(rc);
        }
    }
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    values_ = std::move(loaded);
    return true;
}

void KeyValueStore::CloseFile() {
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool KeyValueStore::WritePending(std::string& error) {
    auto fail = [&] {
        error = sqlite3_errmsg(db_);
        if (!sqlite3_get_autocommit(db_)) {
            sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        return false;
    };
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    if (deleteAllPending_ &&
        sqlite3_exec(db_, "DELETE FROM kv", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    {
        Statement upsert(db_, UPSERT_SQL);
        if (!upsert.Ok()) {
            return fail();
        }
        for (const std::string& key : dirty_) {
            sqlite3_bind_text(upsert.Get(), 1, key.data(), static_cast<int>(key.size()),
                              SQLITE_STATIC);
            sqlite3_bind_int(upsert.Get(), 2, values_.at(key));
            if (sqlite3_step(upsert.Get()) != SQLITE_DONE) {
                return fail();
            }
            sqlite3_reset(upsert.Get());
        }
    }
    if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
        return fail();
    }
    return true;
}

} // namespace rv
