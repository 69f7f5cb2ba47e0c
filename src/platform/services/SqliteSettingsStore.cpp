#include "platform/services/SqliteSettingsStore.h"

#include <sqlite3.h>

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

}  // namespace

SqliteSettingsStore::SqliteSettingsStore(const fs::path& dataDir, Log& log) : path_(dataDir / kFileName), log_(log) {
  const std::string notKept = "; settings will not be kept after this run";
  std::error_code ec;
  fs::create_directories(dataDir, ec);
  if (ec) {
    log_.Write("settings: cannot create the data folder " + dataDir.string() + " (" + ec.message() + ")" + notKept);
    return;
  }

  std::string reason;
  Outcome outcome = TryOpen(reason);
  if (outcome == Outcome::Damaged) {
    Close();
    fs::path movedTo;
    std::string moveError;
    if (!MoveAside(movedTo, moveError)) {
      log_.Write("settings: " + path_.string() + " is damaged (" + reason + ") and could not be moved aside (" +
                 moveError + ")" + notKept);
      return;
    }
    log_.Write("settings: " + path_.string() + " is damaged (" + reason + "); moved it to " + movedTo.string() +
               " and started with fresh settings");
    outcome = TryOpen(reason);
  }
  if (outcome != Outcome::Ok) {
    Close();
    log_.Write("settings: cannot open " + path_.string() + " (" + reason + ")" + notKept);
    return;
  }
  if (sqlite3_db_readonly(db_, "main") == 1) {
    // Its values are loaded; changes stay in memory rather than failing one by one.
    Close();
    log_.Write("settings: " + path_.string() + " is read-only" + notKept);
  }
}

SqliteSettingsStore::~SqliteSettingsStore() { Close(); }

void SqliteSettingsStore::Close() {
  if (insert_) sqlite3_finalize(insert_);
  insert_ = nullptr;
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

SqliteSettingsStore::Outcome SqliteSettingsStore::Fail(int rc, std::string& reason, const std::string& context) {
  reason = context + (db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc));
  return IsDamageCode(rc) ? Outcome::Damaged : Outcome::Unavailable;
}

SqliteSettingsStore::Outcome SqliteSettingsStore::TryOpen(std::string& reason) {
  int rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) return Fail(rc, reason, "");
  sqlite3_extended_result_codes(db_, 1);
  // Another copy of the game may hold the lock for a moment.
  sqlite3_busy_timeout(db_, 2000);
  // Closing a rejected file must not copy its write-ahead log into it: both are kept as found.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);

  // Garbage shows up here as "not a database"; a damaged page as rows other than "ok".
  Statement check;
  rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, check.out(), nullptr);
  if (rc != SQLITE_OK) return Fail(rc, reason, "");
  std::string problem;
  while ((rc = sqlite3_step(check.get())) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    const std::string row = text ? text : "";
    if (row != "ok" && problem.empty()) problem = row;
  }
  if (rc != SQLITE_DONE) return Fail(rc, reason, "");
  if (!problem.empty()) {
    reason = "integrity check: " + problem;
    return Outcome::Damaged;
  }

  // Nothing in the file is changed until it is known to be ours, so that a foreign file is moved
  // aside as it was found. A plain SQL error here means the table is not the one we make.
  const std::string foreign = "not a settings database: ";
  Statement probe;
  rc = sqlite3_prepare_v2(db_, "SELECT count(*) FROM sqlite_master WHERE name = 'settings'", -1, probe.out(), nullptr);
  if (rc != SQLITE_OK) return Fail(rc, reason, "");
  rc = sqlite3_step(probe.get());
  if (rc != SQLITE_ROW) return Fail(rc, reason, "");
  const bool hasTable = sqlite3_column_int(probe.get(), 0) > 0;
  sqlite3_reset(probe.get());  // ends its read, or the journal mode cannot change
  Statement select;
  Statement insert;
  const char* kSelect = "SELECT key, value FROM settings";
  const char* kInsert = "INSERT OR REPLACE INTO settings (key, value) VALUES (?1, ?2)";
  const auto prepareBoth = [&]() {
    int result = sqlite3_prepare_v2(db_, kSelect, -1, select.out(), nullptr);
    if (result == SQLITE_OK)
      result = sqlite3_prepare_v3(db_, kInsert, -1, SQLITE_PREPARE_PERSISTENT, insert.out(), nullptr);
    return result;
  };
  if (hasTable) {
    rc = prepareBoth();
    if ((rc & 0xff) == SQLITE_ERROR) {
      reason = foreign + sqlite3_errmsg(db_);
      return Outcome::Damaged;
    }
    if (rc != SQLITE_OK) return Fail(rc, reason, "");
  }

  // WAL with full sync makes each commit durable with one sync; where WAL is unavailable SQLite
  // keeps its rollback journal, which is just as safe.
  rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK && !hasTable) {
    rc = sqlite3_exec(db_, "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL)", nullptr,
                      nullptr, nullptr);
    if (rc == SQLITE_OK) rc = prepareBoth();
  }
  if (rc != SQLITE_OK) return Fail(rc, reason, "");

  std::map<std::string, int> loaded;
  std::vector<std::string> skipped;
  while ((rc = sqlite3_step(select.get())) == SQLITE_ROW) {
    const auto* key = reinterpret_cast<const char*>(sqlite3_column_text(select.get(), 0));
    const std::string keyText = key ? std::string(key, static_cast<size_t>(sqlite3_column_bytes(select.get(), 0))) : "";
    const sqlite3_int64 value = sqlite3_column_int64(select.get(), 1);
    if (!key || sqlite3_column_type(select.get(), 1) != SQLITE_INTEGER || value < INT_MIN || value > INT_MAX) {
      skipped.push_back(keyText);
      continue;
    }
    loaded[keyText] = static_cast<int>(value);
  }
  if (rc != SQLITE_DONE) return Fail(rc, reason, "");

  // One odd row is no reason to throw the rest away: it reads as missing until written again.
  for (const auto& key : skipped)
    log_.Write("settings: ignoring the stored value of \"" + key + "\" in " + path_.string() +
               " (not a 32-bit integer)");
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  cache_ = std::move(loaded);
  insert_ = insert.release();
  return Outcome::Ok;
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

void SqliteSettingsStore::SetInt(const std::string& key, int value) {
  cache_[key] = value;
  if (insert_) {
    sqlite3_bind_text(insert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(insert_, 2, value);
    const int rc = sqlite3_step(insert_);
    if (rc != SQLITE_DONE)
      log_.Write("settings: could not store \"" + key + "\" = " + std::to_string(value) + " in " + path_.string() +
                 " (" + sqlite3_errmsg(db_) + ")");
    sqlite3_reset(insert_);
    sqlite3_clear_bindings(insert_);
  }
  Written(key, value);
}

std::vector<std::pair<std::string, int>> SqliteSettingsStore::All() const { return {cache_.begin(), cache_.end()}; }

std::unique_ptr<SettingsStore> OpenSettingsStore(const fs::path& dataDir, Log& log) {
  return std::make_unique<SqliteSettingsStore>(dataDir, log);
}

}  // namespace hh
