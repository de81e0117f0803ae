#pragma once
// A SQLite file system over the real one that behaves like a full disk or a read-only folder,
// so a test can show what the store does there without mounting anything. While a
// FailingVfs exists it is SQLite's default; it is not thread-safe.

#include <sqlite3.h>

#include <cstring>
#include <string>

namespace rv::test {

class FailingVfs {
public:
    enum class Mode {
        Working,  // passes everything to the real file system
        FullDisk, // nothing can be written, a file cannot grow
        ReadOnly, // no file can be created or opened for writing
    };

    explicit FailingVfs(Mode mode) {
        real_ = sqlite3_vfs_find(nullptr);
        current_ = this;
        mode_ = mode;
        vfs_ = *real_;
        vfs_.zName = "rolvane-failing";
        vfs_.szOsFile = int(sizeof(File)) + real_->szOsFile;
        vfs_.xOpen = &Open;
        vfs_.xDelete = &Delete;
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~FailingVfs() {
        sqlite3_vfs_unregister(&vfs_);
        sqlite3_vfs_register(real_, 1);
        current_ = nullptr;
    }
    // Files opened before keep their handles and see the new mode at once.
    void SetMode(Mode mode) { mode_ = mode; }
    FailingVfs(const FailingVfs&) = delete;
    FailingVfs& operator=(const FailingVfs&) = delete;

private:
    // Our file, followed in memory by the real one.
    struct File {
        sqlite3_file base;
        sqlite3_file* real;
    };

    static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }
    static bool Full() { return current_->mode_ == Mode::FullDisk; }
    static bool Working() { return current_->mode_ == Mode::Working; }

    static int Open(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        File* ours = reinterpret_cast<File*>(file);
        ours->real = reinterpret_cast<sqlite3_file*>(ours + 1);
        ours->base.pMethods = nullptr;
        if (current_->mode_ == Mode::ReadOnly && (flags & SQLITE_OPEN_READWRITE)) {
            int exists = 0;
            if (name != nullptr) {
                current_->real_->xAccess(current_->real_, name, SQLITE_ACCESS_EXISTS, &exists);
            }
            if (!exists) {
                return SQLITE_CANTOPEN;
            }
            flags = (flags & ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE)) | SQLITE_OPEN_READONLY;
        }
        int rc = current_->real_->xOpen(current_->real_, name, ours->real, flags, outFlags);
        if (rc != SQLITE_OK) {
            return rc;
        }
        current_->methods_ = *ours->real->pMethods;
        current_->methods_.iVersion = 3;
        current_->methods_.xClose = &Close;
        current_->methods_.xRead = [](sqlite3_file* f, void* out, int n, sqlite3_int64 at) {
            return Real(f)->pMethods->xRead(Real(f), out, n, at);
        };
        current_->methods_.xWrite = [](sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
            if (Working()) {
                return Real(f)->pMethods->xWrite(Real(f), data, n, at);
            }
            return Full() ? SQLITE_FULL : SQLITE_READONLY;
        };
        current_->methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
            return Working() || Full() ? Real(f)->pMethods->xTruncate(Real(f), size)
                                       : SQLITE_READONLY;
        };
        current_->methods_.xSync = [](sqlite3_file* f, int flags) {
            return Real(f)->pMethods->xSync(Real(f), flags);
        };
        current_->methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
            return Real(f)->pMethods->xFileSize(Real(f), size);
        };
        current_->methods_.xLock = [](sqlite3_file* f, int level) {
            return Real(f)->pMethods->xLock(Real(f), level);
        };
        current_->methods_.xUnlock = [](sqlite3_file* f, int level) {
            return Real(f)->pMethods->xUnlock(Real(f), level);
        };
        current_->methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
            return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
        };
        current_->methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
            return Real(f)->pMethods->xFileControl(Real(f), op, arg);
        };
        current_->methods_.xSectorSize = [](sqlite3_file* f) {
            return Real(f)->pMethods->xSectorSize(Real(f));
        };
        current_->methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
            return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
        };
        // The shared-memory index of a WAL lives in a file beside the database: on a full disk
        // or in a read-only folder it cannot be made.
        current_->methods_.xShmMap = [](sqlite3_file* f, int region, int size, int extend,
                                        void volatile** out) {
            if (Working()) {
                return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
            }
            return Full() ? SQLITE_FULL : SQLITE_READONLY_CANTINIT;
        };
        current_->methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
            return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
        };
        current_->methods_.xShmBarrier = [](sqlite3_file* f) {
            Real(f)->pMethods->xShmBarrier(Real(f));
        };
        current_->methods_.xShmUnmap = [](sqlite3_file* f, int deleteFlag) {
            return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag);
        };
        current_->methods_.xFetch = [](sqlite3_file*, sqlite3_int64, int, void** out) {
            *out = nullptr; // no memory mapping: every read goes through xRead
            return SQLITE_OK;
        };
        current_->methods_.xUnfetch = [](sqlite3_file*, sqlite3_int64, void*) { return SQLITE_OK; };
        ours->base.pMethods = &current_->methods_;
        return SQLITE_OK;
    }

    static int Close(sqlite3_file* f) {
        int rc = Real(f)->pMethods ? Real(f)->pMethods->xClose(Real(f)) : SQLITE_OK;
        return rc;
    }

    static int Delete(sqlite3_vfs*, const char* name, int syncDir) {
        if (current_->mode_ == Mode::ReadOnly) {
            return SQLITE_IOERR_DELETE;
        }
        return current_->real_->xDelete(current_->real_, name, syncDir);
    }

    static inline FailingVfs* current_ = nullptr;
    sqlite3_vfs* real_ = nullptr;
    sqlite3_vfs vfs_{};
    sqlite3_io_methods methods_{};
    Mode mode_ = Mode::Working;
};

} // namespace rv::test
