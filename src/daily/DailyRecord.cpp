#include "daily/DailyRecord.h"

#include <algorithm>
#include <limits>

#include "platform/outside/Services.h"

namespace hh {

namespace {
int Raise(int n) { return n < std::numeric_limits<int>::max() ? n + 1 : n; }

std::optional<CivilDate> FromCompact(int compact) {
  const int y = compact / 10000, m = compact / 100 % 100, d = compact % 100;
  if (!CivilDate::IsValid(y, m, d)) return std::nullopt;
  return CivilDate{y, m, d};
}
}  // namespace

std::optional<CivilDate> DailyRecord::LastSolved() const { return FromCompact(store_.GetInt(kLastSolvedKey, 0)); }

std::string DailyRecord::SolvedKey(CivilDate day) { return "DailySolved" + std::to_string(day.Compact()); }

bool DailyRecord::IsSolved(CivilDate day) const { return store_.GetInt(SolvedKey(day), 0) != 0; }

// A damaged store's negative counts read as none.
int DailyRecord::DaysSolved() const { return std::max(0, store_.GetInt(kDaysSolvedKey, 0)); }
int DailyRecord::BestStreak() const { return std::max(0, store_.GetInt(kBestStreakKey, 0)); }

int DailyRecord::CurrentStreak(CivilDate today) const {
  const int streak = std::max(0, store_.GetInt(kStreakKey, 0));
  const auto last = LastSolved();
  if (!last) return 0;
  // Yesterday's or today's solve keeps it; a clock set back to before the last solve does not
  // break it either.
  return today.DayNumber() - last->DayNumber() <= 1 ? streak : 0;
}

DailyRecord::Outcome DailyRecord::Solve(CivilDate day) {
  Outcome out;
  if (IsSolved(day)) {
    out.streak = CurrentStreak(day);
    return out;
  }
  out.firstSolve = true;
  const auto lastDay = LastSolved();
  const bool hasLast = lastDay.has_value();
  const long long last = hasLast ? lastDay->DayNumber() : 0;
  const int streak = std::max(0, store_.GetInt(kStreakKey, 0));
  if (hasLast && day.DayNumber() <= last) {
    // An earlier day than the last one solved (the device's clock went back): it counts as solved
    // and leaves the streak alone.
    out.streak = CurrentStreak(day);
  } else {
    out.streak = hasLast && day.DayNumber() == last + 1 ? Raise(streak) : 1;
    store_.SetInt(kStreakKey, out.streak);
    store_.SetInt(kLastSolvedKey, day.Compact());
  }
  // The day itself last: a record cut short never holds a solved day without its counts.
  store_.SetInt(kDaysSolvedKey, Raise(DaysSolved()));
  if (out.streak > BestStreak()) store_.SetInt(kBestStreakKey, out.streak);
  store_.SetInt(SolvedKey(day), 1);
  return out;
}

}  // namespace hh
