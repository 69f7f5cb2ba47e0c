#pragma once
// A scenario run as every runner of scripts makes it: a headless game of its own (settings in memory
// unless the options name a data folder, the analytics and publisher calls recorded as events), the
// offline ads network seen through the observer, and the script runner watching the game from
// before its first frame. hexharbor-script, the page's script runner and the determinism test all
// start here, so the three play the same game.
#include <string>

#include "driver/ObservedAdsNetwork.h"
#include "driver/ScriptRunner.h"
#include "platform/outside/OfflineAds.h"
#include "scene/GameHost.h"

namespace hh {

class ScenarioRun {
 public:
  // `options`: where the levels and settings come from and which walking surface (the ads network
  // and the event recording are the run's own).
  ScenarioRun(GameHostOptions options, ScriptRunner::Emit emit);
  ScenarioRun(const ScenarioRun&) = delete;
  ScenarioRun& operator=(const ScenarioRun&) = delete;

  // One event as one line of text (no newline), as the runners print them.
  static std::string Line(const ScriptRunner::Json& event);

  GameHost& host() { return host_; }
  ScriptRunner& runner() { return runner_; }

 private:
  static GameHostOptions WithObservedAds(GameHostOptions options, ObservedAdsNetwork& ads);

  // Ads load after a short delay of game time, as in the game.
  OfflineAdsNetwork offline_;
  ObservedAdsNetwork ads_{offline_};
  GameHost host_;
  ScriptRunner runner_;
};

}  // namespace hh
