// The kill test: a child process wins level after level and stores its progress in the settings
// database, and is killed with SIGKILL. After each kill the database, opened as the game opens it,
// must hold for every key the value of the last write the child reported as done, except at most
// the one write that was under way, which may have landed; nothing may be damaged beyond what SQLite
// recovers by itself (the game never moves the file aside, the integrity check passes); the level
// number and coins never go back. The next child carries on from what is stored.
//
// Most kills are tied to the child's own work, not to the clock: the child counts its file
// operations (tests/reliability/CountingVfs.h) and kills itself just before operation N, N drawn
// from the seed, now and then halfway through a write. It reports where that was, so the test knows
// each kill's phase (creating the database, inside a frame of the write-ahead log, before a sync,
// between writes, in a checkpoint...), checks what that phase implies (a write whose commit record
// was not begun has not landed; one whose commit record was written has) and counts the phases. The
// figures depend on the seed alone, not on how busy the machine is. A few kills at wall-clock
// moments remain, without figures.
//
// HH_KILL_COUNT sets the number of kills of a run (docs/RELIABILITY.md); HH_KILL_SEED the seed.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/outside/Services.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "test_support/Autoplay.h"
#include "test_support/TempDir.h"

#ifndef HH_KILL_COUNT
#define HH_KILL_COUNT 150
#endif

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, long long>;

// Where the child was when it killed itself ("k ..." in tests/reliability/progress_child.cpp).
struct KillPoint {
  long long index = 0;
  std::string stage, op, file, part, cut, locks;
  long long since = 0;
  std::string commit;
};

struct ChildRun {
  std::vector<std::pair<std::string, long long>> writes;  // reported, in order
  std::optional<KillPoint> killPoint;
  bool ready = false;
  int status = 0;
};

struct Launch {
  long long killAt = 0;  // the operation before which the child kills itself; 0: the test kills it
  int cutPerMille = 0;
  int quitEvery = 0;
  int delayMs = 0;  // with killAt 0: how long after "ready" the test kills it
};

// Starts the child, lets it run until it kills itself (or kills it `delayMs` after "ready"), and
// collects what it reported.
ChildRun Run(const fs::path& dataDir, const fs::path& errFile, const Launch& launch) {
  ChildRun run;
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return run;
  }
  const std::string dir = dataDir.string();
  const std::string killAt = std::to_string(launch.killAt);
  const std::string cut = std::to_string(launch.cutPerMille);
  const std::string quit = std::to_string(launch.quitEvery);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string err = errFile.string();
    if (FILE* f = std::freopen(err.c_str(), "a", stderr)) (void)f;
    execl(HH_PROGRESS_CHILD, HH_PROGRESS_CHILD, dir.c_str(), killAt.c_str(), cut.c_str(), quit.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(out[1]);

  std::string pending;
  const auto take = [&](const char* data, ssize_t n) {
    pending.append(data, static_cast<size_t>(n));
    for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line == "ready") {
        run.ready = true;
        continue;
      }
      std::istringstream in(line);
      std::string tag;
      in >> tag;
      if (tag == "w") {
        std::string key;
        long long value = 0;
        if (in >> key >> value) {
          run.writes.emplace_back(key, value);
          continue;
        }
      } else if (tag == "k") {
        KillPoint k;
        if (in >> k.index >> k.stage >> k.op >> k.file >> k.part >> k.cut >> k.locks >> k.since >> k.commit) {
          run.killPoint = k;
          continue;
        }
      }
      ADD_FAILURE() << "the child reported \"" << line << "\"";
    }
  };
  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  // Only a child that is stuck comes near this, however slow the machine.
  const auto giveUp = Clock::now() + std::chrono::seconds(120);
  bool killed = false;
  char buffer[4096];
  for (;;) {
    const auto now = Clock::now();
    if (!killed && deadline && now >= *deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (!killed && now >= giveUp) {
      kill(pid, SIGKILL);
      killed = true;
      ADD_FAILURE() << "the child was still running after two minutes";
    }
    pollfd p{out[0], POLLIN, 0};
    if (poll(&p, 1, killed ? 1000 : deadline ? 1 : 100) > 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        take(buffer, n);
        if (launch.killAt == 0 && run.ready && !deadline)
          deadline = Clock::now() + std::chrono::milliseconds(launch.delayMs);
        continue;
      }
      if (n == 0) break;  // every end of the pipe closed: the child is gone
    } else if (killed) {
      break;
    }
  }
  close(out[0]);
  waitpid(pid, &run.status, 0);
  return run;
}

// The files of the database as a kill left them, copied to `to` (emptied first).
void CopyDatabase(const fs::path& data, const fs::path& to) {
  fs::remove_all(to);
  fs::create_directories(to);
  for (const char* suffix : {"", "-wal", "-journal"}) {
    const fs::path from = data / (std::string(hh::SqliteSettingsStore::kFileName) + suffix);
    if (fs::exists(from)) fs::copy_file(from, to / from.filename());
  }
}

struct Found {
  Values values;
  bool hasTable = false;
  std::string problem;  // empty when the game and SQLite found nothing wrong
};

// Opens a copy of the database as the game does (the copy, so that the next child finds the files
// exactly as the kill left them and recovers them itself), and another copy with SQLite's integrity
// check.
Found Examine(const fs::path& data, const fs::path& scratch) {
  Found found;
  const fs::path game = scratch / "game";
  CopyDatabase(data, game);
  hh::Log log;
  {
    hh::SqliteSettingsStore store(game, log);
    if (!store.IsPersistent()) found.problem = "the game could not use the database. ";
    for (const auto& [key, value] : store.All()) found.values[key] = value;
  }
  for (const std::string& line : log.lines) found.problem += "The game logged: " + line + " ";

  const fs::path raw = scratch / "raw";
  CopyDatabase(data, raw);
  const fs::path file = raw / hh::SqliteSettingsStore::kFileName;
  if (!fs::exists(file)) return found;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    found.problem += std::string("SQLite cannot open it: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return found;
  }
  sqlite3_stmt* st = nullptr;
  std::string check;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) check += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  } else {
    check = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  if (check != "ok") found.problem += "integrity check: " + check;
  if (sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'settings'", -1, &st, nullptr) ==
          SQLITE_OK &&
      sqlite3_step(st) == SQLITE_ROW)
    found.hasTable = sqlite3_column_int(st, 0) > 0;
  sqlite3_finalize(st);
  sqlite3_close(db);
  return found;
}

// Whether `now` can be the value of the write to `key` that was under way after `before` (the
// last value reported as done, if any).
bool CanFollow(const std::string& key, const Values& stored, long long now) {
  const auto it = stored.find(key);
  if (it == stored.end()) return true;  // a first write: any value the game writes
  const long long before = it->second;
  if (key == "ShowingLevelDataCount") return now == before + 1;
  if (key == "LevelDataCount") return now == before + 1 || (now >= 5 && now < 25);
  if (key == "CoinCount") return now >= before;
  return false;  // settings and introductions are written once, as 1
}

std::string Show(const Values& v) {
  std::string s;
  for (const auto& [k, x] : v) s += k + "=" + std::to_string(x) + " ";
  return s;
}

std::string Show(const KillPoint& k) {
  return std::to_string(k.index) + " " + k.stage + " " + k.op + " " + k.file + " " + k.part + " " + k.cut + " " +
         k.locks + " " + std::to_string(k.since) + " " + k.commit;
}

long long Shown(const Values& v) { return v.count("ShowingLevelDataCount") ? v.at("ShowingLevelDataCount") : 0; }

// What the write under way at a kill may have done: nothing (its commit record was not begun), land
// (it was written), either (the kill fell inside it, or the clock decided).
enum class UnderWay { NotLanded, Landed, Either };

// One data folder killed again and again: the state after the last kill and the checks after each.
class KilledFolder {
 public:
  explicit KilledFolder(const TempDir& dir)
      : data_(dir / "data"), scratch_(dir / "scratch"), errors_(dir / "child-stderr.txt") {}

  const fs::path& errors() const { return errors_; }
  bool hasTable() const { return hasTable_; }
  const Values& stored() const { return stored_; }

  // Starts over with no database.
  void Empty() {
    fs::remove_all(data_);
    stored_.clear();
    hasTable_ = false;
  }

  ChildRun Kill(const Launch& launch) { return Run(data_, errors_, launch); }

  // Checks the database after `run` and sets `landed` when the write under way is stored. A fault
  // fails the test fatally.
  void Check(const ChildRun& run, UnderWay underWay, bool& landed) {
    landed = false;
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
        << "the child ended by itself (status " << run.status << "):\n"
        << ReadFile(errors_);
    Values expected = stored_;
    for (const auto& [key, value] : run.writes) expected[key] = value;

    const Found found = Examine(data_, scratch_);
    ASSERT_EQ(found.problem, "") << "the database after the kill";
    const Values& now = found.values;
    std::vector<std::string> differing;
    for (const auto& [key, value] : now)
      if (!expected.count(key) || expected.at(key) != value) differing.push_back(key);
    for (const auto& [key, value] : expected)
      if (!now.count(key)) differing.push_back(key);
    ASSERT_LE(differing.size(), 1u) << "more than the one write under way differs\nstored: " << Show(now)
                                    << "\nreported: " << Show(expected);
    if (!differing.empty()) {
      const std::string& key = differing.front();
      ASSERT_TRUE(now.count(key)) << key << " was reported as written but is not stored";
      ASSERT_TRUE(CanFollow(key, expected, now.at(key)))
          << key << " = " << now.at(key) << " is no write that could follow " << Show(expected);
      landed = true;
    }
    // The game writes a key only with a new value, so a write that landed shows.
    if (underWay == UnderWay::NotLanded) {
      ASSERT_FALSE(landed) << "a write landed before its commit record was begun\nstored: " << Show(now)
                           << "\nreported: " << Show(expected);
    }
    if (underWay == UnderWay::Landed) {
      ASSERT_TRUE(landed) << "the commit record of the write under way was written, yet the write is not stored\n"
                          << "stored: " << Show(now);
    }
    for (const char* key : {"ShowingLevelDataCount", "CoinCount"}) {
      if (stored_.count(key)) {
        ASSERT_GE(now.count(key) ? now.at(key) : -1, stored_.at(key)) << key << " went back";
      }
    }
    if (fs::exists(data_)) {
      for (const auto& entry : fs::directory_iterator(data_)) {
        ASSERT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
            << "the game had to move its database aside:\n"
            << ReadFile(errors_);
      }
    }
    stored_ = now;
    hasTable_ = found.hasTable;
  }

 private:
  fs::path data_, scratch_, errors_;
  Values stored_;  // what the database held after the last kill
  bool hasTable_ = false;
};

// The seeded draws of a test.
class Draw {
 public:
  explicit Draw(uint64_t seed) : seed_(seed) {}
  int operator()(int n) {
    seed_ = seed_ * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((seed_ >> 33) % static_cast<uint64_t>(n));
  }

 private:
  uint64_t seed_;
};

// Only a write of the game (in the start-up or a level) changes values; the store's own commits while
// it opens make the table.
bool WriteUnderWay(const KillPoint& k) { return k.stage == "start" || k.stage == "play"; }

UnderWay Implied(const KillPoint& k) {
  if (k.commit == "none" || !WriteUnderWay(k)) return UnderWay::NotLanded;
  if (k.commit == "written") return UnderWay::Landed;
  return UnderWay::Either;
}

// The phases of the kills tied to a file operation. One kill may count in several.
struct Coverage {
  int kills = 0;
  int creating = 0;        // while the first child(ren) made the database
  int opening = 0;         // while the game opened (and recovered) an existing database
  int betweenWrites = 0;   // in the start-up or a level, nothing of the next write begun
  int walWrite = 0;        // just before or inside a write to the write-ahead log
  int walHeader = 0;        // at the write of the log's header, which starts a new log
  int insideFrame = 0;     // inside a frame: its header written and not its page, or a write cut short
  int cutShort = 0;        // halfway through a write of any file
  int beforeSync = 0;      // just before a sync of any file
  int committed = 0;       // the commit record written, the write not reported yet: it must have landed
  int checkpoint = 0;      // in a checkpoint (copying the log into the database file)
  int closing = 0;         // while the game closed the store on leaving
  int writesReported = 0;
  int landed = 0;          // kills after which the write under way was found stored
  int withProgress = 0;    // kills after which the level shown was higher than before

  void Count(const KillPoint& k, bool createdBefore) {
    ++kills;
    if (k.stage == "open" && !createdBefore) ++creating;
    if (k.stage == "open" && createdBefore) ++opening;
    const bool cut = k.cut != "whole";
    if (WriteUnderWay(k) && k.since == 0 && !cut) ++betweenWrites;
    if (k.op == "write" && k.file == "wal") ++walWrite;
    if (k.op == "write" && k.file == "wal" && (k.part == "frame-page" || (cut && k.part == "frame-header")))
      ++insideFrame;
    if (cut) ++cutShort;
    if (k.op == "sync") ++beforeSync;
    if (k.commit == "written" && WriteUnderWay(k)) ++committed;
    // In write-ahead mode only a checkpoint writes the database file. Leaving the game checkpoints
    // under an exclusive lock of the file (after a sync of the log); the automatic checkpoint of a
    // long log takes the checkpoint lock.
    const bool changesFile = k.op == "write" || k.op == "sync" || k.op == "truncate";
    if (k.stage != "open" && ((k.file == "db" && changesFile) || (k.stage == "close" && changesFile) ||
                              k.locks == "checkpoint" || k.locks == "both"))
      ++checkpoint;
    if (k.part == "wal-header") ++walHeader;
    if (k.stage == "close") ++closing;
  }

  std::string Text() const {
    std::ostringstream s;
    s << kills << " kills at a file operation: " << creating << " creating the database, " << opening
      << " opening it, " << betweenWrites << " between writes, " << walWrite << " at a write-ahead log write ("
      << walHeader << " of its header, " << insideFrame << " inside a frame), " << cutShort << " inside a write cut short, " << beforeSync
      << " just before a sync, " << committed << " with the commit record written but not reported, "
      << checkpoint << " in a checkpoint, " << closing << " closing the store; " << writesReported
      << " writes reported, " << landed << " kills with the write under way landed, " << withProgress
      << " kills with a higher level shown";
    return s.str();
  }
};

}  // namespace

TEST(KillTest, ProgressSurvivesSigkillAtRandomMoments) {
  const int kills = hh::test::SizeFromEnvironment("HH_KILL_COUNT", HH_KILL_COUNT);
  const uint64_t seed = static_cast<uint64_t>(hh::test::SizeFromEnvironment("HH_KILL_SEED", 7));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (HH_KILL_SEED)");
  Draw pick(seed);
  TempDir dir;
  KilledFolder folder(dir);
  Coverage coverage;
  // The first kills fall while the database is made, from an empty folder each time the last child
  // got further; the others go on from what is stored.
  const int creationKills = kills / 10 < 5 ? 5 : kills / 10;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    const bool creation = k < creationKills;
    if (creation && folder.hasTable()) folder.Empty();
    Launch launch;
    // Making the database takes 33 operations; opening it again 5, a write 5 (two frames of the
    // log and a sync), a level 15, leaving the game 9.
    launch.killAt = 1 + (creation ? pick(36) : pick(40));
    launch.cutPerMille = pick(2) == 0 ? 0 : 1 + pick(999);
    launch.quitEvery = pick(3);  // 0: never leaves
    const bool createdBefore = folder.hasTable();
    const ChildRun run = folder.Kill(launch);
    ASSERT_TRUE(run.killPoint) << "the child did not report its kill:\n" << ReadFile(folder.errors());
    const KillPoint& at = *run.killPoint;
    SCOPED_TRACE("killed at " + Show(at));
    ASSERT_EQ(at.index, launch.killAt) << "the child died elsewhere than asked";
    const long long shownBefore = Shown(folder.stored());
    bool landed = false;
    folder.Check(run, Implied(at), landed);
    if (HasFatalFailure()) return;
    if (at.stage == "open" && at.commit == "written") {
      ASSERT_TRUE(folder.hasTable()) << "the commit that makes the table was written, yet there is no table";
    }
    coverage.Count(at, createdBefore);
    coverage.writesReported += static_cast<int>(run.writes.size());
    coverage.landed += landed ? 1 : 0;
    coverage.withProgress += Shown(folder.stored()) > shownBefore ? 1 : 0;
  }
  // The figures follow from the seed alone. Each bound is about half the least that seeds 1 to 8
  // give with 100 kills, so every phase is really reached whatever the seed.
  EXPECT_GE(coverage.creating, creationKills / 2);
  EXPECT_GE(coverage.opening, kills / 20);
  EXPECT_GE(coverage.betweenWrites, kills / 40);
  EXPECT_GE(coverage.insideFrame, kills / 5);
  EXPECT_GE(coverage.cutShort, kills / 8);
  EXPECT_GE(coverage.beforeSync, kills / 20);
  EXPECT_GE(coverage.committed, kills / 25);
  EXPECT_GE(coverage.checkpoint, kills / 100);
  EXPECT_GE(coverage.closing, kills / 50);
  EXPECT_GE(coverage.withProgress, kills / 4);
  RecordProperty("writes_reported", coverage.writesReported);
  RecordProperty("kills_inside_a_frame", coverage.insideFrame);
  std::printf("kill test: %s; shown level %lld\n", coverage.Text().c_str(), Shown(folder.stored()));
}

// Kills at wall-clock moments, up to 0.15 s after the start-up: they may fall where no file operation
// is (in a report, between two system calls of one operation). Where they fall depends on the
// machine, so nothing is counted.
TEST(KillTest, ProgressSurvivesSigkillAtTimedMoments) {
  const int kills = hh::test::SizeFromEnvironment("HH_KILL_COUNT", HH_KILL_COUNT) / 10;
  const uint64_t seed = static_cast<uint64_t>(hh::test::SizeFromEnvironment("HH_KILL_SEED", 7));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (HH_KILL_SEED)");
  Draw pick(seed);
  TempDir dir;
  KilledFolder folder(dir);
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    Launch launch;
    launch.delayMs = pick(150);
    launch.quitEvery = pick(3);
    const ChildRun run = folder.Kill(launch);
    ASSERT_FALSE(run.killPoint) << "the child killed itself unasked";
    bool landed = false;
    folder.Check(run, UnderWay::Either, landed);
    if (HasFatalFailure()) return;
  }
}
