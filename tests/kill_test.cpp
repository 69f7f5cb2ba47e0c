// The kill test: a child process wins level after level and stores its progress in the settings
// database, and is killed with SIGKILL at random moments (during start-up, mid-level, in the middle
// of a write). After each kill the database must open, pass SQLite's integrity check and hold, for
// every key, the value of the last write the child reported as done, except at most the one write
// that was under way, which may have landed; and the level number and coins never go back. The
// next child carries on from what is stored.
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
#include <sstream>
#include <string>
#include <vector>

#include "test_support/Autoplay.h"
#include "test_support/TempDir.h"

#ifndef HH_KILL_COUNT
#define HH_KILL_COUNT 200
#endif

namespace fs = std::filesystem;

namespace {

using Values = std::map<std::string, long long>;

struct ChildRun {
  std::vector<std::pair<std::string, long long>> writes;  // reported, in order
  bool ready = false;
  int status = 0;
};

// Starts the child, kills it `delayMs` after its start (or after "ready" when `afterReady`), and
// collects what it reported.
ChildRun RunAndKill(const fs::path& dataDir, const fs::path& errFile, int delayMs, bool afterReady) {
  ChildRun run;
  int out[2];
  if (pipe(out) != 0) {
    ADD_FAILURE() << "pipe failed";
    return run;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], STDOUT_FILENO);
    close(out[0]);
    close(out[1]);
    const std::string err = errFile.string();
    if (FILE* f = std::freopen(err.c_str(), "a", stderr)) (void)f;
    const std::string dir = dataDir.string();
    execl(HH_PROGRESS_CHILD, HH_PROGRESS_CHILD, dir.c_str(), static_cast<char*>(nullptr));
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
      std::string tag, key;
      long long value = 0;
      if (in >> tag >> key >> value && tag == "w") run.writes.emplace_back(key, value);
      else ADD_FAILURE() << "the child reported \"" << line << "\"";
    }
  };
  using Clock = std::chrono::steady_clock;
  auto deadline = Clock::now() + std::chrono::milliseconds(delayMs);
  const auto giveUp = Clock::now() + std::chrono::seconds(60);
  bool killed = false;
  char buffer[4096];
  for (;;) {
    const auto now = Clock::now();
    if (!killed && (!afterReady || run.ready) && now >= deadline) {
      kill(pid, SIGKILL);
      killed = true;
    }
    if (!killed && now >= giveUp) {
      kill(pid, SIGKILL);
      killed = true;
      ADD_FAILURE() << "the child never got ready";
    }
    pollfd p{out[0], POLLIN, 0};
    const int wait = killed ? 1000 : 1;
    if (poll(&p, 1, wait) > 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n > 0) {
        const bool wasReady = run.ready;
        take(buffer, n);
        if (afterReady && !wasReady && run.ready) deadline = Clock::now() + std::chrono::milliseconds(delayMs);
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

// The database as SQLite finds it, before the game opens it again. Empty with a message on failure.
Values ReadDatabase(const fs::path& file, std::string& problem) {
  Values values;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    problem = std::string("cannot open: ") + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    return values;
  }
  sqlite3_stmt* st = nullptr;
  std::string check;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) check += reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
  } else {
    check = sqlite3_errmsg(db);
  }
  sqlite3_finalize(st);
  if (check != "ok") problem = "integrity check: " + check;
  // A kill before the first write leaves a database without the table: nothing stored yet.
  if (problem.empty() &&
      sqlite3_prepare_v2(db, "SELECT key, value, typeof(value) FROM settings", -1, &st, nullptr) == SQLITE_OK) {
    while (sqlite3_step(st) == SQLITE_ROW) {
      const std::string key = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))) != "integer")
        problem = "the value of " + key + " is not an integer";
      values[key] = sqlite3_column_int64(st, 1);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
  return values;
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

}  // namespace

TEST(KillTest, ProgressSurvivesSigkillAtRandomMoments) {
  const int kills = hh::test::SizeFromEnvironment("HH_KILL_COUNT", HH_KILL_COUNT);
  uint64_t seed = static_cast<uint64_t>(hh::test::SizeFromEnvironment("HH_KILL_SEED", 7));
  SCOPED_TRACE("seed " + std::to_string(seed) + " (HH_KILL_SEED)");
  const auto pick = [&seed](int n) {
    seed = seed * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<int>((seed >> 33) % static_cast<uint64_t>(n));
  };

  TempDir dir;
  const fs::path data = dir / "data";
  const fs::path db = data / "settings.db";
  const fs::path errors = dir / "child-stderr.txt";
  Values stored;  // what the database held after the last kill
  int reported = 0, midWrite = 0, withProgress = 0;
  for (int k = 0; k < kills; ++k) {
    SCOPED_TRACE("kill " + std::to_string(k + 1));
    // A quarter of the kills fall in the start-up, the rest while levels are played.
    const bool startUp = pick(4) == 0;
    const ChildRun run = RunAndKill(data, errors, startUp ? pick(40) : 1 + pick(300), !startUp);
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL)
        << "the child ended by itself (status " << run.status << "):\n"
        << ReadFile(errors);
    reported += static_cast<int>(run.writes.size());

    Values expected = stored;
    for (const auto& [key, value] : run.writes) expected[key] = value;
    if (!fs::exists(db)) {
      ASSERT_TRUE(expected.empty()) << "writes were reported but there is no database";
      continue;
    }
    std::string problem;
    const Values now = ReadDatabase(db, problem);
    ASSERT_EQ(problem, "") << "the database after the kill";

    std::vector<std::string> differing;
    for (const auto& [key, value] : now)
      if (!expected.count(key) || expected[key] != value) differing.push_back(key);
    for (const auto& [key, value] : expected)
      if (!now.count(key)) differing.push_back(key);
    ASSERT_LE(differing.size(), 1u) << "more than the one write under way differs\nstored: " << Show(now)
                                    << "\nreported: " << Show(expected);
    if (!differing.empty()) {
      const std::string& key = differing.front();
      ASSERT_TRUE(now.count(key)) << key << " was reported as written but is not stored";
      ASSERT_TRUE(CanFollow(key, expected, now.at(key)))
          << key << " = " << now.at(key) << " is no write that could follow " << Show(expected);
      ++midWrite;
    }
    for (const char* key : {"ShowingLevelDataCount", "CoinCount"}) {
      if (stored.count(key)) {
        ASSERT_GE(now.count(key) ? now.at(key) : -1, stored.at(key)) << key << " went back";
      }
    }
    const auto shown = [](const Values& v) {
      return v.count("ShowingLevelDataCount") ? v.at("ShowingLevelDataCount") : 0;
    };
    if (shown(now) > shown(stored)) ++withProgress;
    for (const auto& entry : fs::directory_iterator(data)) {
      ASSERT_EQ(entry.path().filename().string().find(".damaged-"), std::string::npos)
          << "the game had to move its database aside:\n"
          << ReadFile(errors);
    }
    stored = now;
  }
  // The kills fell where they should: writes were done, levels were won between kills.
  // Loose bounds: on a loaded machine the child gets less done between kills.
  EXPECT_GT(reported, kills / 4);
  EXPECT_GT(withProgress, kills / 20);
  RecordProperty("writes_reported", reported);
  RecordProperty("kills_with_a_write_under_way", midWrite);
  std::printf("kill test: %d kills, %d writes reported, %d kills with a write under way, shown level %lld\n", kills,
              reported, midWrite, stored.count("ShowingLevelDataCount") ? stored["ShowingLevelDataCount"] : 0);
}
