#include "frontend/LocalDate.h"

#include <ctime>

namespace hh::render {

// Turns the system clock into the local calendar date, giving nullopt when the clock, the time
// zone conversion or the date check fails.
std::optional<CivilDate> LocalToday() {
  const std::time_t now = std::time(nullptr);
  if (now == static_cast<std::time_t>(-1)) return std::nullopt;
  std::tm local{};
  if (!localtime_r(&now, &local)) return std::nullopt;
  const int year = local.tm_year + 1900, month = local.tm_mon + 1, day = local.tm_mday;
  if (!CivilDate::IsValid(year, month, day)) return std::nullopt;
  return CivilDate{year, month, day};
}

}  // namespace hh::render
