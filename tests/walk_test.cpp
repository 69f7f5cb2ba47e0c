// Whole levels played headless with real walking: the decision, the groups in turn, boats sailing
// or sinking, and the award.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support/GameFixture.h"

using namespace hh;
using namespace hh::test;

namespace {

// Three colours on rows 2, 4 and 6, each base two tiles from its boat; sand rows between them.
LevelSpec ThreeColours(int mains = 2) {
  LevelSpec l;
  l.water = 60;
  for (int r : {1, 3, 5, 7})
    for (int c = 0; c < 6; ++c) l.tiles.push_back({r, c, S});
  l.tiles.insert(l.tiles.end(), {{2, 1, GB, 0, mains}, {2, 2, S}, {2, 3, S}, {2, 4, GBo, 5},
                                 {4, 1, RB, 0, mains}, {4, 2, W}, {4, 3, S}, {4, 4, RBo, 7},
                                 {6, 1, PB, 0, mains}, {6, 2, T}, {6, 3, S}, {6, 4, PBo, 9}});
  l.rings = {{8, 1, 2}, {8, 2, 3}, {8, 3, 4}, {8, 4, 3}, {8, 5, 9}};
  return l;
}

class WalkTest : public GameFixture {
 protected:
  struct Outcome {
    std::vector<std::string> sailOrder;
    std::vector<std::string> sunk;
    int awardAtResult = -1;  // the award formula over the group lists when the result screen came
    int coinsAtResult = -1;
  };
  void BootLevel(const LevelSpec& design) {
    WriteLevel(6, design);
    Boot({{"LevelDataCount", 6}, {"ShowingLevelDataCount", 6}});
    ASSERT_TRUE(driver->Click("Play"));
    driver->Frames(1);
  }
  // Runs until every boat has sailed or sunk, recording the order in which they set off.
  Outcome RunToTheEnd(double seconds = 40) {
    Outcome o;
    const auto boats = board().Boats();
    const char* names[3] = {"green", "red", "purple"};
    bool seen[3] = {false, false, false};
    for (int f = 0; f < static_cast<int>(seconds * 60); ++f) {
      driver->Frames(1);
      if (o.coinsAtResult < 0 && Screen() >= 3) {
        const auto& cc = characters();
        const int mains = static_cast<int>(cc.mainCharacters.size());
        o.awardAtResult = static_cast<int>(cc.greenCharacters.size() + cc.redCharacters.size() +
                                           cc.purpleCharacters.size()) - mains + 10 * mains;
        o.coinsAtResult = ui().NumberOfCoin;
      }
      for (int i = 0; i < 3; ++i) {
        if (!boats[i] || seen[i]) continue;
        if (boats[i]->BoatMoveSequence) {
          o.sailOrder.push_back(names[i]);
          seen[i] = true;
        } else if (boats[i]->IsTheBroken) {
          o.sunk.push_back(names[i]);
          seen[i] = true;
        }
      }
    }
    return o;
  }
};

}  // namespace

TEST_F(WalkTest, AWinningLayoutSailsEveryBoatInColourOrderAndPaysTheAward) {
  BootLevel(ThreeColours());
  ASSERT_TRUE(driver->Throw(0, 16));
  ASSERT_TRUE(driver->Throw(1, 17));
  ASSERT_TRUE(driver->Throw(2, 30));
  ASSERT_TRUE(driver->Throw(3, 31));
  ASSERT_TRUE(driver->Throw(4, 44));
  const Outcome o = RunToTheEnd();
  EXPECT_EQ(o.sailOrder, (std::vector<std::string>{"green", "red", "purple"}));
  EXPECT_TRUE(o.sunk.empty());
  EXPECT_EQ(Screen(), 3);
  // 1 coin per passenger picked up and 10 per main character standing, counted when the win screen
  // comes 5 s after the decision (purple may still be on its way then).
  EXPECT_EQ(o.coinsAtResult, o.awardAtResult);
  EXPECT_GE(o.awardAtResult, 5 + 7 + 60);
  EXPECT_EQ(characters().greenCharacters.size(), 2u + 5u);
  EXPECT_EQ(characters().redCharacters.size(), 2u + 7u);
  EXPECT_EQ(characters().purpleCharacters.size(), 2u + 9u);
  // The whole group rides its boat away.
  for (CharacterScript* c : characters().greenCharacters)
    EXPECT_EQ(c->placement().parent(), &board().GreenBoat->placement());
}

TEST_F(WalkTest, OneRingOffItsPathSinksThatColoursBoatAndFails) {
  BootLevel(ThreeColours());
  ASSERT_TRUE(driver->Throw(0, 16));
  ASSERT_TRUE(driver->Throw(1, 23));  // beside the green path
  ASSERT_TRUE(driver->Throw(2, 30));
  ASSERT_TRUE(driver->Throw(3, 31));
  ASSERT_TRUE(driver->Throw(4, 44));
  const Outcome o = RunToTheEnd();
  EXPECT_EQ(o.sunk, std::vector<std::string>{"green"});
  EXPECT_EQ(o.sailOrder, (std::vector<std::string>{"red", "purple"}));
  EXPECT_EQ(Screen(), 4);
}

TEST_F(WalkTest, MainCharactersWalkingSideBySideConvertEachTileOnce) {
  BootLevel(ThreeColours(6));
  ASSERT_TRUE(driver->Throw(0, 16));
  ASSERT_TRUE(driver->Throw(1, 17));
  ASSERT_TRUE(driver->Throw(2, 30));
  ASSERT_TRUE(driver->Throw(3, 31));
  ASSERT_TRUE(driver->Throw(4, 44));
  const Outcome o = RunToTheEnd();
  EXPECT_EQ(characters().greenCharacters.size(), 6u + 5u);
  EXPECT_EQ(characters().redCharacters.size(), 6u + 7u);
  EXPECT_EQ(characters().purpleCharacters.size(), 6u + 9u);
  EXPECT_EQ(o.sailOrder, (std::vector<std::string>{"green", "red", "purple"}));
  EXPECT_EQ(Screen(), 3);
  EXPECT_EQ(o.coinsAtResult, o.awardAtResult);
}

TEST_F(WalkTest, EightPassengersAllBoardABoatOfEight) {
  LevelSpec l;
  l.tiles = {{4, 1, GB, 0, 1}, {4, 2, S}, {4, 3, T}, {4, 4, GBo, 8}, {3, 2, S}, {5, 2, S}};
  l.rings = {{8, 1, 3}, {8, 3, 5}};
  BootLevel(l);
  ASSERT_TRUE(driver->Throw(0, 30));
  ASSERT_TRUE(driver->Throw(1, 31));
  const Outcome o = RunToTheEnd(30);
  EXPECT_EQ(o.sailOrder, std::vector<std::string>{"green"});
  EXPECT_EQ(board().GreenBoat->NumberOfCharactersBoatHexagonHas, 0);
  EXPECT_EQ(Screen(), 3);
}
