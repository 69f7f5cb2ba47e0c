/*
 * Turns progression statuses into words and gives both log calls one path: keep the line, echo it
 * if that call's flag is set, then tell listeners.
 */
#include "platform/outside/Services.h"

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

namespace {
void Keep(Log& log, const std::string& line, bool echo) {
  // Dropping the oldest 5000 at once means the costly shift comes once per 5000 lines.
  if (log.lines.size() >= 10000) log.lines.erase(log.lines.begin(), log.lines.begin() + 5000);
  log.lines.push_back(line);
  if (echo) std::fprintf(stderr, "%s\n", line.c_str());
  log.Line(line);
}
}  // namespace

void Log::Write(const std::string& line) { Keep(*this, line, echoToStderr); }

void Log::Note(const std::string& line) { Keep(*this, line, echoNotes); }

}  // namespace hh
