#include "platform/outside/SqliteSettingsStore.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <system_error>
#include <utility>

namespace hh {

namespace fs = std::filesystem;

namespace {

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// Finalizes on every way out of a function.
class Statement {
 public:
  Statement() = default;
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  sqlite3_stmt** out() {
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    return &stmt_;
  }
  sqlite3_stmt* get() const { return stmt_; }
  sqlite3_stmt* release() { return std::exchange(stmt_, nullptr); }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

bool Exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(p, ec));
}

std::string ImmutableUri(const fs::path& file) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : file.string()) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                       c == '.' || c == '-' || c == '_' || c == '~';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

bool NonEmptyFile(const fs::path& p) {
  std::error_code ec;
  const auto size = fs::file_size(p, ec);
  return !ec && size > 0;
}

// The settings file and its write-ahead log copied into a fresh private folder, removed with it.
class TempCopy {
 public:
  TempCopy() = default;
  ~TempCopy() {
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  TempCopy(const TempCopy&) = delete;
  TempCopy& operator=(const TempCopy&) = delete;

  bool Make(const fs::path& file) {
    std::error_code ec;
    std::string pattern = (fs::temp_directory_path(ec) / "hexharbor-settings-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) return false;
    dir_ = pattern;
    file_ = dir_ / file.filename();
    fs::copy_file(file, file_, ec);
    if (!ec) fs::copy_file(file.string() + "-wal", file_.string() + "-wal", ec);
    return !ec;
  }
  const fs::path& file() const { return file_; }

 private:
  fs::path dir_;
  fs::path file_;
};

// SQLite's quick check of an open file: SQLITE_OK with `problem` empty when it found nothing wrong,
// or holding the first row it reported; another code when the check could not run.
int QuickCheck(sqlite3* db, std::string& problem) {
  Statement check;
  int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, check.out(), nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::string row = text ? text : "";
    if (row != "ok" && problem.empty()) problem = row;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Whether the file holds a table named settings; SQLite's code, `hasTable` set on SQLITE_OK.
int FindSettingsTable(sqlite3* db, bool& hasTable) {
  Statement probe;
  int rc = sqlite3_prepare_v2(db, "SELECT count(*) FROM sqlite_master WHERE name = 'settings'", -1, probe.out(), nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(probe.get());
  if (rc != SQLITE_ROW) return rc;
  hasTable = sqlite3_column_int(probe.get(), 0) > 0;
  sqlite3_reset(probe.get());  // ends its read, or the journal mode cannot change
  return SQLITE_OK;
}

// Makes an open file ours for writing: a write-ahead log with full sync makes each commit durable
// with one sync (where WAL is unavailable SQLite keeps its rollback journal, which is just as safe),
// and the table where there is none yet.
int MakeWritable(sqlite3* db, bool hasTable) {
  int rc = sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && !hasTable)
    rc = sqlite3_exec(db, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)", nullptr,
                      nullptr, nullptr);
  return rc;
}

// Every row of `select` (key, value): 32-bit integer values into `loaded`, the keys of the other rows
// into `skipped`. SQLITE_DONE once all are read.
int ReadRows(sqlite3_stmt* select, std::map<std::string, int>& loaded, std::vector<std::string>& skipped) {
  int rc = SQLITE_OK;
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
    const std::string keyText = key ? std::string(key, static_cast<size_t>(sqlite3_column_bytes(select, 0))) : "";
    const sqlite3_int64 value = sqlite3_column_int64(select, 1);
    if (!key || sqlite3_column_type(select, 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
      skipped.push_back(keyText);
      continue;
    }
    loaded[keyText] = static_cast<int>(value);
  }
  return rc;
}

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(const fs::path& dataDir, Log& log)
    : dir_(dataDir), path_(dataDir / kFileName), log_(log) {
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    // No folder, so no file and no progress in it: writes are kept and tried again.
    CannotSave("cannot create the data folder " + dataDir.string() + " (" + ec.message() + ")");
    return;
  }
  RepairSideFiles();

  std::string reason;
  std::map<std::string, int> loaded;
  std::vector<std::string> skipped;
  Outcome outcome = TryOpen(Access::ReadWrite, kBusyWaitMs, reason, loaded, skipped);
  // Rows a plain scan of a damaged file still reads (the damage may lie in an index alone): the
  // fresh file starts from them.
  std::map<std::string, int> salvaged;
  if (outcome == Outcome::Damaged) {
    Close();
    salvaged = Salvage();
    fs::path movedTo;
    std::string moveError;
    if (!MoveAside(movedTo, moveError)) {
      neverWrite_ = true;
      CannotSave(path_.string() + " is damaged (" + reason + ") and could not be moved aside (" + moveError + ")");
      return;
    }
    log_.Write("settings: " + path_.string() + " is damaged (" + reason + "); moved it to " + movedTo.string() +
               (salvaged.empty() ? std::string(" and started with fresh settings")
                                 : " and started from the " + std::to_string(salvaged.size()) +
                                       " values that could still be read"));
    outcome = TryOpen(Access::ReadWrite, kBusyWaitMs, reason, loaded, skipped);
  }
  if (outcome == Outcome::Ok) {
    ReportSkipped(skipped);
    cache_ = std::move(loaded);
    for (const auto& [key, value] : salvaged) {
      cache_[key] = value;
      KeepUnsaved(key, value);
    }
    // A file can open for writing and still refuse every write (a shared-memory file left read-only,
    // a lock held by another program): only a write tried here tells.
    if (CheckWritable(kOpenCheckWaitMs, reason)) {
      sqlite3_busy_timeout(db_, kBusyWaitMs);
      // What was saved from the damaged file goes into the fresh one in one transaction.
      RetryWrites();
      return;
    }
    Close();
    CannotSave("cannot write " + path_.string() + " (" + reason + ")");
    return;
  }
  Close();
  ReadWithoutSaving(reason);
}

void SqliteSettingsStore::ReportSkipped(const std::vector<std::string>& skipped) {
  // One odd row is no reason to throw the rest away: it reads as missing until written again.
  for (const auto& key : skipped)
    log_.Write("settings: ignoring the stored value of \"" + key + "\" in " + path_.string() +
               " (not a 32-bit integer)");
}

void SqliteSettingsStore::ReadWithoutSaving(const std::string& whyNotWritable) {
  std::string reason;
  std::map<std::string, int> loaded;
  std::vector<std::string> skipped;
  const int primary = lastError_ & 0xff;
  const bool inUse = primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
  // A file in use by a writer is not read around its locks: that could give a torn view of it.
  for (Access access : {Access::ReadOnly, Access::Copy, Access::Immutable}) {
    if (inUse) break;
    // Read without its log, the file would give the values from before the latest writes.
    TempCopy copy;
    if (access == Access::Copy && !(NonEmptyFile(path_.string() + "-wal") && copy.Make(path_))) continue;
    const Outcome outcome = TryOpen(access, kBusyWaitMs, reason, loaded, skipped, copy.file());
    Close();
    if (outcome == Outcome::Ok) {
      ReportSkipped(skipped);
      cache_ = std::move(loaded);
      CannotSave("cannot write " + path_.string() + " (" + whyNotWritable + ")");
      return;
    }
    if (outcome == Outcome::Damaged) break;
  }
  if (Exists(path_)) {
    neverWrite_ = true;
    CannotSave("cannot read " + path_.string() + " (" + whyNotWritable +
               "); it is left as it is and nothing is written to it in this run");
  } else {
    CannotSave("cannot create " + path_.string() + " (" + whyNotWritable + ")");
  }
}

std::map<std::string, int> SqliteSettingsStore::Salvage() const {
  std::map<std::string, int> rows;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path_.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    // The file is moved aside as it was found: closing must not copy the log into it.
    sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
    Statement scan;
    // The table itself, row by row, never through its index; a page that cannot be read ends the scan.
    if (sqlite3_prepare_v2(db, "SELECT key, value FROM settings NOT INDEXED", -1, scan.out(), nullptr) == SQLITE_OK) {
      while (sqlite3_step(scan.get()) == SQLITE_ROW) {
        if (sqlite3_column_type(scan.get(), 0) != SQLITE_TEXT || sqlite3_column_type(scan.get(), 1) != SQLITE_INTEGER)
          continue;
        const sqlite3_int64 value = sqlite3_column_int64(scan.get(), 1);
        if (value < INT_MIN || value > INT_MAX) continue;
        const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(scan.get(), 0));
        rows[std::string(key, static_cast<size_t>(sqlite3_column_bytes(scan.get(), 0)))] = static_cast<int>(value);
      }
    }
  }
  sqlite3_close_v2(db);
  return rows;
}

SqliteSettingsStore::~SqliteSettingsStore() {
  // A last try for what has not landed. Nobody is told: the listeners may be gone already.
  std::string reason;
  if (!unsaved_.empty() && !neverWrite_) Land(reason);
  Close();
}

void SqliteSettingsStore::Close() {
  if (insert_) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteSettingsStore::Outcome SqliteSettingsStore::Fail(int rc, std::string& reason) {
  lastError_ = rc;
  reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unavailable;
}

int SqliteSettingsStore::Connect(Access access, int waitMs, const fs::path& copy) {
  int rc = SQLITE_OK;
  switch (access) {
    case Access::ReadWrite:
      rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
      break;
    case Access::ReadOnly:
      rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
      break;
    case Access::Copy:
      rc = sqlite3_open_v2(copy.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr);
      break;
    case Access::Immutable:
      // Reads a file whose folder allows no shared-memory file, taking no locks.
      rc = sqlite3_open_v2(ImmutableUri(path_).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
      break;
  }
  if (rc != SQLITE_OK) return rc;
  sqlite3_extended_result_codes(db_, 1);
  // Another copy of the game may hold the lock for a moment.
  sqlite3_busy_timeout(db_, waitMs);
  // Closing a rejected file must not copy its write-ahead log into it: both are kept as found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return SQLITE_OK;
}

SqliteSettingsStore::Outcome SqliteSettingsStore::TryOpen(Access access, int waitMs, std::string& reason,
                                                          std::map<std::string, int>& loaded,
                                                          std::vector<std::string>& skipped,
                                                          const fs::path& copy) {
  Close();
  loaded.clear();
  skipped.clear();
  int rc = Connect(access, waitMs, copy);
  if (rc != SQLITE_OK) return Fail(rc, reason);

  // Garbage shows up here as "not a database"; a damaged page as rows other than "ok".
  std::string problem;
  rc = QuickCheck(db_, problem);
  if (rc != SQLITE_OK) return Fail(rc, reason);
  if (!problem.empty()) {
    lastError_ = SQLITE_CORRUPT;
    reason = "integrity check: " + problem;
    return Outcome::Damaged;
  }

  // Nothing in the file is changed until it is known to be ours, so that a foreign file is moved
  // aside as it was found. A plain SQL error here means the table is not the one we make.
  bool hasTable = false;
  rc = FindSettingsTable(db_, hasTable);
  if (rc != SQLITE_OK) return Fail(rc, reason);
  const bool writing = access == Access::ReadWrite;
  Statement select;
  Statement insert;
  const auto prepareBoth = [&]() {
    int result = sqlite3_prepare_v2(db_, "SELECT key, value FROM settings", -1, select.out(), nullptr);
    if (result == SQLITE_OK && writing)
      result = sqlite3_prepare_v3(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)", -1,
                                  SQLITE_PREPARE_PERSISTENT, insert.out(), nullptr);
    return result;
  };
  if (hasTable) {
    rc = prepareBoth();
    if ((rc & 0xff) == SQLITE_ERROR) {
      lastError_ = rc;
      reason = "not a settings database: " + std::string(sqlite3_errmsg(db_));
      return Outcome::Damaged;
    }
    if (rc != SQLITE_OK) return Fail(rc, reason);
  } else if (!writing) {
    // Nothing stored yet, and nothing can be made here.
    lastError_ = SQLITE_OK;
    return Outcome::Ok;
  }
  if (writing) {
    rc = MakeWritable(db_, hasTable);
    if (rc == SQLITE_OK && !hasTable) rc = prepareBoth();
    if (rc != SQLITE_OK) return Fail(rc, reason);
  }

  rc = ReadRows(select.get(), loaded, skipped);
  if (rc != SQLITE_DONE) return Fail(rc, reason);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  insert_ = insert.release();
  lastError_ = SQLITE_OK;
  return Outcome::Ok;
}

bool SqliteSettingsStore::CheckWritable(int waitMs, std::string& reason) {
  sqlite3_busy_timeout(db_, waitMs);
  // A write that is rolled back: it needs the write lock and, without a write-ahead log, the
  // journal file, and leaves the file as it was.
  int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db_, "INSERT OR REPLACE INTO settings (key, value) VALUES ('', 0)", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) {
    lastError_ = rc;
    reason = sqlite3_errmsg(db_);
  }
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return rc == SQLITE_OK;
}

bool SqliteSettingsStore::OpenForWriting(std::string& reason) {
  std::error_code ec;
  fs::create_directories(dir_, ec);
  if (ec) {
    reason = "cannot create the data folder " + dir_.string() + " (" + ec.message() + ")";
    return false;
  }
  RepairSideFiles();
  // The values read now are not taken: this run's own are newer. A damaged file is left for the
  // next start to move aside.
  std::map<std::string, int> ignored;
  std::vector<std::string> skipped;
  const Outcome outcome = TryOpen(Access::ReadWrite, 0, reason, ignored, skipped);
  if (outcome != Outcome::Ok || !CheckWritable(0, reason)) {
    reason = "cannot write " + path_.string() + " (" + reason + ")";
    Close();
    return false;
  }
  return true;
}

bool SqliteSettingsStore::Land(std::string& reason) {
  if (!db_ && !OpenForWriting(reason)) return false;
  // One write or batch is one transaction of its own; writes kept from failed tries land with it.
  const bool several = unsaved_.size() > 1;
  int rc = several ? sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) : SQLITE_OK;
  for (size_t i = 0; rc == SQLITE_OK && i < unsaved_.size(); ++i) {
    const auto& [key, value] = unsaved_[i];
    sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_, 2, value);
    rc = sqlite3_step(insert_);
    if (rc == SQLITE_DONE) rc = SQLITE_OK;
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
  }
  if (rc == SQLITE_OK && several) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) return true;
  lastError_ = rc;
  reason = "cannot write " + path_.string() + " (" + sqlite3_errmsg(db_) + ")";
  if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  // The next try opens the file afresh, without waiting for locks.
  Close();
  return false;
}

void SqliteSettingsStore::KeepUnsaved(const std::string& key, int value) {
  const auto it =
      std::find_if(unsaved_.begin(), unsaved_.end(), [&](const auto& entry) { return entry.first == key; });
  if (it != unsaved_.end()) unsaved_.erase(it);
  unsaved_.emplace_back(key, value);
}

void SqliteSettingsStore::CannotSave(const std::string& cause) {
  problem_ = cause;
  if (cause == loggedProblem_) return;
  loggedProblem_ = cause;
  log_.Write("settings: progress cannot be saved: " + cause);
}

void SqliteSettingsStore::RepairSideFiles() const {
  // A run that could only read the file leaves its shared-memory file (and perhaps its log) with
  // the file's read-only mode; once the file may be written again they would still refuse every
  // write. Only our own files are changed, and only to the mode of the database file.
  struct stat db {};
  if (::stat(path_.c_str(), &db) != 0 || ::access(path_.c_str(), W_OK) != 0) return;
  for (const char* suffix : {"-shm", "-wal"}) {
    const std::string side = path_.string() + suffix;
    struct stat st {};
    if (::lstat(side.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if ((st.st_mode & S_IWUSR) != 0) continue;
    ::chmod(side.c_str(), (db.st_mode | S_IRUSR | S_IWUSR) & 0777);
  }
}

bool SqliteSettingsStore::MoveAside(fs::path& movedTo, std::string& error) const {
  for (int n = 1; n < 100000; ++n) {
    const fs::path target = path_.string() + ".damaged-" + std::to_string(n);
    if (Exists(target)) continue;
    std::error_code ec;
    fs::rename(path_, target, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    // A journal left next to the old file belongs to it and must not be replayed into the new one.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
      const fs::path side = path_.string() + suffix;
      if (!Exists(side)) continue;
      fs::rename(side, target.string() + suffix, ec);
      if (ec) fs::remove(side, ec);
    }
    movedTo = target;
    return true;
  }
  error = "no free name for the old file";
  return false;
}

bool SqliteSettingsStore::HasKey(const std::string& key) const { return cache_.count(key) != 0; }

int SqliteSettingsStore::GetInt(const std::string& key, int defaultValue) const {
  const auto it = cache_.find(key);
  return it == cache_.end() ? defaultValue : it->second;
}

void SqliteSettingsStore::SetInt(const std::string& key, int value) { SetInts({{key, value}}); }

void SqliteSettingsStore::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  if (values.empty()) return;
  for (const auto& [key, value] : values) {
    cache_[key] = value;
    KeepUnsaved(key, value);
  }
  // Everything not landed yet goes in one transaction: this batch whole, or nothing of it.
  RetryWrites();
}

bool SqliteSettingsStore::RetryWrites() {
  if (unsaved_.empty()) return true;
  if (neverWrite_) return false;
  std::string reason;
  if (!Land(reason)) {
    CannotSave(reason);
    return false;
  }
  if (!problem_.empty()) {
    problem_.clear();
    loggedProblem_.clear();
    sqlite3_busy_timeout(db_, kBusyWaitMs);
    log_.Write("settings: progress is saved again in " + path_.string());
  }
  const auto landed = std::move(unsaved_);
  unsaved_.clear();
  for (const auto& [key, value] : landed) Written(key, value);
  return true;
}

std::vector<std::pair<std::string, int>> SqliteSettingsStore::All() const { return {cache_.begin(), cache_.end()}; }

std::unique_ptr<SettingsStore> OpenSettingsStore(const fs::path& dataDir, Log& log) {
  return std::make_unique<SqliteSettingsStore>(dataDir, log);
}

}  // namespace hh
