#pragma once
// Interfaces to what lies outside the game core: stored settings, analytics, the publisher's SDK,
// the log and the text resources. Implementations live in their own files.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Callback.h"

namespace hh {

// Integer key-value settings. Reads see every SetInt at once; a write is durable once it has landed,
// which for a store on disk may be later than SetInt (the file cannot be written at the moment, or
// the writes go through a worker).
class SettingsStore {
 public:
  virtual ~SettingsStore() = default;
  virtual bool HasKey(const std::string& key) const = 0;
  virtual int GetInt(const std::string& key, int defaultValue = 0) const = 0;
  virtual void SetInt(const std::string& key, int value) = 0;
  virtual std::vector<std::pair<std::string, int>> All() const = 0;
  // Tries again to store the writes that have not landed; true when none is left.
  virtual bool RetryWrites() { return true; }
  // Why writes do not land at the moment; empty while they do.
  virtual std::string SaveProblem() const { return {}; }
  // True when a stored file exists whose values could not be read: what is absent here may well be
  // stored, so the game must not take it for a first run.
  virtual bool StoredValuesUnread() const { return false; }
  // Raised once a write has landed, with the key and the value; never for a write that did not.
  Callback<const std::string&, int> Written;
};

enum class ProgressionStatus { Start, Complete, Fail };
const char* ToString(ProgressionStatus s);

class Analytics {
 public:
  virtual ~Analytics() = default;
  virtual void Initialize() = 0;
  virtual void ProgressionEvent(ProgressionStatus status, const std::string& name) = 0;
  virtual void DesignEvent(const std::string& name, std::optional<float> value = std::nullopt) = 0;
};

class PublisherSdk {
 public:
  virtual ~PublisherSdk() = default;
  virtual void LevelStarted(int level) = 0;
  virtual void LevelCompleted(int level) = 0;
  virtual void LevelFailed(int level) = 0;
};

// The engine's log: plain lines. Every line is kept and passed on alike; they differ only in what
// reaches the terminal.
class Log {
 public:
  // Something the player may need to know (a damaged file): echoed when echoToStderr is set.
  void Write(const std::string& line);
  // Routine chatter, such as the ad network's events: echoed only when echoNotes is set.
  void Note(const std::string& line);
  Callback<const std::string&> Line;
  bool echoToStderr = false;
  bool echoNotes = false;
  std::vector<std::string> lines;  // kept for tests and tools; capped
};

// Text resources by name, e.g. "LevelDatas/LevelData_7".
class Resources {
 public:
  virtual ~Resources() = default;
  virtual std::optional<std::string> LoadText(const std::string& name) const = 0;
  // Where a name is looked up, for messages.
  virtual std::string Describe(const std::string& name) const = 0;
  // Whether there is a text of that name at all, even one that cannot be served (unreadable, too
  // large): only a text that does not exist is called missing.
  virtual bool Exists(const std::string& name) const { return LoadText(name).has_value(); }
};

}  // namespace hh
