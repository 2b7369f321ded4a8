/*
 * Registers an SQLite VFS that wraps the current default one and can refuse writes on demand.
 * Opening a file builds a small wrapper whose method table forwards to the real file, with xWrite
 * checking the shared flag first. The callbacks are plain function pointers, so they find their
 * object through a static pointer. That allows one live object at a time, and its databases must
 * be closed before it is destroyed.
 */
#pragma once
#include <sqlite3.h>

#include <atomic>
#include <stdexcept>

namespace test_support {

/// A full disk for SQLite: while it lives, databases opened afterwards go through the system's
/// own file layer, except that every write fails as a full disk does (SQLITE_FULL) while `full`.
/// Reads, locks and the shared-memory index of the write-ahead log keep working, as they do on
/// a real full disk.
class FullDiskVfs {
 public:
  FullDiskVfs() {
    base_ = sqlite3_vfs_find(nullptr);
    if (!base_) throw std::runtime_error("no SQLite file layer");
    // Starting from a copy keeps the base's functions for everything except opening, such as
    // deleting files or reading the clock.
    vfs_ = *base_;
    vfs_.zName = "keelhart-full-disk";
    // SQLite allocates this many bytes per open file, so it must cover the wrapper and the base's
    // own file behind it. With 8-byte pointers File takes 16, so a base size of 120 gives 136.
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + base_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &Open;
    self() = this;
    // The 1 makes this the default VFS, so databases opened without naming one come here. self()
    // is set first because Open reads it.
    if (sqlite3_vfs_register(&vfs_, 1) != SQLITE_OK) throw std::runtime_error("cannot register the file layer");
  }
  ~FullDiskVfs() {
    sqlite3_vfs_unregister(&vfs_);
    // Registering the base again with 1 makes it the default once more.
    sqlite3_vfs_register(base_, 1);
    self() = nullptr;
  }
  // SQLite keeps the address of vfs_ while it is registered, and self() points at this object, so
  // neither may be duplicated.
  FullDiskVfs(const FullDiskVfs&) = delete;
  FullDiskVfs& operator=(const FullDiskVfs&) = delete;

  std::atomic<bool> full{false};
  /// Writes refused so far.
  std::atomic<long long> refused{0};

 private:
  struct File {
    // Must stay the first member: SQLite passes a sqlite3_file pointer, and Real casts it back to
    // File.
    sqlite3_file base;
    sqlite3_file* real;
  };
  static FullDiskVfs*& self() {
    static FullDiskVfs* current = nullptr;
    return current;
  }
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    File* f = reinterpret_cast<File*>(file);
    // The real file lives directly after the wrapper, in the extra bytes requested through
    // szOsFile.
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    sqlite3_vfs* base = self()->base_;
    const int rc = base->xOpen(base, name, f->real, flags, outFlags);
    // SQLite calls xClose whenever pMethods is set, even after a failed open. Following the base's
    // choice means the wrapper is closed exactly when the real file needs it.
    f->base.pMethods = f->real->pMethods ? &methods() : nullptr;
    return rc;
  }

  static const sqlite3_io_methods& methods() {
    // The entries are positional and must follow the field order of sqlite3_io_methods. The
    // lambdas capture nothing, which lets them convert to C function pointers.
    static const sqlite3_io_methods m = {
        3,
        [](sqlite3_file* f) {
          const int rc = Real(f)->pMethods->xClose(Real(f));
          f->pMethods = nullptr;
          return rc;
        },
        [](sqlite3_file* f, void* p, int n, sqlite3_int64 o) { return Real(f)->pMethods->xRead(Real(f), p, n, o); },
        [](sqlite3_file* f, const void* p, int n, sqlite3_int64 o) {
          // Checked on each write, so changing the flag also affects files that are already open.
          // A refused write never reaches the real file.
          if (self()->full) {
            ++self()->refused;
            return SQLITE_FULL;
          }
          return Real(f)->pMethods->xWrite(Real(f), p, n, o);
        },
        [](sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); },
        [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); },
        [](sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); },
        [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); },
        [](sqlite3_file* f, int* out) { return Real(f)->pMethods->xCheckReservedLock(Real(f), out); },
        [](sqlite3_file* f, int op, void* arg) { return Real(f)->pMethods->xFileControl(Real(f), op, arg); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); },
        [](sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); },
        [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
          return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
        },
        [](sqlite3_file* f, int offset, int n, int flags) { return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags); },
        [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); },
        [](sqlite3_file* f, int deleteFlag) { return Real(f)->pMethods->xShmUnmap(Real(f), deleteFlag); },
        [](sqlite3_file* f, sqlite3_int64 o, int n, void** out) { return Real(f)->pMethods->xFetch(Real(f), o, n, out); },
        [](sqlite3_file* f, sqlite3_int64 o, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), o, p); },
    };
    return m;
  }

  sqlite3_vfs* base_ = nullptr;
  sqlite3_vfs vfs_{};
};

}  // namespace test_support
