#include "web/LocalStorageSettingsStore.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

#include "platform/outside/Services.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace hh::web {

namespace {

bool ParseStoredInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

#if defined(__EMSCRIPTEN__)
// Both return a string made with malloc (the caller frees it): "" on success, else the reason.
// readAll writes the entries as lines "key\tvalue" after a leading "ok\n".
EM_JS(char*, hh_storage_read_all, (const char* prefix), {
  // No escapes in here: the text travels inside a C string. Tab = 9, newline = 10.
  var tab = String.fromCharCode(9), nl = String.fromCharCode(10);
  var p = UTF8ToString(prefix);
  var text;
  try {
    var s = window.localStorage;
    var lines = ["ok"];
    for (var i = 0; i < s.length; ++i) {
      var k = s.key(i);
      if (k !== null && k.indexOf(p) === 0)
        lines.push(k.substring(p.length) + tab + String(s.getItem(k)).split(tab).join(" ").split(nl).join(" "));
    }
    text = lines.join(nl);
  } catch (e) {
    text = "error" + nl + ((e && e.name) ? e.name + ": " : "") + ((e && e.message) ? e.message : String(e));
  }
  return allocateUTF8(text);
});

EM_JS(char*, hh_storage_write, (const char* key, const char* value), {
  var text = "";
  try {
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
  } catch (e) {
    text = ((e && e.name) ? e.name + ": " : "") + ((e && e.message) ? e.message : String(e));
    if (!text) text = "the browser refused the write";
  }
  return allocateUTF8(text);
});

std::string TakeString(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}
#endif

}  // namespace

KeyValueStorage BrowserStorage() {
  KeyValueStorage s;
#if defined(__EMSCRIPTEN__)
  s.readAll = [](const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
                 std::string& reason) {
    const std::string text = TakeString(hh_storage_read_all(prefix.c_str()));
    size_t start = 0;
    bool first = true;
    while (start <= text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      const std::string line = text.substr(start, end - start);
      if (first) {
        if (line != "ok") {
          reason = text.substr(std::min(text.size(), end + 1));
          if (reason.empty()) reason = "the browser's storage cannot be read";
          return false;
        }
        first = false;
      } else {
        const size_t tab = line.find('\t');
        if (tab != std::string::npos) out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
      }
      start = end + 1;
    }
    return true;
  };
  s.write = [](const std::string& key, const std::string& value, std::string& reason) {
    reason = TakeString(hh_storage_write(key.c_str(), value.c_str()));
    return reason.empty();
  };
#endif
  return s;
}

LocalStorageSettingsStore::LocalStorageSettingsStore(KeyValueStorage storage, Log& log)
    : storage_(std::move(storage)), log_(log) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::string reason;
  if (!storage_.readAll || !storage_.readAll(kPrefix, entries, reason)) {
    if (reason.empty()) reason = "no storage in this browser";
    // Nothing stored can be read: the defaults play, and the first write says whether it can land.
    log_.Write("settings: the browser's storage cannot be read (" + reason + "); starting with fresh settings");
    return;
  }
  std::sort(entries.begin(), entries.end());
  for (const auto& [key, text] : entries) {
    int value = 0;
    if (ParseStoredInt(text, value)) values_[key] = value;
    else log_.Write("settings: ignoring the stored value of \"" + key + "\" in the browser's storage (not a 32-bit integer)");
  }
}

int LocalStorageSettingsStore::GetInt(const std::string& key, int defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

std::vector<std::pair<std::string, int>> LocalStorageSettingsStore::All() const {
  return {values_.begin(), values_.end()};
}

void LocalStorageSettingsStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  const auto it = std::find_if(unsaved_.begin(), unsaved_.end(), [&](const auto& e) { return e.first == key; });
  if (it != unsaved_.end()) unsaved_.erase(it);
  unsaved_.emplace_back(key, value);
  RetryWrites();
}

bool LocalStorageSettingsStore::RetryWrites() {
  while (!unsaved_.empty()) {
    const auto [key, value] = unsaved_.front();
    std::string reason;
    if (!storage_.write || !storage_.write(kPrefix + key, std::to_string(value), reason)) {
      if (reason.empty()) reason = "no storage in this browser";
      problem_ = reason;
      if (loggedProblem_ != reason) {
        loggedProblem_ = reason;
        log_.Write("settings: progress cannot be saved: " + reason);
      }
      return false;
    }
    unsaved_.erase(unsaved_.begin());
    if (!problem_.empty()) {
      problem_.clear();
      loggedProblem_.clear();
      log_.Write("settings: progress is saved again in the browser's storage");
    }
    Written(key, value);
  }
  return true;
}

}  // namespace hh::web
