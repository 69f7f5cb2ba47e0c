#pragma once
// The desktop game's log file in the data folder: every line of the game's log, with the time of
// day, so the terminal can stay quiet. Each run starts a fresh file; the one before is kept beside
// it as hexharbor.previous.log.
#include <cstdio>
#include <filesystem>
#include <string>

namespace hh::app {

class LogFile {
 public:
  static constexpr const char* kName = "hexharbor.log";
  static constexpr const char* kPreviousName = "hexharbor.previous.log";

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // False with a message when the file cannot be made.
  bool Open(const std::filesystem::path& dataFolder, std::string& error);
  // One line, written through at once so a crash loses nothing before it.
  void Write(const std::string& line);

 private:
  std::FILE* file_ = nullptr;
};

}  // namespace hh::app
