/*
 * Sets up a scripted game whose ads network and event recording replace those in the caller's
 * options.
 */
#include "driver/ScenarioRun.h"

#include <utility>

namespace hh {

GameHostOptions ScenarioRun::WithObservedAds(GameHostOptions options, ObservedAdsNetwork& ads) {
  options.ads = &ads;
  options.recordEvents = true;
  return options;
}

ScenarioRun::ScenarioRun(GameHostOptions options, ScriptRunner::Emit emit)
    : host_(WithObservedAds(std::move(options), ads_)), runner_(host_, std::move(emit), &ads_) {}

std::string ScenarioRun::Line(const ScriptRunner::Json& event) {
  // The replace handler turns invalid UTF-8 into a replacement character, where the default would
  // throw.
  return event.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

}  // namespace hh
