#pragma once
// The player's daily puzzle record in the stored settings, under keys of its own (the progression's
// keys are never touched):
//   "DailySolvedYYYYMMDD"  1 once that day's puzzle is solved
//   "DailyDaysSolved"      how many days have been solved
//   "DailyLastSolved"      the latest day solved, as YYYYMMDD
//   "DailyStreak"          days solved in a row up to DailyLastSolved
//   "DailyBestStreak"      the longest such run
// A streak lasts while the day after the last one solved has not gone by unsolved: it is read
// against today's date, so a restart never breaks it and a missed day always does.
#include <optional>
#include <string>

#include "daily/CivilDate.h"

namespace hh {

class SettingsStore;

class DailyRecord {
 public:
  explicit DailyRecord(SettingsStore& store) : store_(store) {}

  static constexpr const char* kDaysSolvedKey = "DailyDaysSolved";
  static constexpr const char* kLastSolvedKey = "DailyLastSolved";
  static constexpr const char* kStreakKey = "DailyStreak";
  static constexpr const char* kBestStreakKey = "DailyBestStreak";
  static std::string SolvedKey(CivilDate day);

  bool IsSolved(CivilDate day) const;
  int DaysSolved() const;
  int BestStreak() const;
  std::optional<CivilDate> LastSolved() const;
  // The streak as it stands on `today`: 0 once a day after the last solved one has gone by unsolved.
  int CurrentStreak(CivilDate today) const;

  struct Outcome {
    bool firstSolve = false;  // the day was not solved before
    int streak = 0;           // the streak after it
  };
  // Records `day` as solved; solving a day again changes nothing.
  Outcome Solve(CivilDate day);

 private:
  SettingsStore& store_;
};

}  // namespace hh
