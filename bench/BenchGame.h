#pragma once
// The whole headless game for the benchmarks: the real scene with in-memory settings, past the first
// run (no tutorial), driven through real pointer events like a player.
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "board/HexagonController.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "scene/GameHost.h"
#include "tools/checker/WinningThrows.h"

namespace hh::bench {

inline GameHostOptions StartAt(int file) {
  GameHostOptions o;
  o.initialSettings = {{"LevelDataCount", file}, {"ShowingLevelDataCount", file}};
  return o;
}

struct BenchGame {
  explicit BenchGame(int file) : host(StartAt(file)), driver(host) { driver.Start(); }

  GameManager& gm() { return *host.scene->gameManager; }
  World& world() { return *host.world; }

  // Builds level file `file` the way Restart does (reset, build, play starts at once).
  void Build(int file) {
    gm().levelDataCount = file;
    gm().ResetGame();
  }
  // The throws that win the level just built; its paths are complete after one frame.
  std::vector<RingThrow> Plan() {
    driver.Frames(1);
    auto plan = FindWinningThrows(*host.scene);
    if (!plan) throw std::runtime_error("level file " + std::to_string(gm().levelDataCount) + " has no winning throws");
    return *plan;
  }
  void Throw(const std::vector<RingThrow>& plan) {
    for (const RingThrow& t : plan) driver.Throw(t.ring, t.tile);
  }
  // Frames until the win or fail screen; false if it never came.
  bool UntilResult(int maxFrames = 60 * 60) {
    for (int i = 0; i < maxFrames; ++i) {
      const int s = driver.CurrentScreen();
      if (s == 3 || s == 4) return true;
      driver.Frames(1);
    }
    return false;
  }
  // The recorders keep every event; a benchmark of millions of levels clears them now and then.
  void ForgetEvents() {
    if (host.recordedAnalytics) host.recordedAnalytics->events.clear();
    if (host.recordedPublisher) host.recordedPublisher->events.clear();
  }

  GameHost host;
  GameDriver driver;
};

}  // namespace hh::bench
