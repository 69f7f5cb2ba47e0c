#include "platform/outside/MemorySettingsStore.h"

namespace hh {

MemorySettingsStore::MemorySettingsStore(std::vector<std::pair<std::string, int>> initial) {
  // Seeding is not a write: nobody is subscribed yet, and later pairs win like later writes would.
  for (auto& [key, value] : initial) values_[std::move(key)] = value;
}

bool MemorySettingsStore::HasKey(const std::string& key) const { return values_.count(key) != 0; }

int MemorySettingsStore::GetInt(const std::string& key, int defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

void MemorySettingsStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  Written(key, value);
}

std::vector<std::pair<std::string, int>> MemorySettingsStore::All() const { return {values_.begin(), values_.end()}; }

}  // namespace hh
