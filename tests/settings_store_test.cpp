/*
 * Checks two settings stores, one in memory and one on SQLite, first against a common contract and
 * then the SQLite one against trouble with its file. The later tests typically prepare a data
 * folder, damage it or take away access, open a store on it, and compare the values read, the
 * reports of the Written hook and the log lines. A second store opened afterwards shows what
 * really reached the disk. Cases that need a killed process or real file permissions run in a
 * forked child, whose exit status tells the parent how it ended.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <grp.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/Services.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "test_support/TempDir.h"

using namespace hh;
namespace fs = std::filesystem;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::Pair;

namespace {

using Pairs = std::vector<std::pair<std::string, int>>;

// Runs SQL on a database file directly, to build the files that a store must cope with.
void RunSql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  // The message belongs to SQLite and is copied before it is freed. The connection is closed
  // before the check because a failed ASSERT returns at once and would leave it open.
  const std::string message = error ? error : "";
  sqlite3_free(error);
  sqlite3_close(db);
  ASSERT_EQ(rc, SQLITE_OK) << message;
}

// One transaction around all inserts means one commit instead of one for each row. Keys are
// numbered from key0, and 0 rows gives an empty table.
std::string SettingsTableWithRows(int rows) {
  std::string sql = "BEGIN; CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL);";
  for (int i = 0; i < rows; ++i) sql += "INSERT INTO settings VALUES ('key" + std::to_string(i) + "', 1);";
  return sql + "COMMIT;";
}

// Both kinds of store must behave the same to the game.
struct StoreKind {
  // Also the suffix of the test name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  std::function<std::unique_ptr<SettingsStore>(const fs::path& dir, Log& log)> open;
};

// GoogleTest finds this by argument lookup and uses it in failure messages; otherwise it would
// dump the bytes of the struct.
void PrintTo(const StoreKind& k, std::ostream* os) { *os << k.name; }

class SettingsStoreContract : public testing::TestWithParam<StoreKind> {
 protected:
  std::unique_ptr<SettingsStore> Open() { return GetParam().open(dir_.path(), log_); }
  TempDir dir_;
  Log log_;
};

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsStoreContract,
    testing::Values(StoreKind{"Memory", [](const fs::path&, Log&) { return std::make_unique<MemorySettingsStore>(); }},
                    StoreKind{"Sqlite", [](const fs::path& dir,
                                           Log& log) { return std::make_unique<SqliteSettingsStore>(dir, log); }}),
    [](const testing::TestParamInfo<StoreKind>& p) { return std::string(p.param.name); });

TEST_P(SettingsStoreContract, MissingKeyReadsAsDefaultUntilWritten) {
  auto store = Open();
  EXPECT_FALSE(store->HasKey("LevelDataCount"));
  EXPECT_EQ(store->GetInt("LevelDataCount"), 0);
  EXPECT_EQ(store->GetInt("LevelDataCount", 7), 7);
  store->SetInt("LevelDataCount", 0);
  EXPECT_TRUE(store->HasKey("LevelDataCount"));  // a stored 0 is not an absent key
  EXPECT_EQ(store->GetInt("LevelDataCount", 7), 0);
  EXPECT_FALSE(store->HasKey("levelDataCount"));  // keys are case-sensitive
}

TEST_P(SettingsStoreContract, LastWriteWinsAndAllIsSortedByKey) {
  auto store = Open();
  store->SetInt("Wood", 1);
  store->SetInt("CoinCount", 10);
  store->SetInt("CoinCount", INT_MAX);
  // Both ends of the int range must be stored without wrapping. INT_MAX stays to be compared
  // below; INT_MIN has to be accepted and then replaced by -3.
  store->SetInt("Sand", INT_MIN);
  store->SetInt("Sand", -3);
  EXPECT_THAT(store->All(), ElementsAre(Pair("CoinCount", INT_MAX), Pair("Sand", -3), Pair("Wood", 1)));
}

TEST_P(SettingsStoreContract, WrittenIsRaisedAfterEveryWriteWithTheNewValueInPlace) {
  auto store = Open();
  std::vector<std::pair<std::string, int>> seen;
  store->Written.Add([&](const std::string& key, int value) {
    // The fallback -999 is no value written here, so a key that is not yet stored cannot pass for
    // one that is.
    EXPECT_EQ(store->GetInt(key, -999), value) << "raised before the value was stored";
    seen.emplace_back(key, value);
  });
  store->SetInt("IsMusicEnabled", 1);
  store->SetInt("IsMusicEnabled", 1);  // the same value again is still a write
  store->SetInt("IsSoundEnabled", 0);
  EXPECT_THAT(seen, ElementsAre(Pair("IsMusicEnabled", 1), Pair("IsMusicEnabled", 1), Pair("IsSoundEnabled", 0)));
}

TEST_P(SettingsStoreContract, AnyKeyTextIsKeptExactly) {
  // These trip a store that builds SQL by pasting text, treats keys as patterns, or stops at a
  // NUL. The length is given where a plain C string would end early: "nul", the NUL and "inside"
  // make 10 bytes.
  const std::vector<std::string> keys = {"",
                                         "a'b",
                                         "\"quoted\"",
                                         "x'); DROP TABLE settings; --",
                                         "%_*?",
                                         "Ünïcödé ключ",
                                         std::string("nul\0inside", 10),
                                         std::string(2000, 'k')};
  auto store = Open();
  for (size_t i = 0; i < keys.size(); ++i) store->SetInt(keys[i], static_cast<int>(i) + 100);
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(keys[i].substr(0, 40));
    EXPECT_EQ(store->GetInt(keys[i], -1), static_cast<int>(i) + 100);
  }
  EXPECT_EQ(store->All().size(), keys.size());
  EXPECT_FALSE(store->HasKey("nul"));
}

TEST(MemorySettingsStore, StartsFromGivenValuesLaterPairsWinning) {
  MemorySettingsStore store({{"LevelDataCount", 3}, {"CoinCount", 5}, {"LevelDataCount", 4}});
  EXPECT_THAT(store.All(), ElementsAre(Pair("CoinCount", 5), Pair("LevelDataCount", 4)));
}

// --- the SQLite file -------------------------------------------------------------------------------

TEST(SqliteSettingsStore, ValuesSurviveReopenAndACleanOpenLogsNothing) {
  TempDir dir;
  Log log;
  const fs::path dataDir = dir / "nested" / "data";  // made on demand
  {
    // The scope closes this store first, so the second one below can have its values from the file
    // alone.
    SqliteSettingsStore store(dataDir, log);
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_EQ(store.Path(), dataDir / "settings.db");
    store.SetInt("LevelDataCount", 26);
    store.SetInt("ShowingLevelDataCount", 26);
    store.SetInt("CoinCount", 1234);
    store.SetInt("CoinCount", 1300);
    store.SetInt("x'); DROP TABLE settings; --", -1);
  }
  EXPECT_TRUE(fs::exists(dataDir / "settings.db"));
  SqliteSettingsStore reopened(dataDir, log);
  EXPECT_THAT(reopened.All(), ElementsAre(Pair("CoinCount", 1300), Pair("LevelDataCount", 26),
                                          Pair("ShowingLevelDataCount", 26), Pair("x'); DROP TABLE settings; --", -1)));
  EXPECT_THAT(log.lines, IsEmpty());
}

TEST(SqliteSettingsStore, EveryWriteIsInTheFileWhenSetIntReturns) {
  TempDir dir;
  Log log;
  SqliteSettingsStore writer(dir.path(), log);
  for (int i = 0; i < 20; ++i) {
    writer.SetInt("k" + std::to_string(i), i * 3);
    // A second connection reads the file, not the writer's copy.
    SqliteSettingsStore reader(dir.path(), log);
    // After the write with i = 4 a fresh reader must find five keys, with k4 equal to 12. The
    // writer stays open, so nothing here depends on a tidy close.
    ASSERT_EQ(reader.All().size(), static_cast<size_t>(i) + 1);
    ASSERT_EQ(reader.GetInt("k" + std::to_string(i), -1), i * 3);
  }
  EXPECT_THAT(log.lines, IsEmpty());
}

// A child process writes as fast as it can and reports each write once SetInt has returned; it is
// killed in mid-stream. Every reported write must be in the file, and the file must open cleanly.
TEST(SqliteSettingsStore, AProcessKilledWhileWritingKeepsEveryFinishedWrite) {
  TempDir dir;
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  // The child must not return into GoogleTest, which would then run on in two processes: it leaves
  // by _exit or by the signal.
  if (child == 0) {
    close(fds[0]);
    Log childLog;
    SqliteSettingsStore store(dir.path(), childLog);
    if (!store.IsPersistent()) _exit(2);
    for (int32_t i = 0;; ++i) {
      // The value modulo 100 is the number of the key, which lets the parent work out the expected
      // value of each key from the last report alone.
      store.SetInt("key" + std::to_string(i % 100), i);
      // Sent after SetInt has returned, so a number in the pipe stands for a finished write. Four
      // bytes go into a pipe in one piece, so a kill cannot leave half a number.
      if (write(fds[1], &i, sizeof i) != sizeof i) _exit(3);
    }
  }
  // The parent's copy of the write end has to go, or the second read loop would wait for ever: end
  // of file comes once no process holds that end.
  close(fds[1]);
  std::vector<int32_t> reported;
  int32_t i = 0;
  while (reported.size() < 150 && read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
  // With 150 reports in hand, each of the 100 keys has been written. Numbers still in the pipe
  // after the kill are read too, as they also stand for finished writes.
  kill(child, SIGKILL);
  while (read(fds[0], &i, sizeof i) == sizeof i) reported.push_back(i);
  close(fds[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
  ASSERT_GE(reported.size(), 150u);

  Log log;
  SqliteSettingsStore store(dir.path(), log);
  EXPECT_THAT(log.lines, IsEmpty());
  const int32_t last = reported.back();
  for (int32_t k = 0; k < 100; ++k) {
    // The newest reported value of each key; a write after it may also have landed.
    const int32_t newest = last - ((last - k) % 100);
    const std::string key = "key" + std::to_string(k);
    ASSERT_TRUE(store.HasKey(key)) << key;
    EXPECT_GE(store.GetInt(key), newest) << key;
    EXPECT_EQ(store.GetInt(key) % 100, k) << key;
  }
}

// One way to spoil settings.db: make writes the file, and reason is the phrase expected in the
// single log line.
struct DamagedCase {
  const char* name;
  std::function<void(const fs::path& file)> make;
  const char* reason;  // part of the log line
};

std::string PseudoRandomBytes(size_t n) {
  std::string bytes(n, '\0');
  // The fixed start value makes the bytes the same in each run. Each step multiplies, adds and
  // wraps modulo 2^32; the top byte is taken because the low bits of such a generator repeat after
  // a few steps.
  uint32_t x = 12345;
  for (auto& b : bytes) {
    x = x * 1103515245u + 12345u;
    b = static_cast<char>(x >> 24);
  }
  return bytes;
}

void PrintTo(const DamagedCase& c, std::ostream* os) { *os << c.name; }

class DamagedSettingsFile : public testing::TestWithParam<DamagedCase> {};

// The cases reach the store at different depths. Text and random bytes fail at the header, the two
// "malformed" files keep a good header and fail further in, and ForeignTable is a sound database
// whose settings table has the wrong columns.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedSettingsFile,
    testing::Values(
        DamagedCase{"Text", [](const fs::path& f) { WriteFile(f, std::string(50, 'x') + "\nnot a database\n"); },
                    "not a database"},
        DamagedCase{"RandomBytes", [](const fs::path& f) { WriteFile(f, PseudoRandomBytes(8192)); }, "not a database"},
        DamagedCase{"OverwrittenPage",
                    [](const fs::path& f) {
                      RunSql(f, SettingsTableWithRows(400));
                      std::string bytes = ReadFile(f);
                      ASSERT_GT(bytes.size(), 8192u);
                      // Overwrites bytes 4112 to 8191 and keeps everything else, including the
                      // header at the start, so the file still looks like a database when opened.
                      bytes.replace(4096 + 16, 4096 - 16, std::string(4096 - 16, '\xa5'));
                      WriteFile(f, bytes);
                    },
                    "malformed"},
        DamagedCase{"Truncated",
                    [](const fs::path& f) {
                      RunSql(f, SettingsTableWithRows(400));
                      const std::string bytes = ReadFile(f);
                      // Cuts at half the size plus 100 bytes, so rows are lost while the header
                      // still tells of the full length.
                      WriteFile(f, bytes.substr(0, bytes.size() / 2 + 100));
                    },
                    "malformed"},
        DamagedCase{"ForeignTable", [](const fs::path& f) { RunSql(f, "CREATE TABLE settings (name TEXT);"); },
                    "not a settings database"}),
    [](const testing::TestParamInfo<DamagedCase>& p) { return std::string(p.param.name); });

TEST_P(DamagedSettingsFile, IsMovedAsideWithOneLogLineAndAFreshStoreWorks) {
  TempDir dir;
  const fs::path file = dir / "settings.db";
  const fs::path aside = dir / "settings.db.damaged-1";
  GetParam().make(file);
  const std::string original = ReadFile(file);
  Log log;
  {
    SqliteSettingsStore store(dir.path(), log);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], HasSubstr(file.string() + " is damaged"));
    EXPECT_THAT(log.lines[0], HasSubstr(GetParam().reason));
    EXPECT_THAT(log.lines[0], HasSubstr("moved it to " + aside.string()));
    // Compared inside EXPECT_TRUE so that a mismatch does not print thousands of binary bytes.
    EXPECT_TRUE(ReadFile(aside) == original) << "the old file must be kept as it was";
    EXPECT_TRUE(store.IsPersistent());
    EXPECT_THAT(store.All(), IsEmpty());
    store.SetInt("LevelDataCount", 2);
  }
  SqliteSettingsStore reopened(dir.path(), log);
  EXPECT_EQ(log.lines.size(), 1u) << log.lines.back();
  EXPECT_THAT(reopened.All(), ElementsAre(Pair("LevelDataCount", 2)));
}

TEST(SqliteSettingsStore, ASecondDamagedFileDoesNotReplaceTheFirst) {
  TempDir dir;
  Log log;
  WriteFile(dir / "settings.db", "first garbage");
  { SqliteSettingsStore store(dir.path(), log); }
  // The name settings.db.damaged-1 is taken by now, so the number has to go up; reusing it would
  // lose the first file.
  WriteFile(dir / "settings.db", "second garbage");
  { SqliteSettingsStore store(dir.path(), log); }
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_THAT(log.lines[1], HasSubstr("settings.db.damaged-2"));
  EXPECT_EQ(ReadFile(dir / "settings.db.damaged-1"), "first garbage");
  EXPECT_EQ(ReadFile(dir / "settings.db.damaged-2"), "second garbage");
}

// Runs `body` in a child process; the body ends by killing itself, so that nothing is closed.
void InKilledChild(const std::function<void()>& body) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    body();
    // Reached only if the body returned; the parent then sees an ordinary exit and fails the check
    // below.
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself, status " << status;
}

// The old file's write-ahead log holds its latest writes: it goes with the old file, so that the two
// stay a readable pair.
TEST(SqliteSettingsStore, TheDamagedFilesJournalGoesWithIt) {
  TempDir dir;
  Log log;
  { SqliteSettingsStore(dir.path(), log).SetInt("a", 1); }
  // When the last connection closes normally, SQLite folds the log in and deletes it. Dying by
  // SIGKILL skips that, which leaves settings.db-wal for the test.
  InKilledChild([&] {
    Log childLog;
    SqliteSettingsStore store(dir.path(), childLog);
    for (int i = 0; i < 5; ++i) store.SetInt("b" + std::to_string(i), i);
    raise(SIGKILL);
  });
  ASSERT_TRUE(fs::exists(dir / "settings.db-wal"));
  const std::string wal = ReadFile(dir / "settings.db-wal");
  std::string db = ReadFile(dir / "settings.db");
  // Replaces the 16 bytes that identify an SQLite file with 16 others, so the size stays the same
  // and the file is no longer taken for a database.
  db.replace(0, 16, "garbage garbage!");
  WriteFile(dir / "settings.db", db);

  SqliteSettingsStore store(dir.path(), log);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_TRUE(ReadFile(dir / "settings.db.damaged-1") == db);
  // SQLite looks for a log under the database's name plus -wal, so the moved log has to take the
  // new name. Left behind, it would lie beside the fresh settings.db, to which it does not belong.
  EXPECT_TRUE(ReadFile(dir / "settings.db.damaged-1-wal") == wal);
  EXPECT_THAT(store.All(), IsEmpty());
  store.SetInt("new", 1);
  SqliteSettingsStore reopened(dir.path(), log);
  EXPECT_THAT(reopened.All(), ElementsAre(Pair("new", 1)));
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SqliteSettingsStore, ARowThatIsNotAnIntIsSkippedAndTheRestKept) {
  TempDir dir;
  // Column types are only a preference in SQLite, so all of these are stored: text, a number above
  // INT_MAX (2147483647), a fraction and NULL. CoinCount and Sand are the two good rows.
  RunSql(dir / "settings.db",
         "CREATE TABLE settings (key TEXT PRIMARY KEY, value INTEGER);"
         "INSERT INTO settings VALUES ('CoinCount', 40), ('Text', 'abc'), ('Big', 5000000000), ('Real', 2.5),"
         " ('Null', NULL), ('Sand', 1);");
  Log log;
  {
    SqliteSettingsStore store(dir.path(), log);
    EXPECT_THAT(store.All(), ElementsAre(Pair("CoinCount", 40), Pair("Sand", 1)));
    ASSERT_EQ(log.lines.size(), 4u);
    std::set<std::string> named;
    for (const auto& line : log.lines)
      for (const char* key : {"Text", "Big", "Real", "Null"})
        if (line.find("\"" + std::string(key) + "\"") != std::string::npos) named.insert(key);
    EXPECT_EQ(named.size(), 4u);
    EXPECT_FALSE(fs::exists(dir / "settings.db.damaged-1"));
    store.SetInt("Big", 7);
  }
  log.lines.clear();
  SqliteSettingsStore reopened(dir.path(), log);
  EXPECT_EQ(reopened.GetInt("Big", -1), 7);
  // Writing Big replaced its bad row by 7. Text, Real and Null are still in the file and are
  // reported again, which makes three.
  EXPECT_EQ(log.lines.size(), 3u);
}

TEST(SqliteSettingsStore, AnUnusableFolderKeepsWritesInMemoryUntilItCanBeMade) {
  TempDir dir;
  WriteFile(dir / "plainfile", "x");
  Log log;
  SqliteSettingsStore store(dir / "plainfile" / "data", log);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_THAT(log.lines[0], HasSubstr("progress cannot be saved"));
  EXPECT_FALSE(store.IsPersistent());
  Pairs landed;
  store.Written.Add([&](const std::string& key, int value) { landed.emplace_back(key, value); });
  store.SetInt("CoinCount", 9);
  store.SetInt("Sand", 1);
  EXPECT_EQ(store.GetInt("CoinCount"), 9);
  EXPECT_THAT(landed, IsEmpty()) << "nothing has landed";
  EXPECT_EQ(log.lines.size(), 1u);

  // Once the folder can be made, the next write takes the earlier ones with it.
  fs::remove(dir / "plainfile");
  store.SetInt("CoinCount", 10);
  EXPECT_TRUE(store.IsPersistent());
  // Each key is reported once, with its latest value: the 9 was replaced by 10 before anything
  // landed, so no report mentions it.
  EXPECT_THAT(landed, ElementsAre(Pair("Sand", 1), Pair("CoinCount", 10)));
  ASSERT_EQ(log.lines.size(), 2u);
  EXPECT_THAT(log.lines[1], HasSubstr("saved again"));
  SqliteSettingsStore reopened(dir / "plainfile" / "data", log);
  EXPECT_THAT(reopened.All(), ElementsAre(Pair("CoinCount", 10), Pair("Sand", 1)));
}

// --- files that can be read but not written ---------------------------------------------------------

// Runs `body` in a child process to which file permissions apply: run as root, the child hands the
// folder to the "nobody" user and becomes that user. The body's own assertions report its failures.
void InUnprivilegedChild(const fs::path& folder, const std::function<void()>& body) {
  // Buffered output would be copied by fork and printed twice, as the child flushes its own copy.
  std::fflush(stdout);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Root passes file permission checks, which would make the read-only cases meaningless. A run
    // that is not root keeps its own user.
    if (geteuid() == 0) {
      constexpr uid_t kNobody = 65534;
      std::error_code ec;
      for (const auto& entry : fs::recursive_directory_iterator(folder, ec))
        if (lchown(entry.path().c_str(), kNobody, kNobody) != 0) _exit(3);
      if (chown(folder.c_str(), kNobody, kNobody) != 0) _exit(3);
      // The order matters: once setuid has given up root, dropping the extra groups and changing
      // the group are no longer allowed.
      if (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(3);
    }
    body();
    std::fflush(stdout);
    // A failed assertion in the child is unknown to the parent, so it is turned into the exit
    // code. Code 3 is kept for a failed change of user.
    _exit(testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child status " << status;
  ASSERT_NE(WEXITSTATUS(status), 3) << "could not become an unprivileged user";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the child's failures are printed above";
}

void StoreProgress(const fs::path& dir) {
  Log log;
  SqliteSettingsStore store(dir, log);
  store.SetInt("LevelDataCount", 5);
  store.SetInt("CoinCount", 100);
  ASSERT_TRUE(store.IsPersistent());
}

int LinesWith(const Log& log, const std::string& text) {
  return static_cast<int>(
      std::count_if(log.lines.begin(), log.lines.end(), [&](const std::string& l) { return l.find(text) != l.npos; }));
}

// A state of the data folder in which the stored progress can be read but no write lands, and the
// way back from it.
struct UnwritableCase {
  const char* name;
  // Null when the trouble must begin after the store has opened; the test body then sets it up
  // itself.
  std::function<void(const fs::path& dir)> spoil;
  std::function<void(const fs::path& dir)> mend;
  const char* cause;  // part of the log line
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

// Sets the whole mode, not single bits. The failure check ends this helper alone; the caller goes
// on with the failure recorded.
void SetMode(const fs::path& p, fs::perms perms) {
  std::error_code ec;
  fs::permissions(p, perms, ec);
  ASSERT_FALSE(ec) << p << ": " << ec.message();
}

// Another connection holds the write lock for as long as the case runs.
sqlite3* gLockHolder = nullptr;

// The file-size limit of the child stands in for a full disk: a write past it fails as on a disk
// without room. Set once the store is open, as the disk fills up while the game runs.
rlimit gSizeLimit{};

// As octal modes, the four constants are 0444 and 0644 for the file, 0555 and 0755 for the folder.
// A folder needs the execute bits, or the files in it could not be reached at all.
const auto kReadOnlyFile = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
const auto kWritableFile = kReadOnlyFile | fs::perms::owner_write;
const auto kReadOnlyFolder = kReadOnlyFile | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
const auto kWritableFolder = kReadOnlyFolder | fs::perms::owner_write;

class UnwritableSettingsFile : public testing::TestWithParam<UnwritableCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, UnwritableSettingsFile,
    testing::Values(
        UnwritableCase{"ReadOnlyFile", [](const fs::path& d) { SetMode(d / "settings.db", kReadOnlyFile); },
                       [](const fs::path& d) { SetMode(d / "settings.db", kWritableFile); }, "readonly"},
        UnwritableCase{"ReadOnlyFolder", [](const fs::path& d) { SetMode(d, kReadOnlyFolder); },
                       [](const fs::path& d) { SetMode(d, kWritableFolder); }, "readonly"},
        UnwritableCase{"LockHeldByAnotherConnection",
                       [](const fs::path& d) {
                         ASSERT_EQ(sqlite3_open((d / "settings.db").c_str(), &gLockHolder), SQLITE_OK);
                         // BEGIN IMMEDIATE takes the write lock at once without changing anything,
                         // so others can read but not write. The connection lives in a global
                         // because mend has to release it.
                         ASSERT_EQ(sqlite3_exec(gLockHolder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
                       },
                       [](const fs::path&) {
                         sqlite3_exec(gLockHolder, "ROLLBACK", nullptr, nullptr, nullptr);
                         sqlite3_close(gLockHolder);
                       },
                       "locked"},
        // Past the limit a write fails with EFBIG, which SQLite reports as an I/O error; a full disk
        // (ENOSPC) reads "database or disk is full". The store treats both alike.
        UnwritableCase{"FullDisk", nullptr,
                       [](const fs::path&) { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &gSizeLimit), 0); },
                       "disk I/O error"}),
    [](const testing::TestParamInfo<UnwritableCase>& p) { return std::string(p.param.name); });

TEST_P(UnwritableSettingsFile, ProgressIsReadKeptInMemoryAndSavedOnceWritesLandAgain) {
  TempDir dir;
  StoreProgress(dir.path());
  const UnwritableCase& c = GetParam();
  InUnprivilegedChild(dir.path(), [&] {
    if (c.spoil) c.spoil(dir.path());
    Log log;
    Pairs landed;
    {
      SqliteSettingsStore store(dir.path(), log);
      // Ignoring SIGXFSZ matters, as by default it ends the process; ignored, the write returns an
      // error instead.
      if (!c.spoil) {
        // The disk fills up under the running game.
        signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &gSizeLimit), 0);
        // Lowers the soft limit to 16 bytes and keeps the hard one, since an unprivileged process
        // may raise the soft limit again only up to the hard limit, as mend does.
        const rlimit full{16, gSizeLimit.rlim_max};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
      }
      store.Written.Add([&](const std::string& key, int value) { landed.emplace_back(key, value); });
      // Not a first run: the stored progress is there to play with.
      EXPECT_EQ(store.GetInt("LevelDataCount"), 5);
      EXPECT_EQ(store.GetInt("CoinCount"), 100);
      // There are 201 failing writes on two keys: reads must give the newest value while the log
      // stays at one line.
      for (int i = 1; i <= 200; ++i) store.SetInt("CoinCount", 100 + i);
      store.SetInt("LevelDataCount", 6);
      EXPECT_EQ(store.GetInt("CoinCount"), 300);
      EXPECT_EQ(store.GetInt("LevelDataCount"), 6);
      EXPECT_FALSE(store.IsPersistent());
      EXPECT_THAT(store.SaveProblem(), HasSubstr(c.cause));
      EXPECT_THAT(landed, IsEmpty()) << "a write that did not land was reported";
      EXPECT_EQ(LinesWith(log, "progress cannot be saved"), 1) << testing::PrintToString(log.lines);
      EXPECT_EQ(log.lines.size(), 1u) << testing::PrintToString(log.lines);

      c.mend(dir.path());
      EXPECT_TRUE(store.RetryWrites());
      EXPECT_TRUE(store.IsPersistent());
      EXPECT_EQ(store.UnsavedWrites(), 0u);
      // What lands is the last value of each key, so the 200 writes to CoinCount give one report,
      // with 300.
      EXPECT_THAT(landed, ElementsAre(Pair("CoinCount", 300), Pair("LevelDataCount", 6)));
      EXPECT_EQ(LinesWith(log, "saved again"), 1);
      store.SetInt("Sand", 1);
      EXPECT_EQ(landed.size(), 3u);
    }
    SqliteSettingsStore reopened(dir.path(), log);
    EXPECT_THAT(reopened.All(), ElementsAre(Pair("CoinCount", 300), Pair("LevelDataCount", 6), Pair("Sand", 1)));
    EXPECT_TRUE(reopened.IsPersistent());
  });
}

// Writes that have not landed when the store closes get one more try.
TEST(SqliteSettingsStore, WritesKeptInMemoryAreTriedOnceMoreAtClose) {
  TempDir dir;
  StoreProgress(dir.path());
  InUnprivilegedChild(dir.path(), [&] {
    SetMode(dir / "settings.db", kReadOnlyFile);
    Log log;
    {
      SqliteSettingsStore store(dir.path(), log);
      store.SetInt("CoinCount", 120);
      EXPECT_EQ(store.UnsavedWrites(), 1u);
      // Nothing is written or retried after the file becomes writable, so the 120 read below can
      // come from the store's closing alone.
      SetMode(dir / "settings.db", kWritableFile);
    }
    EXPECT_EQ(SqliteSettingsStore(dir.path(), log).GetInt("CoinCount"), 120);
  });
}

// A run on a read-only file leaves its shared-memory file read-only too. Once the file may be written
// again, the next run must be able to write, not just open.
TEST(SqliteSettingsStore, AReadOnlyRunsSharedMemoryFileDoesNotStopLaterWrites) {
  TempDir dir;
  StoreProgress(dir.path());
  InUnprivilegedChild(dir.path(), [&] {
    const fs::path shm = dir / "settings.db-shm";
    SetMode(dir / "settings.db", kReadOnlyFile);
    Log log;
    { SqliteSettingsStore readOnlyRun(dir.path(), log); }
    ASSERT_TRUE(fs::exists(shm)) << "the read-only run left no shared-memory file: nothing to check";
    ASSERT_EQ(fs::status(shm).permissions() & fs::perms::owner_write, fs::perms::none);
    SetMode(dir / "settings.db", kWritableFile);

    // Drops the lines of the read-only run, so the empty check below covers the writable run
    // alone.
    log.lines.clear();
    SqliteSettingsStore store(dir.path(), log);
    EXPECT_TRUE(store.IsPersistent()) << store.SaveProblem();
    int landed = 0;
    store.Written.Add([&](const std::string&, int) { ++landed; });
    store.SetInt("CoinCount", 130);
    EXPECT_EQ(landed, 1);
    EXPECT_THAT(log.lines, IsEmpty());
    EXPECT_EQ(SqliteSettingsStore(dir.path(), log).GetInt("CoinCount"), 130);
  });
}

// The latest writes may still sit in the write-ahead log (the game was killed before the log was
// folded into the file). A folder that allows no shared-memory file must not hide them.
TEST(SqliteSettingsStore, AReadOnlyFolderStillReadsWhatTheLogHolds) {
  TempDir dir;
  StoreProgress(dir.path());
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "settings.db").c_str(), &db), SQLITE_OK);
    // Keeps SQLite from folding the log into the file at close. The 250 then stands in the log
    // alone, while the file still has 100, so reading 250 proves that the log was read.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA journal_mode=WAL; UPDATE settings SET value = 250 WHERE key = 'CoinCount'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  ASSERT_GT(fs::file_size(dir / "settings.db-wal"), 0u) << "the log was folded in: nothing to check";
  // Without this file, a reader in WAL mode would have to create it, which the read-only folder
  // will not allow.
  fs::remove(dir / "settings.db-shm");
  TempDir temp;  // where the store's private copy goes, open to the unprivileged child
  SetMode(temp.path(), fs::perms::all);
  InUnprivilegedChild(dir.path(), [&] {
    setenv("TMPDIR", temp.path().c_str(), 1);
    SetMode(dir.path(), kReadOnlyFolder);
    Log log;
    {
      SqliteSettingsStore store(dir.path(), log);
      EXPECT_EQ(store.GetInt("CoinCount"), 250);
      EXPECT_EQ(store.GetInt("LevelDataCount"), 5);
      // Saving fails but the stored values were read, so the two conditions must be reported
      // apart.
      EXPECT_FALSE(store.StoredValuesUnread());
      EXPECT_THAT(store.SaveProblem(), HasSubstr("cannot write"));
    }
    std::error_code ec;
    EXPECT_TRUE(fs::is_empty(temp.path(), ec) && !ec) << "the private copy was left behind";
    // Entries of a folder without write permission cannot be deleted, so the mode is put back for
    // the clean-up.
    SetMode(dir.path(), kWritableFolder);
  });
}

// A file that cannot even be read holds progress nobody can see: it is never written in that run, so
// what it holds is still there when it can be read again.
TEST(SqliteSettingsStore, AnUnreadableFileIsNeverOverwritten) {
  TempDir dir;
  StoreProgress(dir.path());
  const std::string before = ReadFile(dir / "settings.db");
  InUnprivilegedChild(dir.path(), [&] {
    SetMode(dir / "settings.db", fs::perms::none);
    Log log;
    {
      SqliteSettingsStore store(dir.path(), log);
      // A store with no keys looks like a first run; StoredValuesUnread is what tells the two
      // apart.
      EXPECT_FALSE(store.HasKey("LevelDataCount"));
      EXPECT_THAT(store.SaveProblem(), HasSubstr("cannot read"));
      EXPECT_TRUE(store.StoredValuesUnread()) << "the game would take this for a first run";
      int landed = 0;
      store.Written.Add([&](const std::string&, int) { ++landed; });
      store.SetInt("LevelDataCount", 1);
      store.SetInt("IsMusicEnabled", 1);
      SetMode(dir / "settings.db", kWritableFile);
      store.SetInt("LevelDataCount", 2);
      // Refused even though the file is accessible by now: writing would put 2 over a stored value
      // that this run has not seen.
      EXPECT_FALSE(store.RetryWrites());
      EXPECT_EQ(landed, 0);
      EXPECT_EQ(LinesWith(log, "progress cannot be saved"), 1);
    }
    Log later;
    SqliteSettingsStore reopened(dir.path(), later);
    EXPECT_THAT(reopened.All(), ElementsAre(Pair("CoinCount", 100), Pair("LevelDataCount", 5)));
    EXPECT_THAT(later.lines, IsEmpty());
    EXPECT_FALSE(reopened.StoredValuesUnread());
  });
}

TEST(SqliteSettingsStore, FactoryOpensTheFileInTheDataFolder) {
  TempDir dir;
  Log log;
  OpenSettingsStore(dir.path(), log)->SetInt("Stone", 1);
  // The default would be 0, so 1 shows that the second store read what the first wrote to the same
  // folder.
  EXPECT_EQ(OpenSettingsStore(dir.path(), log)->GetInt("Stone"), 1);
  EXPECT_TRUE(fs::exists(dir / "settings.db"));
}

}  // namespace
