#pragma once
// The walkable surface in the browser build: the same hexagon mesh, agent parameters and arrival
// rules as DetourNavSurface, driven through the page's navigation module (web/nav/). Only the
// browser build compiles the implementation; the page must have loaded the module first
// (web/nav/loader.js). Limits and units are those of NavSurface.
#include <memory>

#include "platform/navigation/NavSurface.h"

namespace hh {

class Log;

// Refused builds are reported to `log`, one line each; without a log they pass in silence.
std::unique_ptr<NavSurface> MakeWebNavSurface(Log* log);

}  // namespace hh
