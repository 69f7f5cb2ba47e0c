#pragma once
// The daily puzzles: one level text a day, made ahead of time (hexharbor-levels daily) and built
// into the game from resources/DailyLevels/Daily_YYYY-MM-DD.json.
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "daily/CivilDate.h"

namespace hh {

// A day's puzzle built into the game: the day ("2027-01-01") and its level text.
struct EmbeddedDaily {
  std::string_view day;
  std::string_view text;
};
// Generated at build time, in the order of the days; the texts stay where the program holds them.
std::span<const EmbeddedDaily> EmbeddedDailyTexts();

class DailyPack {
 public:
  // Texts keyed by the day; keys that are not days are left out. The pack keeps copies.
  explicit DailyPack(const std::map<std::string, std::string>& texts);
  // Texts that outlive the pack (the ones built into the game), not copied.
  explicit DailyPack(std::span<const EmbeddedDaily> texts);
  // The pack built into the game.
  static const DailyPack& Shipped();

  bool empty() const { return texts_.empty(); }
  std::optional<CivilDate> first() const { return first_; }
  std::optional<CivilDate> last() const { return last_; }
  size_t size() const { return texts_.size(); }
  // The level text of that day, or nothing when the pack has none.
  std::optional<std::string_view> LevelText(CivilDate day) const;
  // Day 1 is the pack's first day.
  long long DayIndex(CivilDate day) const;
  // What the player is told on a day without a puzzle.
  std::string MissingMessage(CivilDate day) const;

  static std::string FileName(CivilDate day) { return "Daily_" + day.ToString() + ".json"; }

 private:
  void Add(std::string_view key, std::string_view text);
  std::map<long long, std::string_view> texts_;  // by day number
  std::map<long long, std::string> owned_;       // the copies the texts point into, where the pack keeps them
  std::optional<CivilDate> first_, last_;
};

}  // namespace hh
