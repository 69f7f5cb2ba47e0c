/*
 * Overlays pending writes on a store: lookups try the pending list first and fall back to the
 * store, which gets those writes only through Land.
 */
#include "platform/outside/SettingsBatch.h"

#include <map>

namespace hh {

const std::pair<std::string, int>* SettingsBatch::Find(const std::string& key) const {
  for (const auto& entry : writes_)
    if (entry.first == key) return &entry;
  return nullptr;
}

bool SettingsBatch::HasKey(const std::string& key) const { return Find(key) || store_.HasKey(key); }

int SettingsBatch::GetInt(const std::string& key, int defaultValue) const {
  const auto* entry = Find(key);
  return entry ? entry->second : store_.GetInt(key, defaultValue);
}

void SettingsBatch::SetInt(const std::string& key, int value) {
  // Writing a=1, b=2, a=3 leaves a=3, b=2.
  for (auto& entry : writes_) {
    if (entry.first == key) {
      entry.second = value;
      return;
    }
  }
  writes_.emplace_back(key, value);
}

void SettingsBatch::SetInts(const std::vector<std::pair<std::string, int>>& values) {
  for (const auto& [key, value] : values) SetInt(key, value);
}

std::vector<std::pair<std::string, int>> SettingsBatch::All() const {
  std::map<std::string, int> all;
  for (const auto& [key, value] : store_.All()) all[key] = value;
  // Applied second, so that a pending value replaces the stored one.
  for (const auto& [key, value] : writes_) all[key] = value;
  return {all.begin(), all.end()};
}

void SettingsBatch::Land() {
  if (writes_.empty()) return;
  // Emptied before the store is called, so a SetInt from a Written listener starts the next batch
  // instead of being wiped.
  const auto writes = std::move(writes_);
  writes_.clear();
  store_.SetInts(writes);
}

}  // namespace hh
