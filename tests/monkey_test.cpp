// The monkey: many levels of seeded random input through the real scene, from a first run on
// (tutorial included). Presses, drags and releases of rings and of random screen points, taps on
// tiles, every button of every screen (Settings, the three toggles, Resume, Restart in the middle of
// a level), winning throws mixed with noise, and levels left alone until the water runs out. After
// every level the bookkeeping must hold: every character in the pool or in exactly one role, every
// ring in exactly one list, and the same subscriber counts at every level start; on every result
// screen the path highlights have stopped, and no ring can be dragged once the island has sunk.
//
// CI runs a fixed set of seeds; HH_MONKEY_SEED runs one more (Monkey.SeedFromTheEnvironment), and
// HH_MONKEY_LEVELS sets the length of every run (docs/RELIABILITY.md, scripts/monkey-long.sh).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/world/World.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "test_support/Autoplay.h"
#include "test_support/GameInvariants.h"

using namespace hh;
using namespace hh::test;

#ifndef HH_MONKEY_LEVELS
#define HH_MONKEY_LEVELS 150
#endif

namespace {

const char* const kButtons[] = {"Play", "Settings", "Resume", "Restart", "NextLevel", "Music", "Haptic", "Sound"};

// What the monkey does with a level.
enum class Style { Solve, Random, RestartMidLevel, LetTheWaterRunOut };

class Monkey {
 public:
  explicit Monkey(uint64_t seed) : driver_(host_), state_(seed ? seed : 1) {
    host_.recordedPublisher->Recorded.Add([this](const PublisherEvent& e) {
      if (e.kind == PublisherEvent::Kind::LevelStarted) ++levelsStarted;
    });
    driver_.Start();
  }

  // A level as the monkey plays it, up to the result screen or a Restart.
  void PlayLevel() {
    const int started = levelsStarted;
    style_ = PickStyle();
    if (style_ == Style::Solve) {
      driver_.Frames(1);
      if (auto plan = FindWinningThrows(*host_.scene)) plan_ = *plan;
      next_ = 0;
    }
    const int budget = style_ == Style::RestartMidLevel ? 1 + Pick(12) : 20 + Pick(60);
    for (int i = 0; i < budget && !Ended(started); ++i) Act();
    if (Ended(started)) return;
    if (style_ == Style::RestartMidLevel) {
      if (driver_.CurrentScreen() != 2) driver_.Click("Settings");
      if (driver_.Click("Restart")) ++restartsMidLevel;
      return;
    }
    // From here the decision or the water ends the level: half the random levels throw their
    // remaining rings anywhere (mostly a lost decision, with boats that sink), the rest wait.
    if (driver_.CurrentScreen() == 2) driver_.Click("Resume");
    if (driver_.CurrentScreen() == 0) driver_.Click("Play");
    if (driver_.held()) driver_.Release();
    if (style_ == Style::Random && Pick(2) == 0) ThrowTheRest();
    const int water = host_.scene->gameManager->jsonProperties
                          ? host_.scene->gameManager->jsonProperties->DurationOfWaterSinking
                          : 0;
    UntilResultScreen(driver_, (water + 12) * 60);
  }

  bool Ended(int startedBefore) const {
    const int s = driver_.CurrentScreen();
    return s == 3 || s == 4 || levelsStarted != startedBefore;
  }

  // On a result screen: Next level or Restart, now and then after a detour through wrong buttons.
  void LeaveResultScreen() {
    const int s = driver_.CurrentScreen();
    if (s != 3 && s != 4) return;
    if (Pick(4) == 0) driver_.Click(kButtons[Pick(8)]);
    driver_.Frames(Pick(3));
    if (driver_.CurrentScreen() == 3 && driver_.Click("NextLevel")) ++nextLevels;
    if (driver_.CurrentScreen() == 4) driver_.Click("Restart");
  }

  GameHost host_;
  GameDriver driver_;
  int levelsStarted = 0;
  int restartsMidLevel = 0;
  int nextLevels = 0;
  int settingsOpened = 0;
  int toggles = 0;
  int resumes = 0;

 private:
  uint64_t Next() {
    // xorshift64*: the same sequence everywhere, unlike the standard distributions.
    state_ ^= state_ >> 12;
    state_ ^= state_ << 25;
    state_ ^= state_ >> 27;
    return state_ * 2685821657736338717ull;
  }
  int Pick(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint64_t>(n)); }
  Vec2 AnyPoint() { return {static_cast<float>(Pick(1081)), static_cast<float>(Pick(1921))}; }

  Style PickStyle() {
    const int r = Pick(100);
    if (r < 45) return Style::Solve;
    if (r < 75) return Style::Random;
    if (r < 85) return Style::RestartMidLevel;
    return Style::LetTheWaterRunOut;
  }

  void ThrowTheRest() {
    const SimitController& rc = *host_.scene->simitController;
    const HexagonController& hc = *host_.scene->hexagonController;
    if (hc.createdHexagons.empty()) return;
    for (int attempt = 0; attempt < 40 && !rc.thrownSimits.empty(); ++attempt) {
      const auto& waiting = rc.thrownSimits;
      const SimitScript* ring = waiting[static_cast<size_t>(Pick(static_cast<int>(waiting.size())))];
      const int index = static_cast<int>(std::find(rc.createdSimits.begin(), rc.createdSimits.end(), ring) -
                                         rc.createdSimits.begin());
      const auto tiles = static_cast<int>(hc.createdHexagons.size());
      const HexagonScript* tile = hc.createdHexagons[static_cast<size_t>(Pick(tiles))];
      const int at = static_cast<int>(std::find(hc.Hexagons.begin(), hc.Hexagons.end(), tile) - hc.Hexagons.begin());
      driver_.Throw(index, at);
    }
  }

  int RingCount() const { return static_cast<int>(host_.scene->simitController->createdSimits.size()); }

  void Act() {
    const bool water = style_ == Style::LetTheWaterRunOut;
    if (style_ == Style::Solve && next_ < plan_.size() && Pick(10) < 7) {
      if (driver_.held()) driver_.Release();
      driver_.Throw(plan_[next_].ring, plan_[next_].tile);
      ++next_;
      return;
    }
    switch (Pick(water ? 6 : 12)) {
      case 0:
        driver_.Tap(Pick(70));
        break;
      case 1:
        host_.world->input().PointerMove(AnyPoint());
        driver_.Frames(1);
        break;
      case 2:
        driver_.Frames(Pick(40));
        break;
      case 3: {
        if (driver_.CurrentScreen() != 2 && driver_.Click("Settings")) ++settingsOpened;
        for (int k = Pick(4); k > 0; --k)
          if (driver_.Click(kButtons[5 + Pick(3)])) ++toggles;
        driver_.Frames(Pick(5));
        if (Pick(5) > 0 && driver_.Click("Resume")) ++resumes;
        break;
      }
      case 4:
        if (driver_.Click(kButtons[Pick(8)]) && driver_.CurrentScreen() == 2) ++settingsOpened;
        break;
      case 5:
        // A press and release on nothing in particular (water levels: on the top half, off the rings).
        host_.world->input().PointerDown(
            water ? Vec2(static_cast<float>(Pick(1081)), static_cast<float>(1200 + Pick(700))) : AnyPoint());
        driver_.Frames(Pick(3));
        host_.world->input().PointerUp(AnyPoint());
        driver_.Frames(1);
        break;
      case 6:
        if (!driver_.held()) driver_.Press(Pick(RingCount() + 1));
        break;
      case 7:
        if (driver_.held()) driver_.Drag(Pick(70));
        break;
      case 8:
        if (driver_.held()) driver_.Release();
        else host_.world->input().PointerUp(AnyPoint());
        driver_.Frames(1);
        break;
      case 9:
        if (driver_.held()) driver_.Release();
        driver_.Throw(Pick(RingCount()), Pick(70));
        break;
      case 10:
        host_.world->input().PointerDown(AnyPoint());
        driver_.Frames(1);
        break;
      case 11:
        if (!driver_.held() && driver_.Press(Pick(RingCount()))) {
          driver_.Drag(Pick(70));
          driver_.Frames(Pick(10));
          driver_.Release();
        }
        break;
    }
  }

  uint64_t state_;
  Style style_ = Style::Random;
  std::vector<RingThrow> plan_;
  size_t next_ = 0;
};

// One run of `levels` levels from `seed`. A failure names the seed and the level, so that the run can
// be replayed with HH_MONKEY_SEED and HH_MONKEY_LEVELS.
void RunMonkey(uint64_t seed, int levels) {
  SCOPED_TRACE("seed " + std::to_string(seed) + " (HH_MONKEY_SEED)");
  Monkey monkey(seed);
  GameHost& host = monkey.host_;
  const SimitController& rings = *host.scene->simitController;

  Subscribers reference;
  size_t mostRings = rings.createdSimits.size();
  int wins = 0, fails = 0, sunk = 0, boatsSunk = 0;
  int played = 0;
  while (played < levels) {
    const int started = monkey.levelsStarted;
    SCOPED_TRACE("level " + std::to_string(played + 1) + ", file " +
                 std::to_string(host.scene->gameManager->levelDataCount));
    monkey.PlayLevel();
    ++played;
    const int screen = monkey.driver_.CurrentScreen();
    if (screen == 3 || screen == 4) {
      (screen == 3 ? wins : fails) += 1;
      if (host.scene->gameManager->islandSankThisLevel) ++sunk;
      if (host.scene->gameManager->lastSinkingBoat) ++boatsSunk;
      ASSERT_EQ(CharacterFaults(host), std::vector<std::string>{}) << "on the result screen";
      ASSERT_EQ(RingFaults(host), std::vector<std::string>{}) << "on the result screen";
      ASSERT_EQ(ResultScreenFaults(host), std::vector<std::string>{}) << "on the result screen";
      monkey.LeaveResultScreen();
    }
    ASSERT_NE(monkey.levelsStarted, started) << "the level never ended (screen " << screen << ")";

    // The next level has started (after Next level or Restart): its first frame, then the checks.
    monkey.driver_.Frames(1);
    mostRings = std::max(mostRings, rings.createdSimits.size());
    ASSERT_EQ(CharacterFaults(host), std::vector<std::string>{}) << "at the level start";
    ASSERT_EQ(RingFaults(host), std::vector<std::string>{}) << "at the level start";
    ASSERT_EQ(DifferencesFromReference(SubscriberCounts(host), reference), "") << "at the level start";
    // Rings are only made when a level needs more than the pool holds.
    ASSERT_EQ(host.world->FindAll<SimitScript>().size(), mostRings);
  }
  // The run went through everything it is meant to.
  EXPECT_GT(wins, 0);
  EXPECT_GT(fails, 0);
  EXPECT_GT(sunk, 0);
  EXPECT_GT(boatsSunk, 0);
  EXPECT_GT(monkey.restartsMidLevel, 0);
  EXPECT_GT(monkey.nextLevels, 0);
  EXPECT_GT(monkey.settingsOpened, 0);
  EXPECT_GT(monkey.toggles, 0);
  EXPECT_GT(monkey.resumes, 0);
  testing::Test::RecordProperty("wins", wins);
  testing::Test::RecordProperty("fails", fails);
  testing::Test::RecordProperty("sunk", sunk);
  testing::Test::RecordProperty("restarts_mid_level", monkey.restartsMidLevel);
  std::printf("monkey: seed %llu, %d levels, %d won, %d lost (island sunk %d, a boat sunk %d), %d restarted "
              "mid-level, %d characters\n",
              static_cast<unsigned long long>(seed), played, wins, fails, sunk, boatsSunk, monkey.restartsMidLevel,
              static_cast<int>(host.world->FindAll<CharacterScript>().size()));
}

}  // namespace

// The seeds CI runs, each its own test. 2 and 4 found a ring held through a Restart and shown again
// from the pool (after 269 and 754 levels); 20261222 was the only seed before.
class MonkeySeeds : public testing::TestWithParam<uint64_t> {};

TEST_P(MonkeySeeds, RandomInputOverManyLevelsKeepsEveryCharacterRingAndSubscriberInPlace) {
  RunMonkey(GetParam(), SizeFromEnvironment("HH_MONKEY_LEVELS", HH_MONKEY_LEVELS));
}

INSTANTIATE_TEST_SUITE_P(Monkey, MonkeySeeds, testing::Values(7, 2, 4, 1, 20261222),
                         [](const testing::TestParamInfo<uint64_t>& p) { return "Seed" + std::to_string(p.param); });

// A replay, or a fresh seed from scripts/monkey-long.sh: the seed comes from HH_MONKEY_SEED. Skipped
// without it, so CI runs only the fixed seeds above.
TEST(Monkey, SeedFromTheEnvironment) {
  const char* text = std::getenv("HH_MONKEY_SEED");
  if (!text || !*text) GTEST_SKIP() << "HH_MONKEY_SEED is not set";
  char* end = nullptr;
  const unsigned long long seed = std::strtoull(text, &end, 10);
  ASSERT_TRUE(*end == '\0') << "HH_MONKEY_SEED must be a decimal number, not \"" << text << "\"";
  RunMonkey(seed, SizeFromEnvironment("HH_MONKEY_LEVELS", HH_MONKEY_LEVELS));
}
