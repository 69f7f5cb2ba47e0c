#include "daily/DailyPack.h"

namespace hh {

DailyPack::DailyPack(const std::map<std::string, std::string>& texts) {
  for (const auto& [key, text] : texts)
    if (const auto day = CivilDate::Parse(key)) texts_[day->DayNumber()] = text;
  if (!texts_.empty()) {
    first_ = CivilDate::FromDayNumber(texts_.begin()->first);
    last_ = CivilDate::FromDayNumber(texts_.rbegin()->first);
  }
}

const DailyPack& DailyPack::Shipped() {
  static const DailyPack pack(EmbeddedDailyTexts());
  return pack;
}

const std::string* DailyPack::LevelText(CivilDate day) const {
  const auto it = texts_.find(day.DayNumber());
  return it == texts_.end() ? nullptr : &it->second;
}

long long DailyPack::DayIndex(CivilDate day) const {
  return first_ ? day.DayNumber() - first_->DayNumber() + 1 : 0;
}

std::string DailyPack::MissingMessage(CivilDate day) const {
  const std::string when = "There is no daily puzzle for " + day.ToString() + ".";
  if (!first_) return when + " This copy of the game has none.";
  const std::string range = " The daily puzzles run from " + first_->ToString() + " to " + last_->ToString() + ".";
  if (day.DayNumber() < first_->DayNumber()) return when + range + " Come back then!";
  if (day.DayNumber() > last_->DayNumber()) return when + range + " A newer version of the game brings more.";
  return when + range;
}

}  // namespace hh
