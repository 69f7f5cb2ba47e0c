// A slow device must not play a different game: the world steps in frames of 1/60 s whatever the
// real frames are, so a walk comes out as it does at 60 frames a second, and with it the coins of
// the win screen (they count the passengers picked up when the screen comes, a fixed time after the
// decision).
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "presentation/UIManager.h"
#include "scene/GameHost.h"
#include "test_support/FrameCap.h"
#include "tools/checker/WinningThrows.h"

using namespace hh;

namespace {

struct Result {
  int screen = -1;
  int coins = -1;
};

// Level file `file` past the first run, its winning throws made at 60 frames a second, then played
// to the win or fail screen with real frames of `frame` seconds.
Result PlayWithFrames(int file, float frame) {
  GameHostOptions options;
  options.initialSettings = {{"LevelDataCount", file}, {"ShowingLevelDataCount", file}};
  GameHost host(options);
  GameDriver driver(host);
  driver.Start();
  EXPECT_TRUE(driver.Click("Play"));
  driver.Frames(1);
  const std::optional<std::vector<RingThrow>> plan = FindWinningThrows(*host.scene);
  EXPECT_TRUE(plan.has_value()) << "file " << file;
  if (!plan) return {};
  for (const RingThrow& t : *plan) EXPECT_TRUE(driver.Throw(t.ring, t.tile));
  for (double played = 0; played < 60; played += frame) {
    const int screen = driver.CurrentScreen();
    if (screen == 3 || screen == 4) return {screen, host.scene->uiManager->NumberOfCoin};
    host.world->RunRealTime(frame);
  }
  return {};
}

}  // namespace

// Files and frame lengths where a long frame played as one step changed the coins (a walk a few
// frames late to its last tile when the win screen came): 10 to 25 frames a second.
TEST(FrameLength, LongFramesEarnTheCoinsOfSixtyFramesASecond) {
  for (int file : {5, 6, 12, 16, 19}) {
    const Result smooth = PlayWithFrames(file, World::kHeadlessFrameTime);
    ASSERT_EQ(smooth.screen, 3) << "file " << file;
    for (float frame : {0.04f, 0.055f, 0.09f, 0.1f}) {
      const Result slow = PlayWithFrames(file, frame);
      EXPECT_EQ(slow.screen, 3) << "file " << file << ", frames of " << frame << " s";
      EXPECT_EQ(slow.coins, smooth.coins) << "file " << file << ", frames of " << frame << " s";
    }
  }
}

// The first picture of a run is drawn after the first call, however soon it comes: the level and
// the start screen must be built by then, and stored progress shown.
TEST(FrameLength, TheFirstRealFrameShowsTheStartedGameHoweverShortItIs) {
  for (float first : {0.0f, 0.001f, 0.0124f, World::kHeadlessFrameTime}) {
    GameHostOptions options;
    options.initialSettings = {{"LevelDataCount", 3}, {"ShowingLevelDataCount", 3}, {"CoinCount", 40}};
    GameHost host(options);
    GameDriver driver(host);
    host.world->RunRealTime(first);
    EXPECT_EQ(host.world->frameCount(), first < World::kHeadlessFrameTime ? 0 : 1) << "first frame of " << first << " s";
    EXPECT_EQ(driver.CurrentScreen(), 0) << "first frame of " << first << " s";
    EXPECT_EQ(host.scene->uiManager->LevelDataCount, 3) << "first frame of " << first << " s";
    EXPECT_EQ(host.scene->uiManager->NumberOfCoin, 40) << "first frame of " << first << " s";
  }
}

// Steps played for each real frame in a row, and that no real time is lost or made up. The first
// call also plays the world's first frame, which takes no time.
TEST(FrameLength, RealFramesArePlayedInWholeStepsAndTheRestCarriesOver) {
  struct Case {
    const char* what;
    std::vector<float> frames;
    std::vector<long> steps;
  };
  const float s = World::kHeadlessFrameTime;
  const std::vector<Case> cases = {
      {"60 a second with a millisecond of jitter", {s + 0.001f, s - 0.001f, s + 0.0008f, s - 0.0012f, s}, {2, 1, 1, 1, 1}},
      {"30 a second", {2 * s, 2 * s, 2 * s}, {3, 2, 2}},
      {"120 a second", {s / 2, s / 2, s / 2, s / 2}, {1, 1, 0, 1}},
      {"25 a second", {0.04f, 0.04f, 0.04f}, {3, 3, 2}},
      {"the longest frame a front end passes", {0.1f}, {7}},
      {"a frame of nothing", {0.0f, -0.01f}, {1, 0}},
  };
  for (const Case& c : cases) {
    GameHost host;
    World& world = *host.world;
    double given = 0;
    long total = 0;
    std::vector<long> steps;
    for (float f : c.frames) {
      const long before = world.frameCount();
      world.RunRealTime(f);
      steps.push_back(world.frameCount() - before);
      total += steps.back();
      given += std::max(f, 0.0f);
    }
    EXPECT_EQ(steps, c.steps) << c.what;
    EXPECT_NEAR(static_cast<double>(total - 1) * s + world.realTimeCarried(), given, 1e-5) << c.what;
    EXPECT_LT(std::abs(world.realTimeCarried()), s) << c.what;
  }
}

// Test loops that wait on the game clock are capped: with the clock stopped, one fails at once.
TEST(FrameLength, ALoopWaitingOnAStoppedClockFailsInsteadOfHanging) {
  GameHost host;
  World& world = *host.world;
  world.timeScale = 0.0f;
  FrameCap cap(1.0);
  EXPECT_NONFATAL_FAILURE(
      {
        while (world.time() < 1.0 && cap.Next()) world.RunFrame();
      },
      "has game time stopped?");
  EXPECT_EQ(cap.used(), 180);
}
