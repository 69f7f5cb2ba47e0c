#pragma once
// Stored settings in the browser's localStorage: one key per setting ("hexharbor." + the setting's
// name), each an integer in decimal. A value that is not one (damaged, or written by something else)
// reads as absent, with one log line. Storage that cannot be read (private mode, blocked) leaves the
// defaults; storage that refuses a write (full, blocked) keeps the game going on what it has, says
// once that progress cannot be saved and why, and tries again at every write and every retry.
#include <functional>
#include <map>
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
  // Every key and value under the prefix; false (with a reason) when the storage cannot be read.
  std::function<bool(const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
                     std::string& reason)>
      readAll;
  // Stores one value; false (with a reason) when the storage refused it.
  std::function<bool(const std::string& key, const std::string& value, std::string& reason)> write;
};

// localStorage itself.
KeyValueStorage BrowserStorage();

class LocalStorageSettingsStore : public SettingsStore {
 public:
  static constexpr const char* kPrefix = "hexharbor.";

  LocalStorageSettingsStore(KeyValueStorage storage, Log& log);

  bool HasKey(const std::string& key) const override { return values_.count(key) != 0; }
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  std::vector<std::pair<std::string, int>> All() const override;
  bool RetryWrites() override;
  std::string SaveProblem() const override { return problem_; }

 private:
  KeyValueStorage storage_;
  Log& log_;
  std::map<std::string, int> values_;
  std::vector<std::pair<std::string, int>> unsaved_;  // in the order they were set, one per key
  std::string problem_;
  std::string loggedProblem_;
};

}  // namespace hh::web
