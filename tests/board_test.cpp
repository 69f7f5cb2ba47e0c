// The board: tile kinds and looks, the acceptance rule, throws, taps, falls and boats.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "platform/world/World.h"
#include "platform/navigation/DetourNavSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/outside/MemorySettingsStore.h"
#include "scene/BoardScene.h"
#include "test_support/Near.h"
#include "test_support/FrameCap.h"

using namespace hh;

namespace {

// Each test gets a fresh board with its own settings and log. `services()` hands `world` raw
// pointers to `settings` and `log`, so both are declared above `world`: members are built in
// declaration order and destroyed in reverse, which keeps them alive for as long as the world is.
struct BoardTest : testing::Test {
  MemorySettingsStore settings;
  Log log;
  WorldServices services() {
    WorldServices s;
    s.settings = &settings;
    s.log = &log;
    return s;
  }
  World world{services()};
  SceneAssets assets;
  HexagonController* board = nullptr;
  std::vector<std::string> events;
  // Stand-ins for rings and characters: only their identity matters to the board.
  int ringA = 0, ringB = 0, someone = 0;
  // The pointers really lead to plain ints, so they may be compared and stored but never
  // dereferenced. A test that makes the board read a ring's contents needs a real one instead.
  SimitScript* A = reinterpret_cast<SimitScript*>(&ringA);
  SimitScript* B = reinterpret_cast<SimitScript*>(&ringB);

  // Order matters here: navigation is in place before the board is built, and pending objects are
  // woken before the handlers are added.
  void SetUp() override {
    world.SetNavigation(std::make_unique<Navigation>(std::make_unique<DetourNavSurface>(&log),
                                                     board::kCircumradius, board::kWalkableHeight));
    board = BuildBoard(world, assets);
    world.WakeUpPending();
    // Both handlers append to the same `events` list, so a test can check not only which ring was
    // accepted or sent back but also the order of the two.
    board->TheLifeSimitHasBeenThrownAction.Add([this](HexagonScript* h, int n) {
      events.push_back("accepted " + std::to_string(Index(h)) + " " + std::to_string(n));
    });
    board->TheLifeSimitwasNotThrownAction.Add([this](HexagonScript* h, SimitScript* s) {
      events.push_back("back " + std::to_string(Index(h)) + " " + Name(s));
    });
    world.RunFrame();  // tiles record their start positions
  }
  // Turns a tile pointer into its position in `Hexagons`, the number the tests use throughout. A
  // tile that is not on the board gives -1, which then shows up in the recorded event instead of
  // stopping the test.
  int Index(HexagonScript* h) const {
    for (size_t i = 0; i < board->Hexagons.size(); ++i)
      if (board->Hexagons[i] == h) return static_cast<int>(i);
    return -1;
  }
  std::string Name(SimitScript* s) const { return s == A ? "A" : s == B ? "B" : "?"; }
  HexagonScript* Tile(int i) { return board->Hexagons[static_cast<size_t>(i)]; }
  // Adds a placeholder character so that the tile counts as occupied. The same fake pointer is
  // used on each call, so it must not be dereferenced either.
  void HoldCharacters(HexagonScript* h) {
    h->ShellCharactersThatTheHexagonHas.push_back(reinterpret_cast<CharacterScript*>(&someone));
  }
};

bool Shown(ModelLook* r) { return r->object->shownInTree(); }

}  // namespace

// The index is 7 * row + column, so (2, 3) gives 14 + 3 = 17 and (4, 3) gives 31, the tile at the
// world origin. Row -1 is treated like row 0, so (-1, 4) gives 4. Row 10 would give 70, which is
// past the end and throws.
TEST_F(BoardTest, HexagonCreatorUsesTheGridIndexRule) {
  board->HexagonCreator(-1, 4, HexagonTypeEnum::Black, 0, 0);
  board->HexagonCreator(0, 5, HexagonTypeEnum::Black, 0, 0);
  board->HexagonCreator(2, 3, HexagonTypeEnum::Black, 0, 0);
  ASSERT_EQ(board->createdHexagons.size(), 3u);
  EXPECT_EQ(board->createdHexagons[0], Tile(4));
  EXPECT_EQ(board->createdHexagons[1], Tile(5));
  EXPECT_EQ(board->createdHexagons[2], Tile(17));
  ExpectNear(Tile(31)->placement().position(), {0, 0, 0});
  EXPECT_THROW(board->HexagonCreator(10, 0, HexagonTypeEnum::Sand, 0, 0), std::out_of_range);
}

// The cases share tile 31 and reset it in between, so a model left on by one kind would be counted
// in the next case as a second shown model.
TEST_F(BoardTest, EachKindGetsItsLookAndCapacity) {
  struct Case {
    HexagonTypeEnum kind;
    int capacity;
    const char* model;  // the one model shown
  } cases[] = {
      {HexagonTypeEnum::Sand, 8, "Plain"},      {HexagonTypeEnum::Wood, 4, "Wood"},
      {HexagonTypeEnum::Stone, 12, "Plain"},    {HexagonTypeEnum::Black, 0, "Black"},
      {HexagonTypeEnum::RedBase, 0, "Base"},    {HexagonTypeEnum::PurpleBoat, 0, "Boat"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(ToString(c.kind));
    HexagonScript* h = Tile(31);
    board->HexagonCreator(4, 3, c.kind, 5, 0);
    EXPECT_EQ(h->ThisHexagonMaximumShellCharacterCapacity, c.capacity);
    EXPECT_TRUE(h->Hexagon->shown());
    EXPECT_TRUE(h->HexagonCollider->enabled);
    EXPECT_FALSE(h->navigationObstacle->enabled());
    // The fourth argument is stored for ground kinds and bases too, not just for boats.
    EXPECT_EQ(h->NumberOfCharactersBoatHexagonHas, 5);
    int shown = 0;
    for (ModelLook* r : {h->HexagonRenderer, h->WoodHexagonRenderer, h->BlackModelRenderer, h->BaseHexagonRenderer,
                            h->BoatModelRenderer}) {
      if (Shown(r)) {
        ++shown;
        EXPECT_EQ(r->object->name, c.model);
      }
    }
    // The name check above runs only for shown models, so it would pass if none were shown. The
    // count closes that gap and also catches two at once.
    EXPECT_EQ(shown, 1);
    board->ResetHexagons();
    EXPECT_FALSE(h->Hexagon->shown());
    EXPECT_TRUE(h->navigationObstacle->enabled());
    EXPECT_EQ(h->CounterImage->sprite, h->DefaultCounterSprite);
  }
  // Sand and stone share the plain model with their own material; a red boat shows its badge and count.
  board->HexagonCreator(4, 3, HexagonTypeEnum::Stone, 0, 0);
  EXPECT_EQ(Tile(31)->HexagonRenderer->material, Tile(31)->StoneMat);
  board->HexagonCreator(4, 4, HexagonTypeEnum::RedBoat, 5, 0);
  EXPECT_EQ(Tile(32)->CounterImage->sprite, Tile(32)->RedCounterSprite);
  EXPECT_EQ(Tile(32)->HexagonTextOfNumber->text, "5");
  EXPECT_TRUE(Tile(32)->HexagonTextOfNumber->object->shown());
}

// Sand, wood and stone accept a ring up to and including their capacity: 4 fits on wood, 5 does
// not. Capacity alone does not decide it, though: black has capacity 0 and still refuses a ring of
// 0, while sand takes one.
TEST_F(BoardTest, AcceptanceRule) {
  struct Case {
    HexagonTypeEnum kind;
    int ring;
    bool accepted;
  } cases[] = {
      {HexagonTypeEnum::Sand, 8, true},       {HexagonTypeEnum::Sand, 9, false},
      {HexagonTypeEnum::Wood, 4, true},       {HexagonTypeEnum::Wood, 5, false},
      {HexagonTypeEnum::Stone, 12, true},     {HexagonTypeEnum::Stone, 13, false},
      {HexagonTypeEnum::Black, 0, false},     {HexagonTypeEnum::GreenBase, 1, false},
      {HexagonTypeEnum::PurpleBoat, 1, false}, {HexagonTypeEnum::Sand, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(ToString(c.kind)) + " " + std::to_string(c.ring));
    board->HexagonCreator(4, 3, c.kind, 3, 0);
    events.clear();
    board->TheLifeSimitHasBeenThrown(Tile(31), A, c.ring);
    const std::string expected = c.accepted ? "accepted 31 " + std::to_string(c.ring) : "back 31 A";
    EXPECT_EQ(events, std::vector<std::string>{expected});
    EXPECT_EQ(Tile(31)->ThrownSimit == A, c.accepted);
    board->ResetHexagons();
    // Cleared by hand so that the next case starts without an earlier ring, which would otherwise
    // be sent back first and add an event to the list.
    Tile(31)->ThrownSimit = nullptr;
  }
}

// Wood holds 4, so the throws of 3 and 4 are accepted and the throw of 5 is refused.
TEST_F(BoardTest, DisplacedAndRefusedRingsGoBackFirst) {
  board->HexagonCreator(4, 3, HexagonTypeEnum::Wood, 0, 0);
  board->TheLifeSimitHasBeenThrown(Tile(31), A, 3);
  HoldCharacters(Tile(31));
  events.clear();
  board->TheLifeSimitHasBeenThrown(Tile(31), B, 4);  // accepted: A goes back before B arrives
  EXPECT_EQ(events, (std::vector<std::string>{"back 31 A", "accepted 31 4"}));
  EXPECT_EQ(Tile(31)->ThrownSimit, B);
  events.clear();
  board->TheLifeSimitHasBeenThrown(Tile(31), A, 5);  // refused: both go back, the earlier first
  EXPECT_EQ(events, (std::vector<std::string>{"back 31 B", "back 31 A"}));
  // The refused throw reports B as sent back but does not clear the field, so `ThrownSimit` still
  // points at B afterwards.
  EXPECT_EQ(Tile(31)->ThrownSimit, B);
}

// The colour is picked when the highlight comes on: blue if the ring fits, red if not. It then
// stays until `HexagonHighlightDeactivate`, so a second call with a smaller ring changes nothing.
// Black is red even for 0, and a boat gets no highlight at all.
TEST_F(BoardTest, HoverHighlightKeepsItsColourUntilSwitchedOff) {
  board->HexagonCreator(4, 3, HexagonTypeEnum::Wood, 0, 0);
  board->HexagonCreator(4, 4, HexagonTypeEnum::Black, 0, 0);
  board->HexagonCreator(4, 5, HexagonTypeEnum::GreenBoat, 2, 0);
  HexagonScript* wood = Tile(31);
  board->HexagonHighlightActivator(wood, 5);
  EXPECT_EQ(wood->HighlightRenderer->material, wood->HighlightRed);
  board->HexagonHighlightActivator(wood, 2);  // still red: chosen when the ring arrived
  EXPECT_EQ(wood->HighlightRenderer->material, wood->HighlightRed);
  wood->HexagonHighlightDeactivate();
  EXPECT_FALSE(Shown(wood->HighlightRenderer));
  board->HexagonHighlightActivator(wood, 2);
  EXPECT_EQ(wood->HighlightRenderer->material, wood->HighlightBlue);
  board->HexagonHighlightActivator(Tile(32), 0);
  EXPECT_EQ(Tile(32)->HighlightRenderer->material, Tile(32)->HighlightRed);
  board->HexagonHighlightActivator(Tile(33), 1);
  EXPECT_FALSE(Shown(Tile(33)->HighlightRenderer));
  board->ResetHexagons();  // a lit tile does not carry its colour into the next level
  board->HexagonCreator(4, 3, HexagonTypeEnum::Stone, 0, 0);
  board->HexagonHighlightActivator(wood, 12);
  EXPECT_EQ(wood->HighlightRenderer->material, wood->HighlightBlue);
}

// The record of what has been introduced lives in the settings under the kind's name, with value
// 1, so it outlasts `ResetHexagons`. Sand is announced at 30 (4 * 7 + 2) and not again at 31 or in
// the next level; wood is announced at 24 (3 * 7 + 3). Black is not announced.
TEST_F(BoardTest, EachGroundKindIsIntroducedOncePerInstallation) {
  std::vector<int> introduced;
  board->HexagonToBeIntroducedAction.Add([&](HexagonScript* h) { introduced.push_back(Index(h)); });
  board->HexagonCreator(4, 2, HexagonTypeEnum::Sand, 0, 0);
  board->HexagonCreator(4, 3, HexagonTypeEnum::Sand, 0, 0);
  board->HexagonCreator(4, 4, HexagonTypeEnum::Black, 0, 0);
  EXPECT_EQ(introduced, std::vector<int>{30});
  EXPECT_EQ(settings.GetInt("Sand", -1), 1);
  EXPECT_FALSE(settings.HasKey("Wood"));
  board->ResetHexagons();
  board->HexagonCreator(3, 2, HexagonTypeEnum::Sand, 0, 0);
  board->HexagonCreator(3, 3, HexagonTypeEnum::Wood, 0, 0);
  EXPECT_EQ(introduced, (std::vector<int>{30, 24}));
}

// Building a tile subscribes the board to the tile's own actions, and a reset must remove those
// subscriptions. If it did not, three levels on the same tile would leave three handlers and one
// tap would be reported three times.
TEST_F(BoardTest, TapReachesTheHandlerOnceInTheThirdLevelThatReusesATile) {
  int taps = 0;
  board->HexagonReplacementAction.Add([&](HexagonScript*, SimitScript* s) {
    ++taps;
    EXPECT_EQ(s, A);
  });
  for (int level = 0; level < 3; ++level) {
    board->HexagonCreator(4, 3, HexagonTypeEnum::Sand, 0, 0);
    // The last level is left standing, because the taps below need a built tile with its handlers
    // attached.
    if (level < 2) board->ResetHexagons();
  }
  HexagonScript* h = Tile(31);
  h->PointerClicked(nullptr);  // nothing on it: nothing raised
  EXPECT_EQ(taps, 0);
  h->ThrownSimit = A;
  HoldCharacters(h);
  h->PointerClicked(nullptr);
  EXPECT_EQ(taps, 1);
  EXPECT_EQ(h->HexagonReplacementAction.Count(), 1u);
  EXPECT_EQ(h->TheHexagonIsBrokenAction.Count(), 1u);
  board->ResetHexagons();
  EXPECT_EQ(h->HexagonReplacementAction.Count(), 0u);
  EXPECT_EQ(h->TheHexagonIsBrokenAction.Count(), 0u);
}

// `HexagonFalling` sets the broken flag and raises the action at once; the movement follows as a
// 0.5 s shake and then a drop to y = -20. The flag is looked at again after the shake, which is
// why a reset in between stops the drop.
TEST_F(BoardTest, FallingShakesThenDropsAndAResetDuringTheShakeKeepsTheTile) {
  board->HexagonCreator(4, 3, HexagonTypeEnum::GreenBoat, 3, 0);
  HexagonScript* boat = Tile(31);
  int broken = 0;
  board->TheHexagonIsBrokenAction.Add([&] { ++broken; });
  boat->HexagonFalling();
  EXPECT_TRUE(boat->IsTheBroken);
  EXPECT_EQ(broken, 1);
  world.RunSeconds(0.5);
  ExpectNear(boat->placement().position(), {0, 0, 0}, 1e-4f);  // the shake ends where it started
  world.RunFrame();
  EXPECT_LT(boat->placement().position().y, -0.1f);  // then the drop begins
  world.RunSeconds(1.6);
  EXPECT_NEAR(boat->placement().position().y, -20, 1e-3);
  boat->BoatIsOnTheMove();  // a broken boat no longer sails
  EXPECT_EQ(boat->BoatMoveSequence, nullptr);

  board->ResetHexagons();
  // Ends any tween left from the first fall, so that only the second fall can move the tile in the
  // checks below.
  world.tweens().KillAll();
  ExpectNear(boat->placement().position(), {0, 0, 0});
  board->HexagonCreator(4, 3, HexagonTypeEnum::Sand, 0, 0);
  boat->HexagonFalling();
  world.RunSeconds(0.25);
  boat->ResetHexagon();  // the flag is cleared mid-shake: no drop follows
  // Together with the 0.25 s already run this is 2.75 s, longer than the 2.1 s or so a full shake
  // and drop needed above, so a drop that was still going to happen would show.
  world.RunSeconds(2.5);
  EXPECT_NEAR(boat->placement().position().y, 0, 0.2);
  EXPECT_GT(boat->placement().position().y, -1);
}

// The trip takes about 10 s, from (2, 0, 0) to (0, -0.25, 15). The check after 5 s expects the
// midpoint, (1, -0.125, 7.5), with some tolerance for the extra frame.
TEST_F(BoardTest, ABoatSailsToAFixedPointAheadOfIt) {
  board->HexagonCreator(4, 5, HexagonTypeEnum::GreenBoat, 3, 0);
  HexagonScript* boat = Tile(33);
  int moved = 0;
  board->TheBoatHasMoved.Add([&] { ++moved; });
  board->BoatEscape(boat);  // facing +z from (2, 0, 0)
  EXPECT_EQ(moved, 1);
  world.RunSeconds(5.0);
  world.RunFrame();
  ExpectNear(boat->placement().position(), {1, -0.125f, 7.5f}, 0.05f);
  world.RunSeconds(5.1);
  ExpectNear(boat->placement().position(), {0, -0.25f, 15}, 1e-3f);

  HexagonScript* sunk = Tile(32);
  board->HexagonCreator(4, 4, HexagonTypeEnum::RedBoat, 3, 0);
  sunk->HexagonFalling();
  const Vec3 before = sunk->placement().position();
  // `TheBoatHasMoved` counts requests to leave, not departures: the total rises to 2 although no
  // move sequence is created.
  board->BoatEscape(sunk);  // raised, but a broken boat stays
  EXPECT_EQ(moved, 2);
  EXPECT_EQ(sunk->BoatMoveSequence, nullptr);
  EXPECT_NEAR(sunk->placement().position().x, before.x, 0.2);
}

// The first layout has 7 + 7 + 3 = 17 land tiles and 3 boats. Despite its name, `SinkingOfBoats`
// breaks the 17 and spares the boats.
TEST_F(BoardTest, IslandSinkingFellsEveryTileButTheBoatsAndAResetCancelsPendingFalls) {
  for (int c = 0; c < 7; ++c) board->HexagonCreator(3, c, HexagonTypeEnum::Sand, 0, 0);
  for (int c = 0; c < 7; ++c) board->HexagonCreator(4, c, HexagonTypeEnum::Stone, 0, 0);
  for (int c = 0; c < 3; ++c) board->HexagonCreator(5, c, HexagonTypeEnum::Black, 0, 0);
  board->HexagonCreator(5, 3, HexagonTypeEnum::GreenBoat, 1, 0);
  board->HexagonCreator(5, 4, HexagonTypeEnum::RedBoat, 1, 0);
  board->HexagonCreator(5, 5, HexagonTypeEnum::PurpleBoat, 1, 0);
  ASSERT_EQ(board->createdHexagons.size(), 20u);
  int broken = 0;
  board->TheHexagonIsBrokenAction.Add([&] { ++broken; });
  board->SinkingOfBoats();
  world.RunSeconds(1.2);
  EXPECT_EQ(broken, 17);
  EXPECT_FALSE(board->GreenBoat->IsTheBroken);

  board->ResetHexagons();
  board->HexagonCreator(4, 3, HexagonTypeEnum::Sand, 0, 0);
  board->HexagonCreator(4, 4, HexagonTypeEnum::Sand, 0, 0);
  board->SinkingOfBoats();
  board->ResetHexagons();  // within the 1.1 s
  board->HexagonCreator(4, 3, HexagonTypeEnum::Sand, 0, 0);
  // Well past the 1.1 s window, so a fall still pending from before the reset would have reached
  // the rebuilt tile 31 by now.
  world.RunSeconds(2);
  EXPECT_FALSE(Tile(31)->IsTheBroken);
}

// A path leaves out its own base but includes the boat. Red runs from 16 to 46 through 23, 31 and
// 38, and green from 28 to 33, so only tile 31 is shared. Tile 24 touches neither line and must
// stay at 0.
TEST_F(BoardTest, PathAnalysisCountsTheTilesOnTheLineOnly) {
  // Green: base 28, boat 33 along row 4; red crosses 31 from row 2 to row 6 on a diagonal axis.
  for (int c = 1; c < 5; ++c) board->HexagonCreator(4, c, HexagonTypeEnum::Wood, 0, 0);
  board->HexagonCreator(4, 0, HexagonTypeEnum::GreenBase, 0, 1);
  board->HexagonCreator(3, 3, HexagonTypeEnum::Sand, 0, 0);  // beside the line
  board->HexagonCreator(2, 2, HexagonTypeEnum::RedBase, 0, 1);
  board->HexagonCreator(6, 4, HexagonTypeEnum::RedBoat, 0, 0);
  board->HexagonCreator(5, 3, HexagonTypeEnum::Sand, 0, 0);
  board->HexagonCreator(3, 2, HexagonTypeEnum::Sand, 0, 0);
  world.RunFrame();
  EXPECT_TRUE(board->GreenBase->TheHexagonsAboveThePathsOfTheMainCharacters.empty());  // its boat is not set up yet
  board->HexagonCreator(4, 5, HexagonTypeEnum::GreenBoat, 0, 0);
  int analysed = 0;
  // Added after the first frame, so the count covers only the frame that follows the creation of
  // the green boat.
  board->BoatHexagonsCreated.Add([&] { ++analysed; });
  world.RunFrame();
  EXPECT_EQ(analysed, 1);
  std::vector<int> green;
  for (HexagonScript* h : board->GreenBase->TheHexagonsAboveThePathsOfTheMainCharacters) green.push_back(Index(h));
  EXPECT_EQ(green, (std::vector<int>{29, 30, 31, 32, 33}));  // the boat box is met too
  std::vector<int> red;
  for (HexagonScript* h : board->RedBase->TheHexagonsAboveThePathsOfTheMainCharacters) red.push_back(Index(h));
  EXPECT_EQ(red, (std::vector<int>{23, 31, 38, 46}));
  EXPECT_EQ(Tile(31)->HowManyCharacterGroupsWillPassThrough, 2);
  // The comparison is order-sensitive: red is expected ahead of green, although the green base was
  // created first.
  EXPECT_EQ(Tile(31)->CharacterGroupToPass,
            (std::vector<HexagonTypeEnum>{HexagonTypeEnum::RedBase, HexagonTypeEnum::GreenBase}));
  EXPECT_EQ(Tile(24)->HowManyCharacterGroupsWillPassThrough, 0);
  board->ResetHexagons();
  EXPECT_EQ(Tile(31)->HowManyCharacterGroupsWillPassThrough, 0);
  EXPECT_TRUE(Tile(31)->CharacterGroupToPass.empty());
  EXPECT_TRUE(Tile(28)->addedHits.empty());
}

// Tile 30 exists in `Hexagons` from the start even though this level never creates it. It lies
// right on the line from 28 to 32, so the analysis has to skip tiles that are not in use.
TEST_F(BoardTest, AnEmptyGridPositionIsNeverOnAPath) {
  board->HexagonCreator(4, 0, HexagonTypeEnum::GreenBase, 0, 1);
  board->HexagonCreator(4, 1, HexagonTypeEnum::Sand, 0, 0);
  board->HexagonCreator(4, 3, HexagonTypeEnum::Sand, 0, 0);  // 30, between them, stays empty
  board->HexagonCreator(4, 4, HexagonTypeEnum::GreenBoat, 2, 0);
  world.RunFrame();
  std::vector<int> path;
  for (HexagonScript* h : board->GreenBase->TheHexagonsAboveThePathsOfTheMainCharacters) path.push_back(Index(h));
  EXPECT_EQ(path, (std::vector<int>{29, 31, 32}));
  EXPECT_EQ(Tile(30)->HowManyCharacterGroupsWillPassThrough, 0);
}

// The ring of 5 is too large for wood (4) but fits stone (12). The same ring therefore has to
// change from red to blue, and a colour carried over the reset would be noticed.
TEST_F(BoardTest, AHighlightLeftOnAtAResetIsOffAndForgetsItsColourInTheNextLevel) {
  board->HexagonCreator(4, 3, HexagonTypeEnum::Wood, 0, 0);
  HexagonScript* h = Tile(31);
  board->HexagonHighlightActivator(h, 5);  // too large: red, and the ring is still over it
  ASSERT_EQ(h->HighlightRenderer->material, h->HighlightRed);
  board->ResetHexagons();
  board->HexagonCreator(4, 3, HexagonTypeEnum::Stone, 0, 0);
  EXPECT_FALSE(Shown(h->HighlightRenderer));
  board->HexagonHighlightActivator(h, 5);
  EXPECT_EQ(h->HighlightRenderer->material, h->HighlightBlue);
}

TEST_F(BoardTest, ABoatsNumberFacesTheCameraOnceTheBoatHasTurnedAndAResetTurnsItBack) {
  board->HexagonCreator(4, 4, HexagonTypeEnum::RedBoat, 5, 0);
  HexagonScript* boat = Tile(32);
  Placement& label = boat->HexagonTextOfNumber->placement();
  // The game flow turns the boat towards its base right after building it.
  boat->placement().SetAngles({0, 270, 0});
  world.RunSeconds(0.05);
  ExpectNear(label.offsetAngles(), {30, 30, 0}, 1e-3f);  // untouched for the first 0.1 s
  // Brings the total to 0.15 s, past the 0.1 s delay. The delay lets the label be corrected after
  // the boat has been turned, so the correction takes the 270 degree turn into account.
  world.RunSeconds(0.1);
  EXPECT_NEAR(label.angles().x, 30, 1e-3);
  // A yaw slightly below zero reads as a value such as 359.7, so a plain comparison with 0 would
  // fail; both ends of the range are accepted.
  const float yaw = label.angles().y;  // within a degree of 0, read in [0, 360)
  EXPECT_TRUE(yaw < 1.0f || yaw > 359.0f) << yaw;
  EXPECT_NEAR(label.angles().z, 0, 1e-3);

  board->ResetHexagons();
  board->HexagonCreator(4, 4, HexagonTypeEnum::Sand, 0, 0);  // the next level's number sits as the scene left it
  ExpectNear(label.offsetAngles(), {30, 30, 0}, 1e-3f);
}

// Samples the board after each frame and notes when each tile is first seen broken. `seen` runs
// parallel to `createdHexagons`, so no tile may be created or reset during the loop. The boat is
// the eighteenth tile and must not appear among the 17 times.
TEST_F(BoardTest, IslandTilesFallOneByOneWithinOnePointOneSeconds) {
  for (int c = 0; c < 7; ++c) board->HexagonCreator(3, c, HexagonTypeEnum::Sand, 0, 0);
  for (int c = 0; c < 7; ++c) board->HexagonCreator(4, c, HexagonTypeEnum::Stone, 0, 0);
  for (int c = 0; c < 3; ++c) board->HexagonCreator(5, c, HexagonTypeEnum::Black, 0, 0);
  board->HexagonCreator(5, 3, HexagonTypeEnum::GreenBoat, 1, 0);
  const double start = world.time();
  board->SinkingOfBoats();
  std::vector<double> brokeAfter;
  std::vector<bool> seen(board->createdHexagons.size(), false);
  FrameCap cap(1.5);
  while (world.time() < start + 1.5 && cap.Next()) {
    world.RunFrame();
    for (size_t i = 0; i < seen.size(); ++i)
      if (!seen[i] && board->createdHexagons[i]->IsTheBroken) {
        seen[i] = true;
        brokeAfter.push_back(world.time() - start);
      }
  }
  // Must stop the test on failure: with an empty list, `minmax_element` returns end iterators, and
  // they are dereferenced below.
  ASSERT_EQ(brokeAfter.size(), 17u);
  const auto [first, last] = std::minmax_element(brokeAfter.begin(), brokeAfter.end());
  // A break is noticed only once its frame has finished, so one frame of lateness is allowed on
  // top of the 1.1 s, plus a little for rounding.
  EXPECT_LE(*last, 1.1 + World::kHeadlessFrameTime + 1e-6);
  EXPECT_GT(*last - *first, 0.5) << "the tiles fell together";
}
