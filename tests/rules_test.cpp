// Rules a player sees, played through the whole game: when and in which colour the path highlights
// start and that a restart clears them, the tile lit under a dragged ring, the number on a tile that
// took an empty ring, where a held ring goes when the level ends, the groups keeping their turns
// when a boat sinks, and the water warning.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "rings/DragDrop.h"
#include "test_support/GameFixture.h"
#include "test_support/Near.h"
#include "test_support/FrameCap.h"

using namespace hh;
using namespace hh::test;

namespace {

// Green along row 4: base 29, sand 30, wood 31, boat 32 (capacity 8); stone 23 and black 37 beside
// the line. Red along row 6: base 43, sand 44, boat 45 (capacity 3). Rings of 3, 5, 0 and 0 wait
// on row 8.
LevelSpec GreenAndRed(int water = 60) {
  LevelSpec l;
  l.water = water;
  l.tiles = {{4, 1, GB, 0, 1}, {4, 2, S}, {4, 3, W}, {4, 4, GBo, 8}, {3, 2, T}, {5, 2, B},
             {6, 1, RB, 0, 1}, {6, 2, S}, {6, 3, RBo, 3}};
  l.rings = {{8, 1, 3}, {8, 3, 5}, {8, 5, 0}, {8, 6, 0}};
  return l;
}

class RulesTest : public GameFixture {
 protected:
  // Not a first run: level file 1 as shown level 1, on the start screen.
  void BootLevel(const LevelSpec& design) {
    WriteLevel(1, design);
    Boot({{"LevelDataCount", 1}, {"ShowingLevelDataCount", 1}});
    built = world().time();
  }
  void Play() {
    ASSERT_TRUE(driver->Click("Play"));
    driver->Frames(1);
  }
  // Runs until `t` seconds of game time after `from`.
  void Until(double from, double t) {
    FrameCap cap(from + t - world().time());
    while (world().time() < from + t - 1e-9 && cap.Next()) driver->Frames(1);
  }
  int Count(const std::string& clip) { return static_cast<int>(std::count(sfx.begin(), sfx.end(), clip)); }
  static bool Lit(const HexagonScript* h) { return h->HighlightRenderer->object->shownInTree(); }
  std::vector<int> LitTiles() {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(board().Hexagons.size()); ++i)
      if (Lit(Tile(i))) out.push_back(i);
    return out;
  }
  static void ExpectBackAtStart(const SimitScript* ring) {
    ExpectNear(ring->placement().offset, Vec3(ring->StartPos.x, SimitScript::kReturnHeight, ring->StartPos.z));
    EXPECT_TRUE(ring->object->shown());
    EXPECT_FALSE(ring->dragDrop->Dragging);
  }
  double built = 0;
};

}  // namespace

// ---- Path highlights ----

TEST_F(RulesTest, TheRedHighlightStartsOneAndAHalfSecondsAfterGreenInTheColourOfItsCharacters) {
  BootLevel(GreenAndRed());
  FlatPicture* green = gm().Highlights[0];
  FlatPicture* red = gm().Highlights[1];
  const Color greenPeople = characters().MainGreenCharacters.at(0)->CharacterRenderer->material->color;
  const Color redPeople = characters().MainRedCharacters.at(0)->CharacterRenderer->material->color;
  ASSERT_NE(greenPeople, redPeople);

  EXPECT_TRUE(green->object->shown());
  EXPECT_EQ(green->color, greenPeople);
  EXPECT_FALSE(red->object->shown());
  Until(built, 1.4);
  EXPECT_FALSE(red->object->shown());
  Until(built, 1.55);
  ASSERT_TRUE(red->object->shown());
  EXPECT_EQ(red->color, redPeople);
  const Vec3 base = Tile(43)->placement().position();
  ExpectNear(red->placement().position(), {base.x, 0.5f, base.z}, 0.05f);
  EXPECT_FALSE(gm().Highlights[2]->object->shown());  // two colours: two highlights
}

TEST_F(RulesTest, ARestartHidesAHighlightCaughtInTheMiddleOfItsSlide) {
  BootLevel(GreenAndRed());
  Play();
  FlatPicture* red = gm().Highlights[1];
  Until(built, 2.5);  // red slides from 1.5 s to 3.5 s
  ASSERT_TRUE(red->object->shown());
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Restart"));
  const double rebuilt = world().time();
  EXPECT_FALSE(red->object->shown());
  EXPECT_TRUE(gm().Highlights[0]->object->shown());  // green starts again at once
  Until(rebuilt, 1.4);
  EXPECT_FALSE(red->object->shown());
  Until(rebuilt, 1.55);
  EXPECT_TRUE(red->object->shown());
}

// ---- The tile under a dragged ring ----

TEST_F(RulesTest, OnlyTheTileUnderADraggedRingIsLitInTheLookOfWhetherTheRingFits) {
  BootLevel(GreenAndRed());
  Play();
  ASSERT_TRUE(driver->Press(1));  // a ring of 5
  struct Step {
    int tile;
    bool fits;
  } steps[] = {{30, true}, {31, false}, {23, true}, {37, false}, {30, true}};  // sand, wood, stone, black
  for (const Step& s : steps) {
    SCOPED_TRACE(s.tile);
    ASSERT_TRUE(driver->Drag(s.tile));
    EXPECT_EQ(LitTiles(), std::vector<int>{s.tile});
    EXPECT_EQ(Tile(s.tile)->HighlightRenderer->material,
              s.fits ? Tile(s.tile)->HighlightBlue : Tile(s.tile)->HighlightRed);
  }
  driver->Release();
  EXPECT_TRUE(LitTiles().empty());
}

// ---- The number on a ground tile ----

TEST_F(RulesTest, AnEmptyRingTakenByATileLeavesItsNumberHidden) {
  BootLevel(GreenAndRed());
  Play();
  ASSERT_TRUE(driver->Throw(3, 44));  // an empty ring on a free tile
  EXPECT_FALSE(rings().createdSimits[3]->object->shown());
  EXPECT_FALSE(Tile(44)->HexagonTextOfNumber->object->shown());

  ASSERT_TRUE(driver->Throw(0, 30));
  ASSERT_TRUE(Tile(30)->HexagonTextOfNumber->object->shown());
  EXPECT_EQ(Tile(30)->HexagonTextOfNumber->text, "3");
  ASSERT_TRUE(driver->Throw(2, 30));  // the empty ring sends the 3 back and takes its place
  ExpectBackAtStart(rings().createdSimits[0]);
  EXPECT_TRUE(Tile(30)->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_FALSE(Tile(30)->HexagonTextOfNumber->object->shown());
}

// ---- A ring held when the level ends ----

TEST_F(RulesTest, ARingHeldWhenTheIslandSinksGoesBackAtOnce) {
  BootLevel(GreenAndRed(8));
  Play();
  ASSERT_TRUE(driver->Throw(0, 30));
  ASSERT_TRUE(driver->Press(1));
  ASSERT_TRUE(driver->Drag(23));
  SimitScript* held = rings().createdSimits[1];
  ASSERT_TRUE(held->dragDrop->Dragging);
  for (int f = 0; f < 60 * 10 && Count("sfx_IslandSinking") == 0; ++f) driver->Frames(1);
  ASSERT_EQ(Count("sfx_IslandSinking"), 1);
  EXPECT_EQ(Screen(), 1);  // the fail screen is still 5 s away
  ExpectBackAtStart(held);
  driver->Release();
  EXPECT_TRUE(Tile(23)->ShellCharactersThatTheHexagonHas.empty());
}

TEST_F(RulesTest, AfterTheIslandSankNoRingCanBeTakenUpToTheFailScreen) {
  BootLevel(GreenAndRed(8));
  Play();
  ASSERT_TRUE(driver->Throw(0, 30));
  for (int f = 0; f < 60 * 10 && Count("sfx_IslandSinking") == 0; ++f) driver->Frames(1);
  ASSERT_EQ(Count("sfx_IslandSinking"), 1);
  const double sank = world().time();
  // Settings and Resume after the sinking leave the rings locked.
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Resume"));
  SimitScript* ring = rings().createdSimits[1];
  driver->Press(1);
  EXPECT_FALSE(driver->Drag(23)) << "a ring cannot follow the pointer over the falling island";
  EXPECT_FALSE(ring->dragDrop->Dragging);
  FrameCap cap(sank + 6 - world().time());
  while (Screen() != 4 && world().time() < sank + 6 && cap.Next()) driver->Frames(1);
  ASSERT_EQ(Screen(), 4);
  driver->Release();
  driver->Frames(10);
  EXPECT_TRUE(Tile(23)->ShellCharactersThatTheHexagonHas.empty()) << "the release landed nothing";
  EXPECT_FALSE(ring->dragDrop->Dragging);
}

// ---- Groups in turn ----

// Three colours on rows 2, 4 and 6 with sand rows between them. Green gets four passengers for a
// boat of two, so two of them find it full and report it sinking.
TEST_F(RulesTest, AnOverfilledBoatThatIsReportedSinkingTwiceStartsOnlyTheNextGroup) {
  LevelSpec l;
  for (int r : {1, 3, 5, 7})
    for (int c = 0; c < 6; ++c) l.tiles.push_back({r, c, S});
  l.tiles.insert(l.tiles.end(), {{2, 1, GB, 0, 1}, {2, 2, S}, {2, 3, S}, {2, 4, GBo, 2},
                                 {4, 1, RB, 0, 1}, {4, 2, S}, {4, 3, S}, {4, 4, RBo, 3},
                                 {6, 1, PB, 0, 1}, {6, 2, S}, {6, 3, S}, {6, 4, PBo, 3}});
  l.rings = {{8, 1, 4}, {8, 2, 3}, {8, 3, 3}};
  BootLevel(l);
  Play();
  ASSERT_TRUE(driver->Throw(0, 16));
  ASSERT_TRUE(driver->Throw(1, 30));
  ASSERT_TRUE(driver->Throw(2, 44));
  auto started = [&](HexagonTypeEnum base) {
    const auto& g = characters().startedGroups;
    return std::find(g.begin(), g.end(), base) != g.end();
  };
  HexagonScript* red = board().RedBoat;
  bool purpleStarted = false, redSettledFirst = false;
  for (int f = 0; f < 60 * 40 && !purpleStarted; ++f) {
    driver->Frames(1);
    if (started(HexagonTypeEnum::PurpleBase)) {
      purpleStarted = true;
      redSettledFirst = red->BoatMoveSequence != nullptr || red->IsTheBroken;
    }
  }
  EXPECT_TRUE(board().GreenBoat->IsTheBroken);
  ASSERT_TRUE(purpleStarted);
  EXPECT_TRUE(redSettledFirst) << "purple set off while red was still on its way";
  EXPECT_EQ(gm().lastMovedMainCharacter, 3);
}

// ---- The water ----

TEST_F(RulesTest, TheWaterWarningSoundsFiveSecondsBeforeTheIslandSinks) {
  BootLevel(GreenAndRed(20));
  ASSERT_TRUE(driver->Click("Play"));
  const double played = world().time();
  Until(played, 14.9);
  EXPECT_EQ(Count("sfx_IslandSinkingWarning"), 0);
  Until(played, 15.1);
  EXPECT_EQ(Count("sfx_IslandSinkingWarning"), 1);
  EXPECT_EQ(Count("sfx_IslandSinking"), 0);
  Until(played, 20.1);
  EXPECT_EQ(Count("sfx_IslandSinkingWarning"), 1);
  EXPECT_EQ(Count("sfx_IslandSinking"), 1);
}
