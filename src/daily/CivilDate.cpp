/*
 * Converts calendar days to and from a running day number, and reads, writes and checks their text
 * form. Weekday and the header's Plus go through that number, so neither needs month lengths.
 * Parse returns a day only after IsValid accepts it; the conversions check nothing themselves.
 */
#include "daily/CivilDate.h"

#include <cstdio>

namespace hh {

namespace {
bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // Needs m in 1..12; IsValid tests the month before it calls this.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}
}  // namespace

// The usual era arithmetic: years counted from March, so the leap day ends the year.
long long CivilDate::DayNumber() const {
  const long long y = static_cast<long long>(year) - (month <= 2 ? 1 : 0);
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yearOfEra = y - era * 400;
  // 2027-01-01 counts as month 10 of 2026: (153 * 10 + 2) / 5 = 306 days after 1 March.
  const long long dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const long long dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilDate CivilDate::FromDayNumber(long long days) {
  days += 719468;
  // Division truncates toward zero, so the shift makes negative days round down: -1 falls in era
  // -1, not 0.
  const long long era = (days >= 0 ? days : days - 146096) / 146097;
  const long long dayOfEra = days - era * 146097;
  // The corrections take out leap days; the era's last day, 146096, gives 145999 / 365 = 399
  // instead of 400.
  const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const long long mp = (5 * dayOfYear + 2) / 153;
  CivilDate d;
  d.day = static_cast<int>(dayOfYear - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yearOfEra + era * 400 + (d.month <= 2 ? 1 : 0));
  return d;
}

int CivilDate::Weekday() const {
  // 1970-01-01 was a Thursday (3 counting from Monday = 0).
  const long long n = DayNumber() + 3;
  // The second modulo handles days before 1970: 1969-12-28 has n = -1, which becomes 6, Sunday.
  return static_cast<int>(((n % 7) + 7) % 7);
}

std::string CivilDate::ToString() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", year, month, day);
  return buf;
}

bool CivilDate::IsValid(int y, int m, int d) {
  return y >= 1000 && y <= 9999 && m >= 1 && m <= 12 && d >= 1 && d <= DaysInMonth(y, m);
}

std::optional<CivilDate> CivilDate::Parse(const std::string& text) {
  // The length test comes first, which keeps the fixed indexes below in range.
  if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
  int parts[3] = {0, 0, 0};
  const int starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
  for (int p = 0; p < 3; ++p)
    for (int i = 0; i < lengths[p]; ++i) {
      const char c = text[static_cast<size_t>(starts[p] + i)];
      if (c < '0' || c > '9') return std::nullopt;
      parts[p] = parts[p] * 10 + (c - '0');
    }
  if (!IsValid(parts[0], parts[1], parts[2])) return std::nullopt;
  return CivilDate{parts[0], parts[1], parts[2]};
}

}  // namespace hh
