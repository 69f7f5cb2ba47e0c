#pragma once
// Plays the current level of a headless game to its result like a player who knows the answer:
// Play on the start screen, the winning throws through real pointer events, frames until the win or
// fail screen. Used by the long-running tests and the kill test's child.
#include <cstdlib>
#include <functional>
#include <string>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/media/Camera.h"
#include "scene/GameHost.h"
#include "tools/checker/WinningThrows.h"

namespace hh::test {

// Frames until screen 3 or 4; the screen reached, or -1 after `maxFrames`.
inline int UntilResultScreen(GameDriver& driver, int maxFrames) {
  for (int i = 0; i < maxFrames; ++i) {
    const int s = driver.CurrentScreen();
    if (s == 3 || s == 4) return s;
    driver.Frames(1);
  }
  const int s = driver.CurrentScreen();
  return s == 3 || s == 4 ? s : -1;
}

// The screen the level ended on (3 won, 4 lost), or -1 when it did not end, or -2 when no winning
// throws were found.
inline int WinCurrentLevel(GameHost& host, GameDriver& driver) {
  if (driver.CurrentScreen() == 0) driver.Click("Play");
  driver.Frames(1);  // the paths are complete after the first frame of the level
  const auto plan = FindWinningThrows(*host.scene);
  if (!plan) return -2;
  for (const RingThrow& t : *plan) driver.Throw(t.ring, t.tile);
  return UntilResultScreen(driver, 60 * 30);
}

// Wins the current level like WinCurrentLevel while the window changes shape on the way (a tall
// phone, a wide desktop window, then back), calling `check` with what just happened: at the start,
// after each winning throw and every 7th frame after. The screen the level ended on, -1 when it did
// not end within a minute, -2 when no winning throws were found.
inline int WinCurrentLevelChecking(GameHost& host, GameDriver& driver, Camera& camera,
                                   const std::function<void(const std::string&)>& check) {
  if (driver.CurrentScreen() == 0) driver.Click("Play");
  driver.Frames(1);
  check("at the start of the level");
  const auto plan = FindWinningThrows(*host.scene);
  if (!plan) return -2;
  for (const RingThrow& t : *plan) {
    driver.Throw(t.ring, t.tile);
    check("after ring " + std::to_string(t.ring) + " landed");
  }
  const float shapes[] = {9.0f / 16.0f, 9.0f / 19.5f, 16.0f / 9.0f};
  for (int frame = 0; frame < 60 * 60; ++frame) {
    const int s = driver.CurrentScreen();
    if (s == 3 || s == 4) return s;
    if (frame % 150 == 0) camera.viewAspect = shapes[(frame / 150) % 3];
    driver.Frames(1);
    if (frame % 7 == 0) check("frame " + std::to_string(frame));
  }
  return -1;
}

// Frames until every boat of the level has sailed away; false after `maxFrames`.
inline bool UntilEveryBoatSailed(GameHost& host, GameDriver& driver, int maxFrames) {
  const HexagonController& hc = *host.scene->hexagonController;
  for (int i = 0; i <= maxFrames; ++i) {
    bool all = true;
    for (const HexagonScript* boat : hc.Boats())
      if (boat && !boat->BoatMoveSequence) all = false;
    if (all) return true;
    driver.Frames(1);
  }
  return false;
}

// A size from the environment (for the long runs), or the default of the build.
inline int SizeFromEnvironment(const char* variable, int fallback) {
  if (const char* v = std::getenv(variable)) {
    const int n = std::atoi(v);
    if (n > 0) return n;
  }
  return fallback;
}

}  // namespace hh::test
