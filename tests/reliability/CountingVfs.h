#pragma once
// A thin SQLite VFS over the default one that numbers the file operations which change what is on
// disk or who may change it (opens, writes, syncs, truncates, deletes, locks and unlocks of the
// database file, shared-memory maps) and shows each to a hook before it is carried out. Locks of
// the shared memory are shown too but not numbered: they change nothing that outlives the process
// (SQLite rebuilds the shared index from the log after a crash), so dying before one is the same as
// dying before the next numbered operation. The kill test's child installs it as the default VFS so
// that it can die just before a chosen operation, or halfway through a write; the game's store code
// does not know it is there.
#include <cstdint>
#include <functional>

namespace hh::test {

enum class FileKind { Database, Wal, Journal, Other };
enum class FileOpKind { Open, Write, Sync, Truncate, Delete, Lock, Unlock, ShmMap, ShmLock };

struct FileOp {
  int64_t index = 0;  // 1 for the first numbered operation of the process; 0 for ShmLock
  FileOpKind kind = FileOpKind::Open;
  FileKind file = FileKind::Other;  // Delete: from the name's ending
  int64_t offset = 0;           // Write: where; Truncate: the new size
  int amount = 0;               // Write: bytes; Lock, Unlock: the level; ShmMap: the region; ShmLock: the first slot
  int flags = 0;                // Sync: SQLITE_SYNC_*; ShmLock: SQLITE_SHM_* and the slot count in the upper bits
  const unsigned char* data = nullptr;  // Write
};

inline constexpr int kWholeOperation = -1;

struct CountingVfsHooks {
  // Before each counted operation. For a write, a result n >= 0 carries out only its first n bytes
  // and then calls `afterPart` (which is expected not to return); kWholeOperation lets it through.
  std::function<int(const FileOp&)> before;
  std::function<void(const FileOp&)> afterPart;
};

// Registers the counting VFS over the current default one and makes it the default. Once per
// process, before the first database is opened; false when SQLite refuses.
bool InstallCountingVfs(CountingVfsHooks hooks);

// How many operations have been numbered so far.
int64_t CountedFileOps();

const char* Name(FileOpKind kind);
const char* Name(FileKind kind);

}  // namespace hh::test
