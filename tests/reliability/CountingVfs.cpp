/*
 * Puts a thin layer between SQLite and its default VFS, passing calls through and showing a chosen
 * set of them to a hook first. InstallCountingVfs copies the default VFS's limits and registers
 * g_vfs; from then on Open wraps each opened file in a CountingFile and gives it a method table
 * whose functions reach the real file through Real. Functions that report fill in a FileOp and
 * pass it to Announce, which numbers it from g_count before the real call runs. The hooks, the
 * counter and the real VFS are process-wide, so installation must come before SQLite opens files.
 */
#include "reliability/CountingVfs.h"

#include <sqlite3.h>

#include <cstring>
#include <utility>

namespace hh::test {

namespace {

// Our file in front of the default VFS's, which follows it in the same allocation.
struct CountingFile {
  // Must stay the first member: SQLite only knows a sqlite3_file*, and Self casts that same
  // address back to the whole struct.
  sqlite3_file base;
  sqlite3_file* real;
  FileKind kind;
};

// Also the mark that installation has happened: null means not installed.
sqlite3_vfs* g_real = nullptr;
// SQLite keeps the pointer it is given at registration, so this has to live as long as the
// process.
sqlite3_vfs g_vfs;
CountingVfsHooks g_hooks;
int64_t g_count = 0;

CountingFile* Self(sqlite3_file* f) { return reinterpret_cast<CountingFile*>(f); }
sqlite3_file* Real(sqlite3_file* f) { return Self(f)->real; }
const sqlite3_io_methods& RealMethods(sqlite3_file* f) { return *Real(f)->pMethods; }

// Numbers start at 1 because the counter is raised before it is stored. The number is used up even
// if the real call then fails. Only Write acts on the result; the other callers ignore it, so a
// hook can stop those operations only by not returning.
int Announce(FileOp& op) {
  op.index = op.kind == FileOpKind::ShmLock ? 0 : ++g_count;
  return g_hooks.before ? g_hooks.before(op) : kWholeOperation;
}

FileOp OpOn(sqlite3_file* f, FileOpKind kind) {
  FileOp op;
  op.kind = kind;
  op.file = Self(f)->kind;
  return op;
}

// The length test comes first because name + n - s would otherwise point before the string. For
// "a.db-wal", n is 8 and s is 4, so the comparison starts at "-wal".
bool EndsWith(const char* name, const char* suffix) {
  const size_t n = std::strlen(name), s = std::strlen(suffix);
  return n >= s && std::strcmp(name + n - s, suffix) == 0;
}

int Close(sqlite3_file* f) { return RealMethods(f).xClose(Real(f)); }

int Read(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
  return RealMethods(f).xRead(Real(f), buffer, amount, offset);
}

// A hook result from 0 to amount - 1 cuts the write short; a negative one, or one of at least
// amount, lets it through whole. With amount 4096 and result 1000, the first 1000 bytes go to the
// real file and afterPart runs; should afterPart return, SQLite is told the write failed. Result 0
// writes nothing but still calls afterPart.
int Write(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
  FileOp op = OpOn(f, FileOpKind::Write);
  op.offset = offset;
  op.amount = amount;
  op.data = static_cast<const unsigned char*>(buffer);
  const int part = Announce(op);
  if (part >= 0 && part < amount) {
    if (part > 0) RealMethods(f).xWrite(Real(f), buffer, part, offset);
    if (g_hooks.afterPart) g_hooks.afterPart(op);
    return SQLITE_IOERR_WRITE;
  }
  return RealMethods(f).xWrite(Real(f), buffer, amount, offset);
}

int Truncate(sqlite3_file* f, sqlite3_int64 size) {
  FileOp op = OpOn(f, FileOpKind::Truncate);
  op.offset = size;
  Announce(op);
  return RealMethods(f).xTruncate(Real(f), size);
}

int Sync(sqlite3_file* f, int flags) {
  FileOp op = OpOn(f, FileOpKind::Sync);
  op.flags = flags;
  Announce(op);
  return RealMethods(f).xSync(Real(f), flags);
}

int FileSize(sqlite3_file* f, sqlite3_int64* size) { return RealMethods(f).xFileSize(Real(f), size); }

// The hook hears of the attempt, not its outcome: a lock that comes back busy has been numbered
// too.
int Lock(sqlite3_file* f, int level) {
  FileOp op = OpOn(f, FileOpKind::Lock);
  op.amount = level;
  Announce(op);
  return RealMethods(f).xLock(Real(f), level);
}

int Unlock(sqlite3_file* f, int level) {
  FileOp op = OpOn(f, FileOpKind::Unlock);
  op.amount = level;
  Announce(op);
  return RealMethods(f).xUnlock(Real(f), level);
}

int CheckReservedLock(sqlite3_file* f, int* out) { return RealMethods(f).xCheckReservedLock(Real(f), out); }
int FileControl(sqlite3_file* f, int op, void* arg) { return RealMethods(f).xFileControl(Real(f), op, arg); }
int SectorSize(sqlite3_file* f) { return RealMethods(f).xSectorSize(Real(f)); }
int DeviceCharacteristics(sqlite3_file* f) { return RealMethods(f).xDeviceCharacteristics(Real(f)); }

int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
  FileOp op = OpOn(f, FileOpKind::ShmMap);
  op.amount = region;
  op.flags = extend;
  Announce(op);
  return RealMethods(f).xShmMap(Real(f), region, size, extend, out);
}

int ShmLock(sqlite3_file* f, int slot, int count, int flags) {
  FileOp op = OpOn(f, FileOpKind::ShmLock);
  op.amount = slot;
  // The SQLITE_SHM_* flags fit in the low byte, so the count can sit above them. One slot locked
  // exclusively gives 2 | 8 | 256 = 266, and shifting right by 8 returns the 1.
  op.flags = flags | (count << 8);
  Announce(op);
  return RealMethods(f).xShmLock(Real(f), slot, count, flags);
}

void ShmBarrier(sqlite3_file* f) { RealMethods(f).xShmBarrier(Real(f)); }
int ShmUnmap(sqlite3_file* f, int deleteFlag) { return RealMethods(f).xShmUnmap(Real(f), deleteFlag); }
int Fetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
  return RealMethods(f).xFetch(Real(f), offset, amount, out);
}
int Unfetch(sqlite3_file* f, sqlite3_int64 offset, void* p) { return RealMethods(f).xUnfetch(Real(f), offset, p); }

// One table per version the default VFS's files may have, so SQLite never calls past its end.
sqlite3_io_methods MethodsOfVersion(int version) {
  // Zeroed first, so methods above the requested version stay null.
  sqlite3_io_methods m{};
  m.iVersion = version;
  m.xClose = Close;
  m.xRead = Read;
  m.xWrite = Write;
  m.xTruncate = Truncate;
  m.xSync = Sync;
  m.xFileSize = FileSize;
  m.xLock = Lock;
  m.xUnlock = Unlock;
  m.xCheckReservedLock = CheckReservedLock;
  m.xFileControl = FileControl;
  m.xSectorSize = SectorSize;
  m.xDeviceCharacteristics = DeviceCharacteristics;
  if (version >= 2) {
    m.xShmMap = ShmMap;
    m.xShmLock = ShmLock;
    m.xShmBarrier = ShmBarrier;
    m.xShmUnmap = ShmUnmap;
  }
  if (version >= 3) {
    m.xFetch = Fetch;
    m.xUnfetch = Unfetch;
  }
  return m;
}

// Indexed by version minus one. Open files point into this array, so it must outlive them.
const sqlite3_io_methods kMethods[] = {MethodsOfVersion(1), MethodsOfVersion(2), MethodsOfVersion(3)};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags) {
  CountingFile* self = Self(f);
  // The real file starts right behind ours, in the extra room that szOsFile asks SQLite to
  // allocate.
  self->real = reinterpret_cast<sqlite3_file*>(self + 1);
  // Cleared so that an open failing before it sets the methods reads as null below.
  self->real->pMethods = nullptr;
  self->kind = (flags & SQLITE_OPEN_MAIN_DB)        ? FileKind::Database
               : (flags & SQLITE_OPEN_WAL)          ? FileKind::Wal
               : (flags & SQLITE_OPEN_MAIN_JOURNAL) ? FileKind::Journal
                                                    : FileKind::Other;
  FileOp op;
  op.kind = FileOpKind::Open;
  op.file = self->kind;
  op.flags = flags;
  Announce(op);
  const int rc = g_real->xOpen(g_real, name, self->real, flags, outFlags);
  // SQLite closes a file whose methods are set, even when the open failed.
  const sqlite3_io_methods* real = self->real->pMethods;
  // Versions are clamped to 1..3 before indexing: 0 uses the first table, 4 the third.
  f->pMethods = real ? &kMethods[(real->iVersion < 1 ? 1 : real->iVersion > 3 ? 3 : real->iVersion) - 1] : nullptr;
  return rc;
}

int Delete(sqlite3_vfs*, const char* name, int syncDir) {
  FileOp op;
  op.kind = FileOpKind::Delete;
  // No open flags are available here, so the name decides; a deleted database file counts as
  // Other.
  op.file = EndsWith(name, "-wal")       ? FileKind::Wal
            : EndsWith(name, "-journal") ? FileKind::Journal
                                         : FileKind::Other;
  op.flags = syncDir;
  Announce(op);
  return g_real->xDelete(g_real, name, syncDir);
}

// These forwards swap in g_real as the first argument, because the default VFS's functions expect
// their own object.
int Access(sqlite3_vfs*, const char* name, int flags, int* out) { return g_real->xAccess(g_real, name, flags, out); }
int FullPathname(sqlite3_vfs*, const char* name, int n, char* out) {
  return g_real->xFullPathname(g_real, name, n, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) { return g_real->xDlOpen(g_real, name); }
void DlError(sqlite3_vfs*, int n, char* out) { g_real->xDlError(g_real, n, out); }
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void DlClose(sqlite3_vfs*, void* handle) { g_real->xDlClose(g_real, handle); }
int Randomness(sqlite3_vfs*, int n, char* out) { return g_real->xRandomness(g_real, n, out); }
int Sleep(sqlite3_vfs*, int micros) { return g_real->xSleep(g_real, micros); }
int CurrentTime(sqlite3_vfs*, double* out) { return g_real->xCurrentTime(g_real, out); }
int GetLastError(sqlite3_vfs*, int n, char* out) { return g_real->xGetLastError(g_real, n, out); }
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) { return g_real->xCurrentTimeInt64(g_real, out); }
int SetSystemCall(sqlite3_vfs*, const char* name, sqlite3_syscall_ptr call) {
  return g_real->xSetSystemCall(g_real, name, call);
}
sqlite3_syscall_ptr GetSystemCall(sqlite3_vfs*, const char* name) { return g_real->xGetSystemCall(g_real, name); }
const char* NextSystemCall(sqlite3_vfs*, const char* name) { return g_real->xNextSystemCall(g_real, name); }

}  // namespace

bool InstallCountingVfs(CountingVfsHooks hooks) {
  // A second installation would find our own VFS as the default, and Open would then call itself
  // without end.
  if (g_real) return false;
  sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
  if (!real) return false;
  sqlite3_vfs v{};
  // Capped at 3 because only the fields up to that version are filled in below.
  v.iVersion = real->iVersion < 3 ? real->iVersion : 3;
  v.szOsFile = static_cast<int>(sizeof(CountingFile)) + real->szOsFile;
  v.mxPathname = real->mxPathname;
  v.zName = "hh-counting";
  v.xOpen = Open;
  v.xDelete = Delete;
  v.xAccess = Access;
  v.xFullPathname = FullPathname;
  // Optional methods stay null where the real VFS has none, since a forwarder would call through a
  // null pointer.
  v.xDlOpen = real->xDlOpen ? DlOpen : nullptr;
  v.xDlError = real->xDlError ? DlError : nullptr;
  v.xDlSym = real->xDlSym ? DlSym : nullptr;
  v.xDlClose = real->xDlClose ? DlClose : nullptr;
  v.xRandomness = Randomness;
  v.xSleep = Sleep;
  v.xCurrentTime = CurrentTime;
  v.xGetLastError = GetLastError;
  if (v.iVersion >= 2) v.xCurrentTimeInt64 = real->xCurrentTimeInt64 ? CurrentTimeInt64 : nullptr;
  if (v.iVersion >= 3) {
    v.xSetSystemCall = real->xSetSystemCall ? SetSystemCall : nullptr;
    v.xGetSystemCall = real->xGetSystemCall ? GetSystemCall : nullptr;
    v.xNextSystemCall = real->xNextSystemCall ? NextSystemCall : nullptr;
  }
  // Set before registering, as SQLite may call into g_vfs as soon as it is the default.
  g_real = real;
  g_vfs = v;
  g_hooks = std::move(hooks);
  if (sqlite3_vfs_register(&g_vfs, 1) != SQLITE_OK) {
    // Undone so that a later attempt is not turned away as a repeat.
    g_real = nullptr;
    return false;
  }
  return true;
}

// Called from within a hook, this already includes the operation being shown, unless that is a
// ShmLock.
int64_t CountedFileOps() { return g_count; }

// The kill test's child prints these words in space-separated reports, so they must not contain
// spaces.
const char* Name(FileOpKind kind) {
  switch (kind) {
    case FileOpKind::Open: return "open";
    case FileOpKind::Write: return "write";
    case FileOpKind::Sync: return "sync";
    case FileOpKind::Truncate: return "truncate";
    case FileOpKind::Delete: return "delete";
    case FileOpKind::Lock: return "lock";
    case FileOpKind::Unlock: return "unlock";
    case FileOpKind::ShmMap: return "shm-map";
    case FileOpKind::ShmLock: return "shm-lock";
  }
  return "?";
}

const char* Name(FileKind kind) {
  switch (kind) {
    case FileKind::Database: return "db";
    case FileKind::Wal: return "wal";
    case FileKind::Journal: return "journal";
    case FileKind::Other: return "other";
  }
  return "?";
}

}  // namespace hh::test
