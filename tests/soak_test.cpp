// Many levels won in a row through Next level: every level file can be won with the board's own
// paths, and no pool, list or subscriber count grows from one play of a level to the next. Sizes
// depend on the level (its rings, tiles, characters), and a pool grows once when a level needs
// more than any before, so each level start is compared with the start of the same file after the
// first pass through all 25 files: from then on the game cycles through files 18 to 25.
//
// HH_SOAK_LEVELS=1000 sets the length of a long run (see docs/RELIABILITY.md).
#include <gtest/gtest.h>

#include <map>

#include "test_support/Autoplay.h"
#include "test_support/GameInvariants.h"

using namespace hh;
using namespace hh::test;

#ifndef HH_SOAK_LEVELS
#define HH_SOAK_LEVELS 120
#endif

namespace {

constexpr int kFirstPass = 25;
// Levels after the first pass whose sizes are the reference: the cycle of 8 files fits in them.
constexpr int kReferenceLevels = 10;

GameHostOptions PastTheTutorial() {
  GameHostOptions o;
  o.initialSettings = {{"LevelDataCount", 1}, {"ShowingLevelDataCount", 1}};
  return o;
}

}  // namespace

TEST(Soak, PoolsListsAndSubscribersKeepTheirSizeOverManyLevels) {
  const int levels = SizeFromEnvironment("HH_SOAK_LEVELS", HH_SOAK_LEVELS);
  ASSERT_GT(levels, kFirstPass + kReferenceLevels) << "too short to compare anything";
  GameHost host(PastTheTutorial());
  GameDriver driver(host);
  driver.Start();
  GameManager& gm = *host.scene->gameManager;

  std::map<int, Sizes> startOf, endOf;  // by level file, from the reference levels
  Subscribers subscribers;  // at the level starts so far
  int compared = 0;
  for (int level = 1; level <= levels; ++level) {
    const int file = gm.levelDataCount;
    SCOPED_TRACE("level " + std::to_string(level) + ", file " + std::to_string(file));
    // After the level's first frame, in which its new objects have started.
    driver.Frames(1);
    const Sizes atStart = Settled(PoolAndListSizes(host));
    // The first level is built at start-up, on the start screen; all others by Next level.
    if (level > 1) {
      ASSERT_EQ(DifferencesFromReference(SubscriberCounts(host), subscribers), "");
    }

    ASSERT_EQ(WinCurrentLevel(host, driver), 3) << "the level was not won";
    // The groups walk on behind the win screen; how far they got in its 5 s varies with the crowd's
    // agent order, so the end is taken once every boat has sailed.
    ASSERT_TRUE(UntilEveryBoatSailed(host, driver, 60 * 60)) << "a boat never sailed";
    const Sizes atEnd = Settled(PoolAndListSizes(host));
    EXPECT_EQ(CharacterFaults(host), std::vector<std::string>{});
    EXPECT_EQ(RingFaults(host), std::vector<std::string>{});

    if (level > kFirstPass && level <= kFirstPass + kReferenceLevels) {
      startOf.emplace(file, atStart);
      endOf.emplace(file, atEnd);
    } else if (level > kFirstPass + kReferenceLevels) {
      ASSERT_TRUE(startOf.count(file)) << "a level file outside the cycle of the reference levels";
      ASSERT_EQ(Differences(atStart, startOf[file]), "") << "at the level start";
      ASSERT_EQ(Differences(atEnd, endOf[file]), "") << "on the win screen";
      ++compared;
    }
    ASSERT_TRUE(driver.Click("NextLevel"));
  }
  EXPECT_GT(compared, 0);
  EXPECT_EQ(host.settings->GetInt("ShowingLevelDataCount"), levels + 1);
}
