// The help that tells the rule: the rule lines of the play screen and when they stop, the reason on
// the fail screen, the level on the result screens, and the optional assist with its path sums.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "board/HexagonScript.h"
#include "platform/media/Camera.h"
#include "platform/outside/MemorySettingsStore.h"
#include "presentation/LabelSpace.h"
#include "presentation/PathAssist.h"
#include "presentation/RuleHints.h"
#include "presentation/UIFrameController.h"
#include "scene/GameScene.h"
#include "test_support/GameFixture.h"
#include "test_support/Autoplay.h"

namespace hh::test {
namespace {

constexpr const char* kFillBoats = "Fill each boat exactly: the rings between its base and it add up to its number";
constexpr const char* kEveryRing = "Every ring must be placed";

// Keeps the order of the hints, so the comparisons below check order as well as content.
std::vector<std::string> Texts(const std::vector<const RuleHint*>& hints) {
  std::vector<std::string> out;
  for (const RuleHint* h : hints) out.push_back(h->text);
  return out;
}

TEST(RuleHints, EachComesInAtItsLevelAndStaysUntilLearned) {
  struct Case {
    int level;
    std::vector<std::pair<std::string, int>> stored;
    std::vector<std::string> shown;
  } cases[] = {
      {1, {}, {kFillBoats}},
      {2, {{"RuleHintFillBoatsLearned", 1}}, {}},
      {3, {{"RuleHintFillBoatsLearned", 1}}, {kEveryRing}},
      {4, {{"RuleHintFillBoatsLearned", 1}, {"RuleHintEveryRingLearned", 1}}, {}},
      // Progress from before the hints existed: both show until a level is won.
      {9, {}, {kFillBoats, kEveryRing}},
      // A stored 0 is not learned.
      {3, {{"RuleHintFillBoatsLearned", 1}, {"RuleHintEveryRingLearned", 0}}, {kEveryRing}},
      {0, {}, {}},
  };
  for (const Case& c : cases) {
    MemorySettingsStore store(c.stored);
    EXPECT_EQ(Texts(RuleHintsFor(c.level, store)), c.shown) << "level " << c.level;
  }
}

// One store runs through the whole test: winning level 1 silences the first line, so level 3 shows
// just the second, and winning level 3 leaves nothing to show.
TEST(RuleHints, WinningLearnsOnlyWhatTheLevelShowed) {
  MemorySettingsStore store;
  LearnRuleHints(1, store);
  EXPECT_EQ(store.GetInt("RuleHintFillBoatsLearned", 0), 1);
  // HasKey tells an absent key from a stored 0, which GetInt with a default of 0 could not.
  EXPECT_FALSE(store.HasKey("RuleHintEveryRingLearned"));
  EXPECT_EQ(Texts(RuleHintsFor(3, store)), std::vector<std::string>{kEveryRing});
  LearnRuleHints(3, store);
  EXPECT_TRUE(RuleHintsFor(3, store).empty());
}

TEST(PathAssist, SumTextReadsSumOverCapacity) { EXPECT_EQ(PathAssist::SumText(6, 9), "6 / 9"); }

class RuleHelpTest : public GameFixture {
 protected:
  UIFrameController* Current() { return ui().currentUIFrameController; }
  // Reads the controller at index 1, the play screen, whatever screen is current, and drops lines
  // that are not shown.
  std::vector<std::string> ShownRuleLines() {
    std::vector<std::string> out;
    for (ScreenText* t : ui().UIFrameControllers[1]->RuleTexts)
      if (t->object->shownInTree()) out.push_back(t->text);
    return out;
  }
  // Sets both level counters to the same level on top of the caller's settings. The vector is
  // taken by value so it can be extended and then moved into Boot.
  void BootAt(int level, std::vector<std::pair<std::string, int>> more = {}) {
    more.push_back({"LevelDataCount", level});
    more.push_back({"ShowingLevelDataCount", level});
    Boot(std::move(more));
  }
  PathAssist& assist() { return *host->scene->pathAssist; }
  int ShownOutlines() {
    int n = 0;
    // The bool adds 0 or 1, so the sum is the number of visible outlines.
    for (FlatPicture* o : assist().Outlines) n += o->object->shownInTree();
    return n;
  }
  const TextLabel* GreenSum() { return assist().SumLabels[0]; }
  // Level 2: ring 0 (6) and ring 1 (3); its green path is tiles 30 (wood) and 31 (sand), the boat
  // on 32 takes 9.
  void PlayLevel2Wrong() {
    // A failed ASSERT leaves just this helper, not the calling test, which runs on with the throws
    // undone.
    ASSERT_TRUE(driver->Click("Play"));
    driver->Frames(10);
    // Ring 1 lands on the green path and gives 3; ring 0 goes to tile 22, off the path, so its 6
    // is missing and the boat ends at 3 of 9.
    ASSERT_TRUE(driver->Throw(1, 31));
    driver->Frames(5);
    ASSERT_TRUE(driver->Throw(0, 22));
  }
};

// Level 1 is played by the tutorial: its win is not the player's, so the first rule stays until the
// player wins level 2 by hand.
TEST_F(RuleHelpTest, TheFirstRuleStaysUntilALevelThePlayerWon) {
  Boot();
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(2);
  EXPECT_EQ(ShownRuleLines(), std::vector<std::string>{kFillBoats});
  Seconds(10);
  ASSERT_EQ(Screen(), 3);
  EXPECT_EQ(Current()->LevelText->text, "Level 1");
  EXPECT_FALSE(store().HasKey("RuleHintFillBoatsLearned")) << "the tutorial's win teaches the player nothing";
  ASSERT_TRUE(driver->Click("NextLevel"));
  driver->Frames(2);
  ASSERT_EQ(Screen(), 1);
  EXPECT_EQ(ShownRuleLines(), std::vector<std::string>{kFillBoats}) << "on the first level played by hand";
  // Level 2 won by the player: ring 0 (6) on sand 31 and ring 1 (3) on wood 30 fill the boat's 9.
  ASSERT_TRUE(driver->Throw(0, 31));
  driver->Frames(5);
  ASSERT_TRUE(driver->Throw(1, 30));
  Seconds(12);
  ASSERT_EQ(Screen(), 3);
  EXPECT_EQ(store().GetInt("RuleHintFillBoatsLearned", 0), 1);
  ASSERT_TRUE(driver->Click("NextLevel"));
  driver->Frames(2);
  EXPECT_EQ(ShownRuleLines(), std::vector<std::string>{kEveryRing}) << "level 3 brings only its own rule";
}

TEST_F(RuleHelpTest, TheDecoyRuleShowsOnLevelThreeAndSurvivesARestart) {
  // The first hint is seeded as learned, otherwise level 3 would show both lines.
  BootAt(3, {{"RuleHintFillBoatsLearned", 1}});
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(2);
  EXPECT_EQ(ShownRuleLines(), std::vector<std::string>{kEveryRing});
  // Not won: a restart shows it again.
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Restart"));
  driver->Frames(2);
  ASSERT_EQ(Screen(), 1);
  EXPECT_EQ(ShownRuleLines(), std::vector<std::string>{kEveryRing});
  EXPECT_FALSE(store().HasKey("RuleHintEveryRingLearned"));
}

TEST_F(RuleHelpTest, AWrongBoatNamesItsColourAndCount) {
  BootAt(2);
  PlayLevel2Wrong();
  Seconds(12);
  ASSERT_EQ(Screen(), 4);
  EXPECT_EQ(Current()->ReasonText->text, "The green boat got 3 of 9");
  EXPECT_EQ(Current()->LevelText->text, "Level 2");
  EXPECT_FALSE(store().HasKey("RuleHintFillBoatsLearned")) << "a failed level teaches nothing";
  // The next try starts without a reason.
  ASSERT_TRUE(driver->Click("Restart"));
  EXPECT_TRUE(ui().FailReason.empty());
}

TEST_F(RuleHelpTest, TheWaterWinsWhenTheRingsStayOff) {
  // Replaces level 1 before booting. The test then throws nothing, so the rings stay off the board
  // and the level fails with the general reason instead of a boat's count.
  WriteLevel(1, LevelSpec{5, {{4, 2, GB, 0, 2}, {4, 3, S}, {4, 4, GBo, 2}}, {{7, 3, 2}}});
  Boot({{"LevelDataCount", 1}, {"ShowingLevelDataCount", 1}});
  ASSERT_TRUE(driver->Click("Play"));
  Seconds(12);
  ASSERT_EQ(Screen(), 4);
  EXPECT_EQ(Current()->ReasonText->text, "The water won");
}

TEST_F(RuleHelpTest, AssistIsOffByDefaultAndShowsNothing) {
  BootAt(2);
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(30);
  ASSERT_TRUE(driver->Throw(1, 31));
  driver->Frames(5);
  EXPECT_FALSE(ui().assistEnabled);
  // The default must come from the missing key; merely playing may not write it.
  EXPECT_FALSE(store().HasKey(UIManager::kAssistKey));
  EXPECT_EQ(ShownOutlines(), 0);
  for (const TextLabel* l : assist().SumLabels) EXPECT_FALSE(l->object->shownInTree());
}

TEST_F(RuleHelpTest, AssistOutlinesThePathAndCountsItsRings) {
  BootAt(2);
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Assist"));
  EXPECT_TRUE(ui().assistEnabled);
  // The fallback of -1 keeps a missing key from passing as a stored value.
  EXPECT_EQ(store().GetInt(UIManager::kAssistKey, -1), 1);
  ASSERT_TRUE(driver->Click("Resume"));
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(30);
  EXPECT_EQ(ShownOutlines(), 2) << "the path's two tiles";
  ASSERT_TRUE(GreenSum()->object->shownInTree());
  EXPECT_EQ(GreenSum()->text, "0 / 9");
  ASSERT_TRUE(driver->Throw(1, 31));
  driver->Frames(5);
  EXPECT_EQ(GreenSum()->text, "3 / 9");
  // A ring off the path leaves the sum alone.
  ASSERT_TRUE(driver->Throw(0, 22));
  driver->Frames(2);
  EXPECT_EQ(GreenSum()->text, "3 / 9");
}

// A ring on the path shows its count on the tile, right under where the sum stood: the sum moves
// clear of it, in tall phone windows too.
TEST_F(RuleHelpTest, TheSumKeepsClearOfTheCountsOfTheRingsOnTheIsland) {
  BootAt(2, {{UIManager::kAssistKey, 1}});
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(10);
  ASSERT_TRUE(driver->Throw(0, 31));
  driver->Frames(2);
  ASSERT_EQ(GreenSum()->text, "6 / 9");
  Camera& camera = *world().mainCamera();
  const HexagonScript& tile = *board().Hexagons[31];
  ASSERT_TRUE(tile.HexagonTextOfNumber->object->shownInTree());
  for (float aspect : {9.0f / 16.0f, 9.0f / 19.5f, 3.0f / 4.0f}) {
    camera.viewAspect = aspect;
    driver->Frames(1);
    const LabelBox sum = SumBox(camera, GreenSum()->placement().position(), GreenSum()->text, GreenSum()->size);
    const LabelBox count = NumberBox(camera, *tile.HexagonTextOfNumber, tile.CounterImage);
    EXPECT_FALSE(sum.Overlaps(count)) << "the sum covers the count of tile 31 in a window " << aspect << " wide";
  }
}

// The sums are placed again only when something they depend on changes; at every moment of a level
// they stand where placing them afresh puts them, with the texts it gives: as the rings are laid,
// through the walk, the sailing and a new window shape. Level 25 has all three colours.
TEST_F(RuleHelpTest, TheSumsStandWherePlacingThemAfreshPutsThem) {
  BootAt(25, {{UIManager::kAssistKey, 1}});
  Camera& camera = *world().mainCamera();
  const auto sums = [&] {
    std::vector<std::string> out;
    for (const TextLabel* l : assist().SumLabels) {
      const Vec3 at = l->placement().position();
      out.push_back(l->text + (l->object->shown() ? " shown at " : " hidden at ") + std::to_string(at.x) + " " +
                    std::to_string(at.y) + " " + std::to_string(at.z));
    }
    return out;
  };
  const auto expectFresh = [&](const std::string& when) {
    const std::vector<std::string> kept = sums();
    assist().PlaceSums(camera);
    EXPECT_EQ(kept, sums()) << when;
  };
  EXPECT_EQ(WinCurrentLevelChecking(*host, *driver, camera, expectFresh), 3) << "the level was not won";
}

TEST_F(RuleHelpTest, StoredAssistIsReadAndTurningItOffHidesIt) {
  BootAt(2, {{UIManager::kAssistKey, 1}});
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(30);
  // Proves the outlines were visible first, so the zero below comes from the switch.
  EXPECT_GT(ShownOutlines(), 0);
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Assist"));
  ASSERT_TRUE(driver->Click("Resume"));
  driver->Frames(1);
  EXPECT_EQ(store().GetInt(UIManager::kAssistKey, -1), 0);
  EXPECT_EQ(ShownOutlines(), 0);
  EXPECT_FALSE(GreenSum()->object->shownInTree());
}

// The assist only draws: the same moves reach the same end at the same frame, on or off.
TEST_F(RuleHelpTest, AssistChangesNoOutcome) {
  // Boots afresh for each run and returns the frames from the last throw to the fail screen, with
  // the coins held then.
  auto play = [this](bool assistOn) {
    BootAt(2, {{UIManager::kAssistKey, assistOn ? 1 : 0}});
    PlayLevel2Wrong();
    int frames = 0;
    // The cap of 1800 frames ends the loop if the fail screen never comes.
    while (Screen() != 4 && frames < 60 * 30) {
      driver->Frames(1);
      ++frames;
    }
    return std::make_pair(frames, store().GetInt("CoinCount", 0));
  };
  const auto off = play(false);
  const auto on = play(true);
  EXPECT_EQ(off, on);
  // Two runs that both hit the cap would also compare equal, so this requires a real finish.
  EXPECT_LT(off.first, 60 * 30);
}

}  // namespace
}  // namespace hh::test
