/*
 * Looks up level texts by day number in an ordered map of string views. Both constructors fill it
 * through Add, which also keeps the first and last day current. Those two bounds then drive the
 * day index and the message for a day without a text.
 */
#include "daily/DailyPack.h"

namespace hh {

DailyPack::DailyPack(const std::map<std::string, std::string>& texts) {
  for (const auto& [key, text] : texts) {
    const auto day = CivilDate::Parse(key);
    if (!day) continue;
    // The view stored by Add points into this map entry, which stays in place as further entries
    // are inserted.
    const std::string& kept = owned_[day->DayNumber()] = text;
    Add(key, kept);
  }
}

DailyPack::DailyPack(std::span<const EmbeddedDaily> texts) {
  for (const EmbeddedDaily& e : texts) Add(e.day, e.text);
}

void DailyPack::Add(std::string_view key, std::string_view text) {
  const auto day = CivilDate::Parse(std::string(key));
  if (!day) return;
  // A second text for the same day replaces the earlier one.
  texts_[day->DayNumber()] = text;
  first_ = CivilDate::FromDayNumber(texts_.begin()->first);
  last_ = CivilDate::FromDayNumber(texts_.rbegin()->first);
}

const DailyPack& DailyPack::Shipped() {
  static const DailyPack pack(EmbeddedDailyTexts());
  return pack;
}

std::optional<std::string_view> DailyPack::LevelText(CivilDate day) const {
  const auto it = texts_.find(day.DayNumber());
  if (it == texts_.end()) return std::nullopt;
  return it->second;
}

long long DailyPack::DayIndex(CivilDate day) const {
  // Counts calendar days, gaps included; the day before the first gives 0, earlier ones negative
  // numbers.
  return first_ ? day.DayNumber() - first_->DayNumber() + 1 : 0;
}

std::string DailyPack::MissingMessage(CivilDate day) const {
  const std::string when = "There is no daily puzzle for " + day.ToString() + ".";
  if (!first_) return when + " This copy of the game has none.";
  const std::string range = " The daily puzzles run from " + first_->ToString() + " to " + last_->ToString() + ".";
  if (day.DayNumber() < first_->DayNumber()) return when + range + " Come back then!";
  if (day.DayNumber() > last_->DayNumber()) return when + range + " A newer version of the game brings more.";
  // Reached only for a gap between the first and last day.
  return when + range;
}

}  // namespace hh
