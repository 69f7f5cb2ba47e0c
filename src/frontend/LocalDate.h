#pragma once
// Today's date where the player is, by the device's clock and time zone. Only the front ends read
// the clock; they hand the date to the daily puzzle.
#include <optional>

#include "daily/CivilDate.h"

namespace hh::render {

std::optional<CivilDate> LocalToday();

}  // namespace hh::render
