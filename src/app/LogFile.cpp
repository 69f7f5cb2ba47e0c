/*
 * Owns one C stream, opened after the last run's log is moved aside and closed with the object;
 * each line is stamped with local time and flushed.
 */
#include "app/LogFile.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace hh::app {

LogFile::~LogFile() {
  if (file_) std::fclose(file_);
}

bool LogFile::Open(const std::filesystem::path& dataFolder, std::string& error) {
  const std::filesystem::path path = dataFolder / kName;
  std::error_code ec;
  // Must come before fopen, since mode "w" empties an existing file.
  if (std::filesystem::exists(path, ec)) std::filesystem::rename(path, dataFolder / kPreviousName, ec);
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    error = "cannot write the log file " + path.string() + " (" + std::strerror(errno) + ")";
    return false;
  }
  return true;
}

void LogFile::Write(const std::string& line) {
  // Before Open, or after it failed, lines are dropped.
  if (!file_) return;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
  std::fprintf(file_, "%s %s\n", stamp, line.c_str());
  std::fflush(file_);
}

}  // namespace hh::app
