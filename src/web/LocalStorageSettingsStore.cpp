/*
 * Keeps integer settings in memory and saves them to the browser's localStorage as one JSON
 * record. The constructor lists the storage, takes the old one-key-per-setting values first and
 * lays the record over them. SetInt changes memory and queues the key; Flush then compares the
 * stored record with the one last seen and writes the whole map only if they match, so progress
 * from another tab is not overwritten. Two flags stop all writing: neverWrite_ for contents that
 * must be left alone, outdated_ once another tab has written. Text crosses from JavaScript as
 * percent-encoded lines.
 */
#include "web/LocalStorageSettingsStore.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <limits>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/outside/Services.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace hh::web {

namespace {

constexpr const char* kOutdatedCause =
    "the game was played in another tab since this one started; reload this tab to go on from there";

// The whole text must be one integer that fits an int. "12x" is refused because characters are
// left over, and "+5" because from_chars takes no plus sign.
bool ParseStoredInt(const std::string& text, int& out) {
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && ptr == end;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Undoes percent encoding byte by byte: "%41" gives 4 * 16 + 1 = 65, the letter A. On false, out
// may hold the part decoded so far, so callers must drop it.
bool PercentDecode(const std::string& text, std::string& out) {
  out.clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (static_cast<unsigned char>(c) < 0x20) return false;  // never in encoded text
    if (c != '%') {
      out += c;
      continue;
    }
    // Two digits must follow the sign: in "a%2" it stands at 1, and 1 + 2 reaches the size of 3,
    // so the text is refused.
    if (i + 2 >= text.size()) return false;
    const int hi = HexDigit(text[i + 1]), lo = HexDigit(text[i + 2]);
    if (hi < 0 || lo < 0) return false;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return true;
}

#if defined(__EMSCRIPTEN__)
// Both return a string made with malloc (the caller frees it). The listing is the text
// DecodeStorageListing reads: every key under the prefix, or with `exact` the one key named so.
EM_JS(char*, hh_storage_list, (const char* prefix, int exact), {
  // No escapes in here: the text travels inside a C string. Tab = 9, newline = 10.
  var tab = String.fromCharCode(9), nl = String.fromCharCode(10);
  var p = UTF8ToString(prefix);
  var text;
  try {
    // Reading window.localStorage can itself throw when the browser blocks storage, so it stays
    // inside the try.
    var s = window.localStorage;
    var lines = ["ok"];
    var add = function(k, v) {
      // A string no UTF-8 can carry (a lone surrogate) is none of ours: a line that does not decode.
      try {
        lines.push(encodeURIComponent(k) + tab + encodeURIComponent(v));
      } catch (e) {
        lines.push("%");
      }
    };
    if (exact) {
      // A missing key adds no line, so the listing is just "ok". A key with an empty value still
      // gives a line, which keeps the two cases apart.
      var one = s.getItem(p);
      if (one !== null) add(p, one);
    } else {
      for (var i = 0; i < s.length; ++i) {
        var k = s.key(i);
        if (k === null || k.indexOf(p) !== 0) continue;
        var v = s.getItem(k);
        if (v !== null) add(k, v);
      }
    }
    // Tabs and line breaks inside keys and values were encoded above, so the ones left in the text
    // are separators only.
    text = lines.join(nl);
  } catch (e) {
    text = "error" + nl + ((e && e.name) ? e.name + ": " : "") + ((e && e.message) ? e.message : String(e));
  }
  return allocateUTF8(text);
});

// "" on success, else the reason.
EM_JS(char*, hh_storage_write, (const char* key, const char* value), {
  var text = "";
  try {
    // setItem throws when the quota is used up or storage is blocked; the reason then goes back as
    // text.
    window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
  } catch (e) {
    text = ((e && e.name) ? e.name + ": " : "") + ((e && e.message) ? e.message : String(e));
    // An empty text means success to the caller, so a failure must never return one.
    if (!text) text = "the browser refused the write";
  }
  return allocateUTF8(text);
});

// Copies the text and frees the malloc block, so each call into the JavaScript above must pass
// through here exactly once.
std::string TakeString(char* text) {
  std::string s = text ? text : "";
  std::free(text);
  return s;
}
#endif

}  // namespace

// Leaves the same characters plain as JavaScript's encodeURIComponent and works on bytes: an e
// with an acute accent, C3 A9 in UTF-8, becomes "%C3%A9". The unsigned conversion matters, since a
// negative char would index outside the digits.
std::string PercentEncode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       std::string_view("-_.!~*'()").find(static_cast<char>(c)) != std::string_view::npos;
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

bool DecodeStorageListing(const std::string& text, std::vector<std::pair<std::string, std::string>>& out,
                          std::string& reason, std::vector<std::string>* skipped) {
  // find gives npos when there is no line break, and min turns that into the size, so a text of
  // one line is all status and no rest.
  const size_t firstEnd = std::min(text.find('\n'), text.size());
  const std::string first = text.substr(0, firstEnd);
  const std::string rest = firstEnd < text.size() ? text.substr(firstEnd + 1) : std::string();
  // After "error" the rest is the browser's reason. Any other first line, an empty text included,
  // gets the general reason.
  if (first != "ok") {
    reason = first == "error" ? rest : std::string();
    if (reason.empty()) reason = "the browser's storage cannot be read";
    return false;
  }
  size_t start = 0;
  while (start < rest.size()) {
    const size_t end = std::min(rest.find('\n', start), rest.size());
    const std::string line = rest.substr(start, end - start);
    start = end + 1;
    if (line.empty()) continue;
    const size_t tab = line.find('\t');
    std::string key, value;
    // A valid line has exactly one tab and both halves decode. A bad line is set aside and the
    // rest are still read, so one strange entry does not cost the others.
    if (tab == std::string::npos || line.find('\t', tab + 1) != std::string::npos ||
        !PercentDecode(line.substr(0, tab), key) || !PercentDecode(line.substr(tab + 1), value)) {
      if (skipped) skipped->push_back(line);
      continue;
    }
    out.emplace_back(std::move(key), std::move(value));
  }
  return true;
}

// Outside Emscripten the three functions stay unset, which the store treats as a browser without
// storage.
KeyValueStorage BrowserStorage() {
  KeyValueStorage s;
#if defined(__EMSCRIPTEN__)
  s.readAll = [](const std::string& prefix, std::vector<std::pair<std::string, std::string>>& out,
                 std::string& reason) {
    return DecodeStorageListing(TakeString(hh_storage_list(prefix.c_str(), 0)), out, reason);
  };
  s.read = [](const std::string& key, std::optional<std::string>& value, std::string& reason) {
    std::vector<std::pair<std::string, std::string>> entries;
    std::vector<std::string> skipped;
    if (!DecodeStorageListing(TakeString(hh_storage_list(key.c_str(), 1)), entries, reason, &skipped)) return false;
    // Here a line that does not decode is the very value asked for. Without this test it would
    // look like a missing key.
    if (!skipped.empty()) {
      reason = "the stored value of " + key + " cannot be passed to the game";
      return false;
    }
    // A missing key is a success with an empty value; false is kept for storage that could not be
    // read.
    value.reset();
    for (auto& [k, v] : entries)
      if (k == key) value = std::move(v);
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
  // One listing holds the record, the old keys and any record copied aside before.
  if (!storage_.readAll || !storage_.readAll("hexharbor", entries, reason)) {
    if (reason.empty()) reason = "no storage in this browser";
    // What it holds may be the player's progress: the defaults play, and nothing is written over it.
    neverWrite_ = true;
    unread_ = true;
    CannotSave("the browser's storage cannot be read (" + reason + "); nothing is written to it in this run");
    return;
  }
  std::sort(entries.begin(), entries.end());
  // The old keys must be read first: ReadRecord assigns over them, so a setting found in both
  // places keeps the record's value.
  ReadOld(entries);
  for (const auto& [key, text] : entries)
    if (key == kRecordKey) {
      // Remembered before it is parsed, even if it turns out damaged. Flush compares the storage
      // with this text, and without it the damaged record would look like a write by another tab.
      stored_ = text;
      // ReadRecord also returns false for a record of another format, but sets neverWrite_ then;
      // that record is not damaged and needs no copy.
      if (ReadRecord(text) || neverWrite_) return;
      // Damaged: kept aside under the first free name, and read on without it.
      std::string aside;
      // With ".damaged-1" already in the listing this settles on ".damaged-2", so earlier copies
      // are kept.
      for (int n = 1;; ++n) {
        aside = std::string(kRecordKey) + ".damaged-" + std::to_string(n);
        if (std::none_of(entries.begin(), entries.end(), [&](const auto& e) { return e.first == aside; })) break;
      }
      std::string why;
      // If the copy fails, the record in place is the only one, and the next Flush would replace
      // it, so writing is turned off.
      if (!storage_.write || !storage_.write(aside, text, why)) {
        neverWrite_ = true;
        CannotSave("the stored settings are damaged and could not be copied aside (" +
                   (why.empty() ? std::string("no storage in this browser") : why) + ")");
        return;
      }
      log_.Write("settings: the stored settings in the browser are damaged; copied them to \"" + aside +
                 "\" and started without them");
    }
}

void LocalStorageSettingsStore::ReadOld(const std::vector<std::pair<std::string, std::string>>& entries) {
  const std::string prefix = kPrefix;
  for (const auto& [fullKey, text] : entries) {
    if (fullKey.rfind(prefix, 0) != 0) continue;
    const std::string key = fullKey.substr(prefix.size());
    int value = 0;
    if (ParseStoredInt(text, value)) values_[key] = value;
    else log_.Write("settings: ignoring the stored value of \"" + key + "\" in the browser's storage (not a 32-bit integer)");
  }
}

// Returns true when the record was usable. False with neverWrite_ still unset tells the
// constructor that it is damaged. The parse is asked not to throw, and a value of the wrong type
// is logged and skipped without failing the record.
bool LocalStorageSettingsStore::ReadRecord(const std::string& text) {
  const nlohmann::json record = nlohmann::json::parse(text, nullptr, false);
  if (record.is_discarded() || !record.is_object()) return false;
  const auto format = record.find("format");
  const auto values = record.find("values");
  if (format == record.end() || !format->is_number_integer() || values == record.end() || !values->is_object())
    return false;
  if (format->get<long long>() != kFormat) {
    // A later version's record: what it holds is the player's, whatever it means.
    neverWrite_ = true;
    unread_ = true;
    CannotSave("the stored settings were written by another version of the game (format " +
               std::to_string(format->get<long long>()) + "); nothing is written over them in this run");
    return false;
  }
  for (const auto& [key, value] : values->items()) {
    if (value.is_number_integer() && value.get<long long>() >= std::numeric_limits<int>::min() &&
        value.get<long long>() <= std::numeric_limits<int>::max())
      values_[key] = static_cast<int>(value.get<long long>());
    else
      log_.Write("settings: ignoring the stored value of \"" + key + "\" in the browser's storage (not a 32-bit integer)");
  }
  return true;
}

// Builds one compact line with "format" first and the values in key order, so equal maps give
// equal text. Bytes that are not valid UTF-8 are replaced, as dump would otherwise throw.
std::string LocalStorageSettingsStore::RecordText(const std::map<std::string, int>& values) {
  nlohmann::ordered_json record;
  record["format"] = kFormat;
  record["values"] = values;
  return record.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

int LocalStorageSettingsStore::GetInt(const std::string& key, int defaultValue) const {
  const auto it = values_.find(key);
  return it == values_.end() ? defaultValue : it->second;
}

std::vector<std::pair<std::string, int>> LocalStorageSettingsStore::All() const {
  return {values_.begin(), values_.end()};
}

// Changes memory only; nothing is stored until Flush. Each key stands once in unsaved_, at its
// latest place: A=1, B=2, A=3 leaves B=2, A=3.
void LocalStorageSettingsStore::SetInt(const std::string& key, int value) {
  values_[key] = value;
  const auto it = std::find_if(unsaved_.begin(), unsaved_.end(), [&](const auto& e) { return e.first == key; });
  if (it != unsaved_.end()) unsaved_.erase(it);
  unsaved_.emplace_back(key, value);
}

// problem_ is set on each call, but the log gets a line only when the cause differs from the last
// one logged, so repeated failing flushes do not fill it.
void LocalStorageSettingsStore::CannotSave(const std::string& cause) {
  problem_ = cause;
  if (loggedProblem_ == cause) return;
  loggedProblem_ = cause;
  log_.Write("settings: progress cannot be saved: " + cause);
}

// Compares the record in storage with the text last read or written. A record removed since then
// counts as changed too. A change sets outdated_, which no method here clears, so this store stops
// writing for good.
LocalStorageSettingsStore::Stored LocalStorageSettingsStore::CompareStored(std::string& reason) {
  std::optional<std::string> now;
  if (!storage_.read || !storage_.read(kRecordKey, now, reason)) {
    if (reason.empty()) reason = "no storage in this browser";
    return Stored::Unreadable;
  }
  if (now == stored_) return Stored::Same;
  outdated_ = true;
  CannotSave(kOutdatedCause);
  return Stored::Changed;
}

bool LocalStorageSettingsStore::CheckStored() {
  if (outdated_) return false;
  std::string reason;
  // Storage that cannot be read now says nothing about other tabs: the next write asks again.
  return CompareStored(reason) != Stored::Changed;
}

bool LocalStorageSettingsStore::Flush() {
  // Comes before the flags on purpose: with nothing waiting the call succeeds even when writing is
  // turned off.
  if (unsaved_.empty()) return true;
  if (neverWrite_ || outdated_) return false;
  // Read again just before writing: a record that changed since this store last saw it was written
  // by another tab, with progress this one does not have.
  std::string reason;
  switch (CompareStored(reason)) {
    case Stored::Same:
      break;
    case Stored::Changed:
      return false;
    case Stored::Unreadable:
      CannotSave("the browser's storage cannot be read (" + reason + ")");
      return false;
  }
  // The record holds the whole map and not just the queued keys, so values taken from the old keys
  // enter it with the first write. If the write fails, unsaved_ stays as it is and the next call
  // tries again.
  const std::string text = RecordText(values_);
  if (!storage_.write || !storage_.write(kRecordKey, text, reason)) {
    CannotSave(reason.empty() ? std::string("no storage in this browser") : reason);
    return false;
  }
  // Must follow each successful write, or the next comparison would take this store's own record
  // for another tab's.
  stored_ = text;
  // Clearing loggedProblem_ as well lets the same cause be logged again if it comes back.
  if (!problem_.empty()) {
    problem_.clear();
    loggedProblem_.clear();
    log_.Write("settings: progress is saved again in the browser's storage");
  }
  // The queue is emptied before Written is called, so a setting changed during those calls would
  // start a new queue and not disturb this loop.
  const auto landed = std::move(unsaved_);
  unsaved_.clear();
  for (const auto& [key, value] : landed) Written(key, value);
  return true;
}

}  // namespace hh::web
