#pragma once
// An append-only file of JSON objects, one a line, each stamped with a "seq" number that goes on
// from the last line already in the file. Lines are flushed as they are written, so a crash keeps
// every finished line. A file that cannot be opened or written costs one log line; the game goes on.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/outside/Services.h"

namespace hh {

class JsonLinesFile {
 public:
  JsonLinesFile(std::filesystem::path path, Log& log);
  ~JsonLinesFile();
  JsonLinesFile(const JsonLinesFile&) = delete;
  JsonLinesFile& operator=(const JsonLinesFile&) = delete;

  // Adds "seq" to the object and appends it.
  void Append(nlohmann::json object);

  bool IsOpen() const { return file_ != nullptr; }
  const std::filesystem::path& Path() const { return path_; }
  long long LastSeq() const { return seq_; }

 private:
  void ReadTail();

  std::filesystem::path path_;
  Log& log_;
  std::FILE* file_ = nullptr;
  long long seq_ = 0;
  bool needNewline_ = false;  // the file ends in a cut-off line
  bool writeFailureLogged_ = false;
};

// <dataDir>/analytics.jsonl, shared by the local analytics and publisher SDK so that their events
// share one numbering.
std::shared_ptr<JsonLinesFile> OpenAnalyticsFile(const std::filesystem::path& dataDir, Log& log);

}  // namespace hh
