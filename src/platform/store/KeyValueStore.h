#pragma once
// The per-install store of named integers (progress, settings). Reads and writes only touch
// memory; Flush/Save writes every change since the last flush in one SQLite transaction, so a
// crash at any moment leaves the last flushed state whole on disk.
//
// Nothing is written at any other time: not on SetInt, not in the destructor. The engine calls
// Save when the app goes to the background and on a clean quit; changes made after the last
// Save are lost if the process ends without one.
//
// Not thread-safe: use it from the main thread.

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

struct sqlite3;

namespace rv {

class KeyValueStore {
public:
    // Marks the file as ours in the SQLite header ("ROLV").
    static constexpr int APPLICATION_ID = 0x524F4C56;
    // Stored in user_version; bump it when the table changes.
    static constexpr int SCHEMA_VERSION = 1;

    // Opens or creates the store at path, creating its folder if missing. A file that is not a
    // store of ours is renamed aside (never deleted) and an empty store starts in its place; a
    // damaged store of ours is moved aside too, and the new one starts with the rows that could
    // still be read. If the file cannot be opened for writing (a read-only folder, a full
    // disk), its values are loaded read-only; then, as when the disk cannot be used at all,
    // the store keeps working in memory and Flush returns false. A failing save says so once.
    // Problems are reported as one line each on messages, which must outlive the store.
    static std::unique_ptr<KeyValueStore> Open(const std::string& path, std::ostream& messages);
    // A store that lives only in memory and never touches disk; Flush always succeeds.
    static std::unique_ptr<KeyValueStore> OpenInMemory();

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;
    ~KeyValueStore();

    int GetInt(const std::string& key, int defaultValue) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    // Removes every key; on disk at the next flush, together with any later sets.
    void DeleteAll();

    // Writes the pending changes in one transaction. On failure nothing is written, the
    // changes stay pending for the next flush, a line goes to messages and it returns false.
    // With no pending changes it touches nothing and returns true.
    bool Flush();
    // The automatic save (app to background, clean quit); the same as Flush.
    bool Save() { return Flush(); }

    bool HasPendingChanges() const { return deleteAllPending_ || !dirty_.empty(); }

private:
    KeyValueStore() = default;

    bool OpenFile(const std::string& path, std::string& badReason, std::string& error);
    // The values of a store that cannot be opened for writing; false if none can be read.
    bool LoadReadOnly(const std::string& path);
    void CloseFile();
    bool WritePending(std::string& error);

    std::map<std::string, int> values_;
    std::set<std::string> dirty_;
    bool deleteAllPending_ = false;

    sqlite3* db_ = nullptr;
    bool onDisk_ = false;
    std::string path_;
    std::ostream* messages_ = nullptr;
    bool saveFailureSaid_ = false;
    // Set by OpenFile for a store of ours whose file is damaged: the rows still readable.
    bool damaged_ = false;
    std::map<std::string, int> salvaged_;
};

} // namespace rv
