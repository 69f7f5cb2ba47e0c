// The child of the kill test: plays and wins levels for ever, storing progress in the settings
// database of DATA_DIR as the desktop game does. After every write has returned (it is committed
// by then) it reports "w KEY VALUE" on standard output with one write(2), so a report reaches the
// parent even when a kill follows at once. "ready" follows each start-up.
//
// With KILL_AT > 0 it kills itself with SIGKILL just before its KILL_AT-th file operation (counted by
// the VFS in CountingVfs.h), so a kill lands at the same point of the child's work however busy the
// machine is. When that operation is a write and CUT (per mille) is above 0, that share of the write
// is carried out first. With QUIT_EVERY > 0 it leaves the game after that many levels (closing the
// store) and starts it again. Just before dying it reports where it was:
//   k INDEX STAGE OP FILE PART CUT LOCKS SINCE COMMIT
// STAGE open|start|play|close (building the game and opening the store, the start-up, levels,
// leaving the game);
// OP and FILE as CountingVfs names them; PART what a write is (wal-header, frame-header, frame-page,
// page for the database and the journal, - for other operations); CUT whole or A/B bytes; LOCKS
// what the child holds of the write-ahead log (write, checkpoint, both, none); SINCE the operations
// carried out since the last report or the start of the stage (0 in the start-up or a level: nothing
// of the next write has happened yet); COMMIT how far
// the commit record of the write under way (not reported yet) got: none, header (its frame header
// is written, its page not), written.
// HH_KILL_TRACE=1 prints every operation the VFS shows to standard error.
#include <signal.h>
#include <sqlite3.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "driver/GameDriver.h"
#include "platform/outside/Services.h"
#include "reliability/CountingVfs.h"
#include "scene/GameHost.h"
#include "test_support/Autoplay.h"

using namespace hh;
using namespace hh::test;

namespace {

void Report(const std::string& line) {
  const std::string text = line + "\n";
  // Shorter than PIPE_BUF: one piece or nothing.
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}

// The write-ahead log's layout (a 32-byte header, then frames of a 24-byte header and a page).
constexpr int kWalHeader = 32;
constexpr int kFrameHeader = 24;
// The lock slots of the shared memory that matter here.
constexpr int kWriteSlot = 0;
constexpr int kCheckpointSlot = 1;

struct Progress {
  const char* stage = "open";
  int64_t killAt = 0;
  int cutPerMille = 0;
  bool trace = false;
  int64_t opsSinceReport = 0;
  bool writeLock = false;
  bool checkpointLock = false;
  // The commit record of the transaction under way: where its frame header went, whether its page
  // followed.
  int64_t commitFrameAt = -1;
  bool commitWritten = false;
};
Progress g;

const char* WritePart(const FileOp& op) {
  if (op.kind != FileOpKind::Write) return "-";
  if (op.file == FileKind::Wal) {
    if (op.offset == 0 && op.amount == kWalHeader) return "wal-header";
    if (op.amount == kFrameHeader) return "frame-header";
    return "frame-page";
  }
  return "page";
}

uint32_t BigEndian32(const unsigned char* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}

bool IsCommitHeader(const FileOp& op) {
  // A frame header whose database size is not 0 is a commit record.
  return op.kind == FileOpKind::Write && op.file == FileKind::Wal && op.amount == kFrameHeader &&
         BigEndian32(op.data + 4) != 0;
}

std::string Describe(const FileOp& op, int doneBytes) {
  const char* locks = g.writeLock && g.checkpointLock ? "both"
                      : g.writeLock                   ? "write"
                      : g.checkpointLock              ? "checkpoint"
                                                      : "none";
  const char* commit = g.commitWritten ? "written" : g.commitFrameAt >= 0 ? "header" : "none";
  // A commit record's frame header cut short is under way too.
  if (doneBytes >= 0 && IsCommitHeader(op)) commit = "header";
  std::string cut = "whole";
  if (doneBytes >= 0) cut = std::to_string(doneBytes) + "/" + std::to_string(op.amount);
  return std::to_string(op.index) + " " + g.stage + " " + Name(op.kind) + " " + Name(op.file) + " " + WritePart(op) +
         " " + cut + " " + locks + " " + std::to_string(g.opsSinceReport) + " " + commit;
}

// A new stage has no write under way yet.
void Enter(const char* stage) {
  g.stage = stage;
  g.opsSinceReport = 0;
  g.commitFrameAt = -1;
  g.commitWritten = false;
}

[[noreturn]] void Die(const FileOp& op, int doneBytes) {
  Report("k " + Describe(op, doneBytes));
  raise(SIGKILL);
  _exit(9);  // not reached
}

// What the operation changes in what the child knows of the log, once it is carried out.
void Follow(const FileOp& op) {
  if (op.index != 0) ++g.opsSinceReport;
  if (op.kind == FileOpKind::ShmLock) {
    const bool lock = (op.flags & SQLITE_SHM_LOCK) != 0;
    const bool exclusive = (op.flags & SQLITE_SHM_EXCLUSIVE) != 0;
    const int count = op.flags >> 8;
    for (int slot = op.amount; slot < op.amount + count; ++slot) {
      if (!exclusive) continue;
      if (slot == kWriteSlot) {
        g.writeLock = lock;
        if (lock) {
          g.commitFrameAt = -1;
          g.commitWritten = false;
        }
      }
      if (slot == kCheckpointSlot) g.checkpointLock = lock;
    }
  }
  if (op.kind == FileOpKind::Write && op.file == FileKind::Wal) {
    if (IsCommitHeader(op)) {
      g.commitFrameAt = op.offset;
      g.commitWritten = false;
    } else if (g.commitFrameAt >= 0 && op.offset == g.commitFrameAt + kFrameHeader) {
      g.commitWritten = true;
    }
  }
}

// The bytes of the write to carry out before the kill: at least one, never all.
int CutBytes(const FileOp& op) {
  const int part = static_cast<int>(static_cast<int64_t>(op.amount) * g.cutPerMille / 1000);
  return part < 1 ? 1 : part >= op.amount ? op.amount - 1 : part;
}

int BeforeOp(const FileOp& op) {
  if (g.trace) std::fprintf(stderr, "op %s\n", Describe(op, -1).c_str());
  if (op.index != 0 && op.index == g.killAt) {
    if (op.kind == FileOpKind::Write && g.cutPerMille > 0 && op.amount > 1) return CutBytes(op);
    Die(op, -1);
  }
  Follow(op);
  return kWholeOperation;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 5) {
    std::fprintf(stderr, "usage: hexharbor_progress_child DATA_DIR [KILL_AT CUT QUIT_EVERY]\n");
    return 2;
  }
  // Never outlive the test that started us.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 4;

  int quitEvery = 0;
  if (argc == 5) {
    g.killAt = std::atoll(argv[2]);
    g.cutPerMille = std::atoi(argv[3]);
    quitEvery = std::atoi(argv[4]);
  }
  g.trace = std::getenv("HH_KILL_TRACE") != nullptr;
  CountingVfsHooks hooks;
  hooks.before = BeforeOp;
  hooks.afterPart = [](const FileOp& op) { Die(op, CutBytes(op)); };
  if (!InstallCountingVfs(std::move(hooks))) {
    std::fprintf(stderr, "cannot install the counting VFS\n");
    return 5;
  }

  GameHostOptions options;
  options.dataDir = argv[1];
  options.echoLog = true;
  for (;;) {
    Enter("open");
    auto host = std::make_unique<GameHost>(options);
    Enter("start");
    host->settings->Written.Add([](const std::string& key, int value) {
      Report("w " + key + " " + std::to_string(value));
      g.opsSinceReport = 0;
      g.commitFrameAt = -1;
      g.commitWritten = false;
    });
    auto driver = std::make_unique<GameDriver>(*host);
    driver->Start();
    Enter("play");
    Report("ready");
    for (int level = 0; quitEvery == 0 || level < quitEvery; ++level) {
      const int screen = test::WinCurrentLevel(*host, *driver);
      if (screen != 3) {
        std::fprintf(stderr, "level file %d ended on screen %d\n", host->scene->gameManager->levelDataCount, screen);
        return 1;
      }
      driver->Click("NextLevel");
    }
    // The player leaves the game, which closes the store as the desktop game does, and comes back.
    Enter("close");
    driver.reset();
    host.reset();
  }
}
