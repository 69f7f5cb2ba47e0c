#pragma once
// The writes of one event gathered in front of a store and handed to it as one batch (SetInts), so
// that they land together or not at all. Reads see the gathered writes at once; Written comes from
// the store itself once the batch has landed.
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Services.h"

namespace hh {

class SettingsBatch final : public SettingsStore {
 public:
  explicit SettingsBatch(SettingsStore& store) : store_(store) {}
  SettingsBatch(const SettingsBatch&) = delete;
  SettingsBatch& operator=(const SettingsBatch&) = delete;

  bool HasKey(const std::string& key) const override;
  int GetInt(const std::string& key, int defaultValue = 0) const override;
  void SetInt(const std::string& key, int value) override;
  void SetInts(const std::vector<std::pair<std::string, int>>& values) override;
  std::vector<std::pair<std::string, int>> All() const override;
  bool RetryWrites() override { return store_.RetryWrites(); }
  std::string SaveProblem() const override { return store_.SaveProblem(); }
  bool StoredValuesUnread() const override { return store_.StoredValuesUnread(); }

  // Hands what was gathered to the store in one batch and starts a new one.
  void Land();
  // Forgets what was gathered: none of it is stored.
  void Drop() { writes_.clear(); }
  const std::vector<std::pair<std::string, int>>& gathered() const { return writes_; }

 private:
  const std::pair<std::string, int>* Find(const std::string& key) const;

  SettingsStore& store_;
  std::vector<std::pair<std::string, int>> writes_;  // the latest value of each key, in first-write order
};

}  // namespace hh
