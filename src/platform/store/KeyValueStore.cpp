#include "platform/store/KeyValueStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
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
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || rc == SQLITE_IOERR_SHORT_READ;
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

// What the first bytes say of a file that may be ours, before SQLite touches it.
struct HeaderFacts {
    bool ours = false; // application_id is ours
    long pageSize = 0; // 0 when the header is missing
};

HeaderFacts ReadHeaderFacts(const std::string& path) {
    HeaderFacts facts;
    std::ifstream in(path, std::ios::binary);
    unsigned char header[100];
    in.read(reinterpret_cast<char*>(header), sizeof header);
    if (in.gcount() < static_cast<std::streamsize>(sizeof header)) {
        return facts;
    }
    const std::uint32_t applicationId = std::uint32_t(header[68]) << 24 |
                                        std::uint32_t(header[69]) << 16 |
                                        std::uint32_t(header[70]) << 8 | header[71];
    facts.ours = applicationId == std::uint32_t(KeyValueStore::APPLICATION_ID);
    const long size = long(header[16]) << 8 | header[17];
    facts.pageSize = size == 1 ? 65536 : size;
    return facts;
}

// Reads the rows of kv that can still be read: forward until the first damaged page, then
// backward from the end until it, so that one bad page loses only its own rows.
std::map<std::string, int> SalvageRows(sqlite3* db) {
    std::map<std::string, int> rows;
    for (const char* sql : {"SELECT name, value FROM kv ORDER BY name",
                            "SELECT name, value FROM kv ORDER BY name DESC"}) {
        Statement select(db, sql);
        if (!select.Ok()) {
            break;
        }
        while (sqlite3_step(select.Get()) == SQLITE_ROW) {
            if (sqlite3_column_type(select.Get(), 0) == SQLITE_TEXT &&
                sqlite3_column_type(select.Get(), 1) == SQLITE_INTEGER) {
                rows.emplace(Text(select.Get(), 0), sqlite3_column_int(select.Get(), 1));
            }
        }
    }
    return rows;
}

// The rows in the first `bytes` of the file, read from a copy in memory.
std::map<std::string, int> SalvageWholePages(const std::string& path, std::uintmax_t bytes) {
    std::map<std::string, int> rows;
    std::ifstream in(path, std::ios::binary);
    const sqlite3_int64 size = sqlite3_int64(bytes);
    auto* image =
        static_cast<unsigned char*>(sqlite3_malloc64(sqlite3_uint64(size > 0 ? size : 1)));
    if (image == nullptr || !in.read(reinterpret_cast<char*>(image), std::streamsize(size))) {
        sqlite3_free(image);
        return rows;
    }
    // A copy in memory has no WAL beside it: mark it as a rollback-journal file, as long as
    // the pages it holds.
    if (size >= 100) {
        image[18] = image[19] = 1;
        HeaderFacts facts = ReadHeaderFacts(path);
        if (facts.pageSize > 0) {
            const std::uint32_t pages = std::uint32_t(size / facts.pageSize);
            image[28] = static_cast<unsigned char>(pages >> 24);
            image[29] = static_cast<unsigned char>(pages >> 16);
            image[30] = static_cast<unsigned char>(pages >> 8);
            image[31] = static_cast<unsigned char>(pages);
        }
    }
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_free(image);
        sqlite3_close_v2(db);
        return rows;
    }
    // On failure too, SQLite frees the image it was given.
    if (sqlite3_deserialize(db, "main", image, size, size,
                            SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY) ==
        SQLITE_OK) {
        rows = SalvageRows(db);
    }
    sqlite3_close_v2(db);
    return rows;
}

// Empty when the file is whole; else the first problem SQLite finds in it.
std::string Damage(sqlite3* db, int& rc) {
    Statement check(db, "PRAGMA quick_check");
    rc = SQLITE_OK;
    if (!check.Ok()) {
        rc = sqlite3_extended_errcode(db);
        return IsContentError(rc) ? sqlite3_errstr(rc) : "";
    }
    std::string first;
    int step = sqlite3_step(check.Get());
    if (step == SQLITE_ROW) {
        first = Text(check.Get(), 0);
        if (first == "ok") {
            return "";
        }
        // One line, without the heading SQLite puts before the problems of a database.
        const std::string heading = "*** in database main ***";
        if (first.starts_with(heading)) {
            first.erase(0, heading.size());
        }
        std::replace(first.begin(), first.end(), '\n', ' ');
        first.erase(0, first.find_first_not_of(' '));
        return first.size() > 120 ? first.substr(0, 120) + "..." : first;
    }
    rc = sqlite3_extended_errcode(db);
    return IsContentError(rc) ? sqlite3_errstr(rc) : "";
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
        // A read-only folder, a full disk: the progress on disk is still the player's.
        if (store->LoadReadOnly(path)) {
            messages << "store: could not open " << path << " for writing (" << error
                     << "); loaded its " << store->values_.size() << " values read-only"
                     << notSaved;
        } else {
            messages << "store: could not open " << path << " (" << error << ")" << notSaved;
        }
        return store;
    }

    std::string aside;
    const bool damaged = store->damaged_;
    std::map<std::string, int> salvaged = std::move(store->salvaged_);
    if (damaged) {
        messages << "store: " << path << " is damaged (" << badReason << ")";
    } else {
        messages << "store: " << path << " is not a Rolvane store (" << badReason << ")";
    }
    if (!MoveAside(path, aside, error)) {
        messages << " and could not be moved aside (" << error << ")";
        if (damaged) {
            store->values_ = std::move(salvaged);
            messages << "; kept the " << store->values_.size() << " values that could be read";
        }
        messages << notSaved;
        return store;
    }
    messages << "; moved it to " << aside;
    std::string newBadReason;
    if (!store->OpenFile(path, newBadReason, error)) {
        store->values_ = std::move(salvaged);
        messages << " but could not start a new store ("
                 << (newBadReason.empty() ? error : newBadReason) << ")" << notSaved;
        return store;
    }
    if (salvaged.empty()) {
        messages << " and started with an empty store\n";
        return store;
    }
    // The rows that could be read go straight into the new file.
    for (const auto& [key, value] : salvaged) {
        store->SetInt(key, value);
    }
    messages << " and started a new store with the " << salvaged.size()
             << " values that could still be read\n";
    store->Flush();
    return store;
}

namespace {

// "file:" URI of a path, for the read-only ways of opening it.
std::string FileUri(const std::string& path, const char* query) {
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '-' || c == '_' || c == '~') {
            uri += char(c);
        } else {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", c);
            uri += escaped;
        }
    }
    return uri + "?" + query;
}

} // namespace

bool KeyValueStore::LoadReadOnly(const std::string& path) {
    // Read-only first, which still sees a WAL; immutable when even that needs a write (its
    // shared-memory file in a read-only folder or on a full disk).
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* db = nullptr;
        int rc = sqlite3_open_v2(FileUri(path, query).c_str(), &db,
                                 SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        int applicationId = 0;
        int rows = 0;
        bool readable = rc == SQLITE_OK &&
                        QueryInt(db, "PRAGMA application_id", applicationId) == SQLITE_OK &&
                        applicationId == APPLICATION_ID &&
                        QueryInt(db, "SELECT count(*) FROM sqlite_schema", rows) == SQLITE_OK;
        if (readable) {
            values_ = SalvageRows(db);
        }
        sqlite3_close_v2(db);
        if (readable) {
            return true;
        }
    }
    return false;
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
            // Once per spell of failures: a full disk must not fill the log too.
            if (!saveFailureSaid_) {
                *messages_ << "store: could not save to " << path_ << " (" << error
                           << "); progress stays in memory and will retry at the next save\n";
                saveFailureSaid_ = true;
            }
            return false;
        }
        saveFailureSaid_ = false;
    }
    dirty_.clear();
    deleteAllPending_ = false;
    return true;
}

bool KeyValueStore::OpenFile(const std::string& path, std::string& badReason, std::string& error) {
    CloseFile();
    damaged_ = false;
    salvaged_.clear();
    badReason = ForeignHeaderReason(path);
    if (!badReason.empty()) {
        return false;
    }
    const HeaderFacts header = ReadHeaderFacts(path);
    std::error_code sizeError;
    const std::uintmax_t size = fs::file_size(path, sizeError);
    if (header.ours && header.pageSize > 0 && !sizeError &&
        size % std::uintmax_t(header.pageSize) != 0) {
        // SQLite writes whole pages, so the file was cut short. It is not opened: the missing
        // bytes would read as zeros, which pass for values. Only whole pages are trusted.
        damaged_ = true;
        salvaged_ = SalvageWholePages(path, size - size % std::uintmax_t(header.pageSize));
        badReason = "cut short: " + std::to_string(size) + " bytes is not a whole number of " +
                    std::to_string(header.pageSize) + "-byte pages";
        return false;
    }
    int rc =
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    // Known from the header, so that a file of ours SQLite finds damaged is salvaged.
    bool ours = header.ours;
    auto fail = [&](int code) {
        if (IsContentError(code)) {
            badReason = sqlite3_errstr(code);
            if (ours) {
                damaged_ = true;
                salvaged_ = db_ ? SalvageRows(db_) : std::map<std::string, int>{};
                if (salvaged_.empty() && !sizeError) {
                    salvaged_ = SalvageWholePages(path, size);
                }
            }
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
    sqlite3_extended_result_codes(db_, 1);

    int applicationId = 0;
    int objectCount = 0;
    int version = 0;
    if ((rc = QueryInt(db_, "PRAGMA application_id", applicationId)) != SQLITE_OK) {
        return fail(rc);
    }
    ours = ours || applicationId == APPLICATION_ID;
    if ((rc = QueryInt(db_, "SELECT count(*) FROM sqlite_schema", objectCount)) != SQLITE_OK ||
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
        if (badReason.empty()) {
            // A file cut short or overwritten in part still opens; its rows must not be
            // trusted, nor the next save written over them.
            std::string damage = Damage(db_, rc);
            if (!damage.empty()) {
                fail(SQLITE_CORRUPT);
                badReason = damage;
                return false;
            }
            if (rc != SQLITE_OK) {
                return fail(rc);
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
