/*
 * Names progression states in lowercase and keeps a capped log in memory.
 */
#include "platform/services/Services.h"

#include <cstdio>

namespace hh {

const char* ToString(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start:
      return "start";
    case ProgressionStatus::Complete:
      return "complete";
    case ProgressionStatus::Fail:
      return "fail";
  }
  return "?";
}

void Log::Write(const std::string& line) {
  // Dropping 5000 at once means that a full log is trimmed only once per 5000 writes.
  if (lines.size() >= 10000) lines.erase(lines.begin(), lines.begin() + 5000);
  lines.push_back(line);
  if (echoToStderr) std::fprintf(stderr, "%s\n", line.c_str());
  Line(line);
}

}  // namespace hh
