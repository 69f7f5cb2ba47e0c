#pragma once
// A calendar day (proleptic Gregorian), as the daily puzzle counts days. The game has no clock of
// its own: the front end says which day it is where the player is.
#include <optional>
#include <string>

namespace hh {

struct CivilDate {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31

  // Days since 1970-01-01 (negative before it).
  long long DayNumber() const;
  static CivilDate FromDayNumber(long long days);
  // 0 Monday .. 6 Sunday.
  int Weekday() const;
  CivilDate Plus(long long days) const { return FromDayNumber(DayNumber() + days); }
  // "2027-01-01".
  std::string ToString() const;
  // 20270101: how the stored keys and the event names carry a day.
  int Compact() const { return year * 10000 + month * 100 + day; }
  // Reads "YYYY-MM-DD" (a real day of years 1000 to 9999); nothing for anything else.
  static std::optional<CivilDate> Parse(const std::string& text);
  static bool IsValid(int year, int month, int day);

  friend bool operator==(const CivilDate&, const CivilDate&) = default;
};

}  // namespace hh
