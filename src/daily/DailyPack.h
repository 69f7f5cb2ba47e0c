#pragma once
// The daily puzzles: one level text a day, made ahead of time (hexharbor-levels daily) and built
// into the game from resources/DailyLevels/Daily_YYYY-MM-DD.json.
#include <map>
#include <optional>
#include <string>

#include "daily/CivilDate.h"

namespace hh {

// Generated at build time, keyed by the day ("2027-01-01").
const std::map<std::string, std::string>& EmbeddedDailyTexts();

class DailyPack {
 public:
  // Texts keyed by the day; keys that are not days are left out.
  explicit DailyPack(const std::map<std::string, std::string>& texts);
  // The pack built into the game.
  static const DailyPack& Shipped();

  bool empty() const { return texts_.empty(); }
  std::optional<CivilDate> first() const { return first_; }
  std::optional<CivilDate> last() const { return last_; }
  size_t size() const { return texts_.size(); }
  // The level text of that day, or nullptr when the pack has none.
  const std::string* LevelText(CivilDate day) const;
  // Day 1 is the pack's first day.
  long long DayIndex(CivilDate day) const;
  // What the player is told on a day without a puzzle.
  std::string MissingMessage(CivilDate day) const;

  static std::string FileName(CivilDate day) { return "Daily_" + day.ToString() + ".json"; }

 private:
  std::map<long long, std::string> texts_;  // by day number
  std::optional<CivilDate> first_, last_;
};

}  // namespace hh
