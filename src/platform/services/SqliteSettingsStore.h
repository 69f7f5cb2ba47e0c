#pragma once
// Settings in one small SQLite file, <data folder>/settings.db. Each write is its own transaction
// and is on disk when SetInt returns, so a crash or a kill loses nothing already written. Reads come
// from a copy loaded at open.
//
// Opening never fails: a damaged file (or one that is not a settings database) is moved aside to
// settings.db.damaged-<n> and a fresh one is made; when no file can be used at all, the values live
// for this run only. Either way the Log gets one line saying what happened.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/services/Services.h"

struct sqlite3;
struct sqlite3_stmt;

namespace hh {

class SqliteSettingsStore : public SettingsStore {
 public:
  SqliteSettingsStore(const std::filesystem::path& dataDir, Log& log);
  ~SqliteSettingsStore() override;
  SqliteSettingsStore(const SqliteSettingsStore&) = delete;
  SqliteSettingsStore& operator=(const SqliteSettingsStore&) = delete;

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  // Sorted by key.
  std::vector<std::pair<std::string, int>> All() const override;

  // False when no database could be opened: writes then last only until the store is destroyed.
  bool IsPersistent() const { return insert_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }

  static constexpr const char* kFileName = "settings.db";

 private:
  enum class Outcome { Ok, Damaged, Unavailable };
  Outcome TryOpen(std::string& reason);
  Outcome Fail(int rc, std::string& reason, const std::string& context);
  void Close();
  bool MoveAside(std::filesystem::path& movedTo, std::string& error) const;

  std::filesystem::path path_;
  Log& log_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  std::map<std::string, int> cache_;
};

// The desktop game's settings: <dataDir>/settings.db.
std::unique_ptr<SettingsStore> OpenSettingsStore(const std::filesystem::path& dataDir, Log& log);

}  // namespace hh
