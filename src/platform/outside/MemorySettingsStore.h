#pragma once
// Settings kept in memory only: for tests and the scenario driver, which must start from a known
// state and leave nothing behind.
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"

namespace hh {

class MemorySettingsStore : public SettingsStore {
 public:
  MemorySettingsStore() = default;
  explicit MemorySettingsStore(std::vector<std::pair<std::string, int>> initial);

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  // Sorted by key, so dumps are stable.
  std::vector<std::pair<std::string, int>> All() const override;

 private:
  std::map<std::string, int> values_;
};

}  // namespace hh
