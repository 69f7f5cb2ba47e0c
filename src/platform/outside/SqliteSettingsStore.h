#pragma once
// Settings in one small SQLite file, <data folder>/settings.db. Each write (or batch of writes,
// SetInts) is its own transaction and is on disk when Written is raised, so a crash or a kill loses
// nothing reported as written and never keeps half of a batch.
// Reads come from a copy loaded at open.
//
// Opening never fails. A damaged file (or one that is not a settings database) is moved aside to
// settings.db.damaged-<n> and a fresh one is made, holding the rows a plain scan of the old one's
// table could still read (a damaged index leaves them all readable). A file that can be read but not written (a
// read-only file or folder, a full disk, a lock held by another program) is read as it is: the game
// plays on with its values, changes are kept in memory and tried again at the next write (and by
// RetryWrites), and the Log says once per cause that progress cannot be saved. A file that exists
// but cannot be read at all is never written in that run, so what it holds survives.
// In a folder that allows no shared-memory file, the latest writes still in the write-ahead log
// (a run that was killed) are read through a private copy of both files in the temp folder.
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"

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
  void SetInts(const std::vector<std::pair<std::string, int>>& values) override;
  // Sorted by key.
  std::vector<std::pair<std::string, int>> All() const override;
  bool RetryWrites() override;
  std::string SaveProblem() const override { return problem_; }
  bool StoredValuesUnread() const override { return neverWrite_; }

  // True while writes land in the file.
  bool IsPersistent() const { return problem_.empty(); }
  // Writes of this run that have not landed yet (the latest value of each key).
  size_t UnsavedWrites() const { return unsaved_.size(); }
  const std::filesystem::path& Path() const { return path_; }

  static constexpr const char* kFileName = "settings.db";
  // How long a write waits for another program's lock while writes land; once they do not, tries
  // do not wait, so a held lock costs the caller nothing per write.
  static constexpr int kBusyWaitMs = 2000;
  // How long the check at open that the file can be written waits for a lock.
  static constexpr int kOpenCheckWaitMs = 100;

 private:
  enum class Outcome { Ok, Damaged, Unavailable };
  // Copy: a private copy of the file and its write-ahead log, read where a shared-memory file can be
  // made, for a folder that allows none while the log still holds the latest writes.
  enum class Access { ReadWrite, ReadOnly, Copy, Immutable };
  // Opens the file (or `copy`, for Access::Copy) and reads its values; with ReadWrite, makes it ours
  // (write-ahead log, the table).
  Outcome TryOpen(Access access, int waitMs, std::string& reason, std::map<std::string, int>& loaded,
                  std::vector<std::string>& skipped, const std::filesystem::path& copy = {});
  // Opens the file (or `copy`, for Access::Copy) into db_ with SQLite's extended codes, a wait of
  // `waitMs` for locks and no checkpoint on close; SQLite's code.
  int Connect(Access access, int waitMs, const std::filesystem::path& copy);
  Outcome Fail(int rc, std::string& reason);
  bool CheckWritable(int waitMs, std::string& reason);
  // The file would not open for writing, and not for damage (`whyNotWritable`): reads what can be
  // read and plays on with it, saving nothing in this run.
  void ReadWithoutSaving(const std::string& whyNotWritable);
  // Logs the stored rows that were not read (not 32-bit integers).
  void ReportSkipped(const std::vector<std::string>& skipped);
  bool OpenForWriting(std::string& reason);
  bool Land(std::string& reason);
  void Close();
  void RepairSideFiles() const;
  bool MoveAside(std::filesystem::path& movedTo, std::string& error) const;
  // The rows of a damaged file that a plain scan of its table still reads.
  std::map<std::string, int> Salvage() const;
  void KeepUnsaved(const std::string& key, int value);
  void CannotSave(const std::string& cause);

  std::filesystem::path dir_;
  std::filesystem::path path_;
  Log& log_;
  // Open only while it is known to take writes.
  sqlite3* db_ = nullptr;
  sqlite3_stmt* insert_ = nullptr;
  int lastError_ = 0;  // SQLite's code for the last failure
  // The file is there but its values could not be read: writing to it could only lose them.
  bool neverWrite_ = false;
  std::map<std::string, int> cache_;
  std::vector<std::pair<std::string, int>> unsaved_;  // in the order of their latest write
  std::string problem_;
  std::string loggedProblem_;  // each cause is logged once, not once per write
};

// The desktop game's settings: <dataDir>/settings.db.
std::unique_ptr<SettingsStore> OpenSettingsStore(const std::filesystem::path& dataDir, Log& log);

}  // namespace hh
