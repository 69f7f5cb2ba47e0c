#pragma once
// Stored settings in the browser's localStorage, as one record: the key "hexharbor-settings" holds
// every setting as JSON ({"format":1,"values":{"CoinCount":40,...}}), so whatever one event stores
// (a win: the coins, the level file and the shown level) lands in one write or not at all, and no
// reload can see half of it. Writes are kept until Flush (the browser front end flushes at the end
// of every frame, when the page is hidden and when it unloads), so everything set in one frame is
// one write.
//
// Earlier versions kept one key per setting ("hexharbor." + the setting's name, an integer in
// decimal). Those keys are still read, for the settings the record does not hold, and left as they
// are. A value that is not an integer (damaged, or written by something else) reads as absent, with
// one log line; a record that is not one is copied aside ("hexharbor-settings.damaged-N") and the
// rest is read as if it were not there.
//
// Never written:
//  - storage that cannot be read (blocked, or failing): what it holds may be the player's progress,
//    so nothing is written in that run (StoredValuesUnread tells the game it is no first run);
//  - a record that another tab of the game has written since this one read it: this tab's values
//    are older, so it stops writing and says so (Outdated) until it is reloaded.
// Storage that refuses a write (full, blocked) keeps the game going on what it has, says once that
// progress cannot be saved and why, and tries again at every flush and every retry.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"

namespace hh {
class Log;
}

namespace hh::web {

// What the store needs of the browser's storage, so that the rules above can be tried without one.
struct KeyValueStorage {
  // Every key and value whose key starts with the prefix; false (with a reason) when the storage
  // cannot be read.
  std::function<bool(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
                     std::string& reason)>
      readAll;
  // One key's value, nullopt when there is none; false (with a reason) when it cannot be read.
  std::function<bool(const std::string& key, std::optional<std::string>& value, std::string& reason)> read;
  // Stores one value; false (with a reason) when the storage refused it.
  std::function<bool(const std::string& key, const std::string& value, std::string& reason)> write;
};

// localStorage itself.
KeyValueStorage BrowserStorage();

// The text the page hands the module for a listing of storage: "ok" then one line a key, the key
// and its value each percent-encoded (as encodeURIComponent does) and parted by a tab; "error" then
// the reason when the storage could not be read. Encoded, neither a key nor a value can hold a tab
// or a line break, so no key can pose as another. False (with the reason) for an "error" listing;
// a line that does not decode is left out and named in `skipped`.
bool DecodeStorageListing(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                          std::string& reason, std::vector<std::string>* skipped = nullptr);
// The encoding DecodeStorageListing reads, for tests and tools.
std::string PercentEncode(const std::string& text);

class LocalStorageSettingsStore : public SettingsStore {
 public:
  static constexpr const char* kRecordKey = "hexharbor-settings";
  // The one-key-per-setting keys of earlier versions.
  static constexpr const char* kPrefix = "hexharbor.";
  static constexpr int kFormat = 1;

  LocalStorageSettingsStore(KeyValueStorage storage, Log& log);

  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  std::vector<std::pair<std::string, int>> All() const override;
  bool RetryWrites() override { return Flush(); }
  std::string SaveProblem() const override { return problem_; }
  bool StoredValuesUnread() const override { return unread_; }

  // Writes what was set since the last flush, all in one record; true when nothing is left.
  bool Flush();
  // Reads the stored record again (another tab may have written it): true when it is still the one
  // this store read or wrote last, false (and Outdated from now on) when it is not.
  bool CheckStored();
  // Another tab of the game has stored settings since this one read them: this one no longer writes.
  bool Outdated() const { return outdated_; }

  // The record's text for these values.
  static std::string RecordText(const std::map<std::string, int>& values);

 private:
  enum class Stored { Same, Changed, Unreadable };
  // The record in storage against the one this store last saw; Changed makes the store outdated.
  Stored CompareStored(std::string& reason);
  void ReadOld(const std::vector<std::pair<std::string, std::string>>& entries);
  bool ReadRecord(const std::string& text);
  void CannotSave(const std::string& cause);

  KeyValueStorage storage_;
  Log& log_;
  std::map<std::string, int> values_;
  std::vector<std::pair<std::string, int>> unsaved_;  // in the order they were set, one per key
  std::optional<std::string> stored_;  // the record as this store last read or wrote it
  bool neverWrite_ = false;
  bool unread_ = false;
  bool outdated_ = false;
  std::string problem_;
  std::string loggedProblem_;
};

}  // namespace hh::web
