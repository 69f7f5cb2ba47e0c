#pragma once
// The daily puzzle pack: one generated level a day, the day itself the seed, on an island drawn
// from the shipped levels, harder as the week goes on (Monday easy, Sunday hard). Written as
// resources/DailyLevels/Daily_YYYY-MM-DD.json, which the game builds in.
#include <cstdint>
#include <string>
#include <vector>

#include "daily/CivilDate.h"
#include "tools/checker/LevelChecker.h"

namespace hh::levels {

// What a weekday asks of its puzzle: the target rating and the shipped levels whose islands it
// draws from (0 Monday .. 6 Sunday).
struct DailyPlan {
  double targetRating = 0;
  std::vector<int> islands;
};
const DailyPlan& DailyPlanFor(int weekday);

struct DailyLevel {
  CivilDate day;
  bool ok = false;
  int island = 0;  // the shipped level whose island it is
  uint64_t seed = 0;
  double target = 0;
  std::string text;
  LevelReport report;
  std::string error;
};

// The level of one day: the islands of its weekday in an order drawn from the day, the first the
// generator makes a level on.
DailyLevel MakeDailyLevel(CivilDate day, const std::vector<LevelSource>& shipped);

// The level text as the pack keeps it: one record a line, without the fields that are 0.
std::string CompactLevelText(const std::string& text);

// The first release's day, and how many days the pack holds from it.
constexpr const char* kDailyFirstDay = "2027-01-01";
constexpr int kDailyDays = 456;  // to 2028-03-31

// `hexharbor-levels daily [--from DAY] [--days N] --out DIR`: makes, checks and plays the level of
// each day and writes it as DIR/Daily_YYYY-MM-DD.json. Exit status 0 when every day was made.
int RunDailyCommand(int argc, char** argv);

}  // namespace hh::levels
