// The level checker: every rule it enforces fails on a level made to break it, with a message that
// says what is wrong; the solver counts winning layouts exactly; a played layout that cannot win is
// reported; and the shipped levels pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iterator>
#include <fstream>
#include <string>
#include <vector>

#include "test_support/GameFixture.h"
#include "test_support/Near.h"
#include "test_support/TempDir.h"
#include "platform/core/SceneObject.h"
#include "platform/media/Camera.h"
#include "scene/GameHost.h"
#include "scene/GameScene.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/Generator.h"
#include "tools/checker/LevelChecker.h"
#include "tools/checker/LevelGame.h"
#include "tools/checker/LevelText.h"
#include "tools/checker/Rating.h"
#include "tools/checker/Solver.h"
#include "tools/checker/WinningThrows.h"

using namespace hh;
using namespace hh::levels;
using hh::test::LevelSpec;

namespace {

enum Kind { S = 0, W = 1, T = 2, B = 3, GB = 4, RB = 5, PB = 6, GBo = 7, RBo = 8, PBo = 9, None = 10 };

// A small sound level: green along row 4 over a wood and a sand tile, red along row 2 over a stone
// and a sand tile, a few tiles off the paths for the decoy, rings near the camera.
LevelSpec SoundLevel() {
  LevelSpec l;
  l.water = 60;
  l.tiles = {{2, 1, RB, 0, 2}, {2, 2, T}, {2, 3, S}, {2, 4, RBo, 13},
             {3, 1, S},        {3, 2, S}, {3, 3, W}, {3, 4, S},
             {4, 1, GB, 0, 2}, {4, 2, W}, {4, 3, S}, {4, 4, GBo, 9},
             {5, 1, S},        {5, 2, W}, {5, 3, S}};
  l.rings = {{8, 1, 3}, {8, 2, 6}, {8, 3, 9}, {8, 4, 4}, {7, 2, 5}};
  return l;
}

LevelSource Source(const std::string& name, const LevelSpec& design) {
  return SourceFromText(name, NumberFromFileName(name), design.Json());
}

bool HasProblem(const LevelReport& r, const std::string& check, const std::string& text) {
  for (const Problem& p : r.problems)
    if (p.check == check && p.message.find(text) != std::string::npos) return true;
  return false;
}

std::string Problems(const LevelReport& r) {
  std::string s;
  for (const Problem& p : r.problems) s += "\n  " + p.check + ": " + p.message;
  return s.empty() ? " (none)" : s;
}

}  // namespace

TEST(LevelChecker, ASoundLevelPassesWithOneLayout) {
  const LevelReport r = CheckLevel(Source("LevelData_8.json", SoundLevel()));
  EXPECT_TRUE(r.ok()) << Problems(r);
  ASSERT_TRUE(r.built);
  EXPECT_EQ(r.solution.layouts, 1);
  ASSERT_EQ(r.colours.size(), 2u);
  // The paths are the game's own: the tiles between base and boat on each row.
  std::vector<int> green = r.colours[0].path, red = r.colours[1].path;
  std::sort(green.begin(), green.end());
  std::sort(red.begin(), red.end());
  EXPECT_EQ(green, (std::vector<int>{30, 31, 32}));
  EXPECT_EQ(red, (std::vector<int>{16, 17, 18}));
  // Green 9 = wood 3 + sand 6, red 13 = stone 9 + sand 4; the 5 is the decoy.
  ASSERT_EQ(r.solution.layout.size(), 5u);
  EXPECT_EQ(r.solution.layout[0], 30);
  EXPECT_EQ(r.solution.layout[1], 31);
  EXPECT_EQ(r.solution.layout[2], 16);
  EXPECT_EQ(r.solution.layout[3], 17);
  EXPECT_EQ(r.DecoyRings(), 1);
}

struct BadLevel {
  const char* what;
  const char* file;
  std::function<void(LevelSpec&)> edit;
  const char* check;
  const char* message;
};

class LevelCheckerRules : public testing::TestWithParam<BadLevel> {};

TEST_P(LevelCheckerRules, FailsWithAClearMessage) {
  const BadLevel& c = GetParam();
  LevelSpec design = SoundLevel();
  c.edit(design);
  const LevelReport r = CheckLevel(Source(c.file, design));
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(HasProblem(r, c.check, c.message)) << "expected " << c.check << ": ..." << c.message << "...; got"
                                                 << Problems(r);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelCheckerRules,
    testing::Values(
        BadLevel{"KindCode", "LevelData_8.json", [](LevelSpec& l) { l.tiles[1][2] = 11; }, "format",
                 "kind code 11 is outside 0 to 10"},
        BadLevel{"BaseWithoutBoat", "LevelData_8.json", [](LevelSpec& l) { l.tiles[3][2] = S; }, "format",
                 "the red base has no red boat"},
        BadLevel{"RingTooLarge", "LevelData_8.json", [](LevelSpec& l) { l.rings[0][2] = 13; }, "format",
                 "ring count 13 is outside 0 to 12"},
        BadLevel{"GridIndexOutside", "LevelData_8.json", [](LevelSpec& l) { l.tiles[1] = {10, 2, T}; }, "format",
                 "outside the board of 70 tiles"},
        BadLevel{"NoGreen", "LevelData_8.json",
                 [](LevelSpec& l) {
                   l.tiles[8][2] = S;
                   l.tiles[11][2] = S;
                 },
                 "board", "no green base and boat"},
        // The game's own reader refuses these two now, so the checker reports them as it found them.
        BadLevel{"TwoGreenBases", "LevelData_8.json", [](LevelSpec& l) { l.tiles[4] = {3, 1, GB, 0, 2}; }, "format",
                 "a second green base"},
        BadLevel{"BoatCapacityZero", "LevelData_8.json", [](LevelSpec& l) { l.tiles[11][3] = 0; }, "board",
                 "capacity 0; a boat carries at least 1"},
        BadLevel{"NoMainCharacters", "LevelData_8.json", [](LevelSpec& l) { l.tiles[8][4] = 0; }, "board",
                 "has 0 main characters; a base holds 1 to 12"},
        BadLevel{"SameTileTwice", "LevelData_8.json", [](LevelSpec& l) { l.tiles.push_back({5, 3, W}); }, "format",
                 "grid index 38 (row 5, column 3) is set up already"},
        BadLevel{"EmptyKindRecord", "LevelData_8.json", [](LevelSpec& l) { l.tiles.push_back({5, 4, None}); },
                 "board", "kind 10 (none)"},
        BadLevel{"RowBeyondTheLevel", "LevelData_8.json", [](LevelSpec& l) { l.tiles.push_back({9, 3, S}); },
                 "board", "outside the level's rows 0 to 8"},
        BadLevel{"ColumnWrapsToTheNextRow", "LevelData_8.json", [](LevelSpec& l) { l.tiles.push_back({5, 8, S}); },
                 "board", "columns 0 to 6"},
        BadLevel{"TileOffTheScreen", "LevelData_8.json", [](LevelSpec& l) { l.tiles.push_back({3, 6, S}); },
                 "framing", "tile 27 (row 3, column 6, sand) leaves the view below the top bar"},
        BadLevel{"WaterBelowFive", "LevelData_8.json", [](LevelSpec& l) { l.water = 3; }, "water",
                 "DurationOfWaterSinking is 3 s; the island needs at least 5 s"},
        BadLevel{"WaterTooShortForTheRings", "LevelData_8.json", [](LevelSpec& l) { l.water = 20; }, "water",
                 "20 s for 5 rings; allow at least 25 s"},
        BadLevel{"NoRing", "LevelData_8.json", [](LevelSpec& l) { l.rings.clear(); }, "rings",
                 "the level has no life ring"},
        BadLevel{"EmptyRing", "LevelData_8.json", [](LevelSpec& l) { l.rings[4][2] = 0; }, "rings",
                 "ring 4 carries no shell character"},
        BadLevel{"RingOnATile", "LevelData_8.json", [](LevelSpec& l) {
                   l.rings[4] = {7, 2, 5};
                   l.tiles.push_back({7, 2, S});
                 },
                 "rings", "ring 4 waits on tile 51 (row 7, column 2), which the level uses as sand"},
        BadLevel{"RingFarFromTheCamera", "LevelData_8.json", [](LevelSpec& l) { l.rings[4] = {6, 3, 5}; }, "rings",
                 "rings wait on rows 7 to 9"},
        BadLevel{"TwoRingsOnePlace", "LevelData_8.json", [](LevelSpec& l) { l.rings[4] = {8, 1, 5}; }, "rings",
                 "rings 0 and 4 both wait on tile 57"},
        BadLevel{"Unsolvable", "LevelData_8.json", [](LevelSpec& l) { l.tiles[11][3] = 2; }, "solution",
                 "no layout of the rings wins"},
        BadLevel{"DecoyWithNowhereToGo", "LevelData_8.json",
                 [](LevelSpec& l) {
                   // Every tile off the paths is wood now: the 5 fits none of them.
                   l.tiles[4][2] = W, l.tiles[5][2] = W, l.tiles[7][2] = W, l.tiles[12][2] = W, l.tiles[14][2] = W;
                 },
                 "solution", "no layout of the rings wins"},
        BadLevel{"Trivial", "LevelData_8.json",
                 [](LevelSpec& l) {
                   // One colour, one ring, one tile: wherever it fits, it wins.
                   l.tiles = {{4, 1, GB, 0, 2}, {4, 2, S}, {4, 3, GBo, 4}};
                   l.rings = {{8, 2, 4}};
                 },
                 "solution", "asks for no thought"},
        BadLevel{"PathThroughWater", "LevelData_8.json",
                 [](LevelSpec& l) { l.tiles.erase(l.tiles.begin() + 10); },  // tile 31 leaves a gap in row 4
                 "path", "the green path from tile 29 (row 4, column 1) to tile 32 (row 4, column 4) crosses water"},
        BadLevel{"AmbiguousCrossing", "LevelData_8.json",
                 [](LevelSpec& l) {
                   // Green from row 4, column 1 to row 2, column 4: at 30 degrees the line runs along
                   // hexagon edges and through the corners where three tiles meet.
                   l.tiles[0] = {2, 1, S};
                   l.tiles[3] = {2, 4, GBo, 9};
                   l.tiles[11] = {4, 4, S};
                 },
                 "path", "the eye cannot tell whether it counts"},
        BadLevel{"PathOverAnotherBase", "LevelData_8.json",
                 [](LevelSpec& l) {
                   // The red base moves onto the green row, between the green base and its boat.
                   l.tiles[0] = {2, 1, S};
                   l.tiles[10] = {4, 3, RB, 0, 2};
                   l.tiles[3] = {2, 4, S};
                   l.tiles[14] = {5, 3, RBo, 4};
                 },
                 "path", "crosses tile 31 (row 4, column 3, red base); paths cross only ground and black tiles"},
        BadLevel{"BoatInsideTheIsland", "LevelData_8.json", [](LevelSpec& l) { l.tiles.push_back({4, 5, S}); },
                 "boat", "the green boat (tile 32 (row 4, column 4)) sails away over tile 33"},
        BadLevel{"TutorialTwoRings", "LevelData_1.json",
                 [](LevelSpec& l) {
                   l.tiles = {{3, 2, S}, {3, 3, S}, {4, 2, GB, 0, 2}, {4, 3, S}, {4, 4, GBo, 4}, {5, 2, S}, {5, 3, S}};
                   l.rings = {{8, 3, 4}, {8, 4, 2}};
                 },
                 "tutorial", "level 1 holds 2 rings"},
        BadLevel{"TutorialRingOffThePath", "LevelData_1.json",
                 [](LevelSpec& l) {
                   l.tiles = {{3, 2, S}, {3, 3, S}, {4, 2, S}, {4, 3, S}, {5, 2, GB, 0, 2}, {5, 3, S}, {5, 4, GBo, 4}};
                   l.rings = {{8, 3, 4}};
                 },
                 "tutorial", "tile 31 (row 4, column 3, sand), where the tutorial puts ring 0, is not on the green path"},
        BadLevel{"TutorialRingDoesNotFillTheBoat", "LevelData_1.json",
                 [](LevelSpec& l) {
                   l.tiles = {{3, 2, S}, {3, 3, S}, {4, 1, GB, 0, 2}, {4, 2, S}, {4, 3, S}, {4, 4, GBo, 5}, {5, 2, S}};
                   l.rings = {{8, 3, 4}};
                 },
                 "tutorial", "ring 0 carries 4 but the green boat needs 5"},
        BadLevel{"TutorialWithRed", "LevelData_1.json", [](LevelSpec&) {}, "tutorial",
                 "level 1 uses red; the tutorial level is green only"},
        BadLevel{"WoodBeforeItsLevel", "LevelData_1.json", [](LevelSpec&) {}, "kinds",
                 "level 1 uses wood, which the game introduces on level 2"},
        BadLevel{"StoneBeforeItsLevel", "LevelData_3.json", [](LevelSpec&) {}, "kinds",
                 "level 3 uses stone, which the game introduces on level 4"},
        BadLevel{"IntroductionWithoutTheKind", "LevelData_4.json",
                 [](LevelSpec& l) {
                   l.tiles[1][2] = S;
                   l.tiles[3][3] = 9;
                   l.rings[2][2] = 5;
                   l.rings[4][2] = 8;
                 },
                 "kinds", "level 4 introduces stone but has no stone tile"}),
    [](const testing::TestParamInfo<BadLevel>& p) { return std::string(p.param.what); });

// ---------------------------------------------------------------------------------------------
// Framing: what stays in the view while the camera sinks

struct FramingCase {
  const char* what;
  std::function<void(LevelSpec&)> edit;
  std::function<void(Camera&)> camera;  // none: the game's own framing
  std::vector<std::string> expected;    // each in some framing problem; none expected when empty
  std::vector<std::string> absent;      // in no framing problem
};
void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.what; }

class LevelFraming : public testing::TestWithParam<FramingCase> {};

// The framing check alone, on the sound level built in the game, with the case's camera.
TEST_P(LevelFraming, ReportsWhatLeavesTheViewOrCoversTheIsland) {
  const FramingCase& c = GetParam();
  LevelSpec design = SoundLevel();
  if (c.edit) c.edit(design);
  auto game = StartGame(Source("LevelData_8.json", design), false);
  ASSERT_TRUE(game->error.empty()) << game->error;
  LevelReport r;
  r.water = design.water;
  ReadGame(*game, r);
  for (const auto& ring : design.rings) r.rings.push_back({static_cast<int>(r.rings.size()), ring[0], ring[1]});
  Camera& cam = *game->scene().camera;
  if (c.camera) c.camera(cam);
  const Vec3 start = cam.placement().position();
  std::vector<std::string> found;
  CheckFraming(*game, r, [&](const char* check, std::string message) {
    EXPECT_STREQ(check, "framing");
    found.push_back(std::move(message));
  });
  auto any = [&](const std::string& text) {
    return std::any_of(found.begin(), found.end(),
                       [&](const std::string& m) { return m.find(text) != std::string::npos; });
  };
  std::string all;
  for (const std::string& m : found) all += "\n  " + m;
  if (c.expected.empty()) {
    EXPECT_TRUE(found.empty()) << all;
  }
  for (const std::string& e : c.expected) EXPECT_TRUE(any(e)) << "expected ..." << e << "...; got" << all;
  for (const std::string& a : c.absent) EXPECT_FALSE(any(a)) << "did not expect ..." << a << "...; got" << all;
  // The check leaves the camera where it found it.
  ExpectNear(cam.placement().position(), start);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LevelFraming,
    testing::Values(
        FramingCase{"Fits", nullptr, nullptr, {}, {}},
        // The far right of an odd row is beyond the sides of portrait windows once the camera has
        // sunk; wider windows still show it.
        FramingCase{"TooWideForPortraitWindows",
                    [](LevelSpec& l) { l.tiles.push_back({3, 6, S}); },
                    nullptr,
                    {"tile 27 (row 3, column 6, sand) leaves the view below the top bar by the sinking warning "
                     "(camera at height 4.53) in 9:16 and 9:19.5 windows"},
                    {"3:4", "16:9", "at the start"}},
        // A lens too long for the island: the far rows go under the top bar and the near rings off
        // the bottom in every window, the widest too.
        FramingCase{"DoesNotFitEvenAt16by9", nullptr, [](Camera& c) { c.fieldOfView = 40.0f; },
                    {"tile 16 (row 2, column 2, stone) leaves the view below the top bar by the sinking warning "
                     "(camera at height 4.53) in 9:16, 9:19.5, 3:4 and 16:9 windows",
                     "ring 0 (row 8, column 1) leaves the view below the top bar at the start (camera at height "
                     "6.00) in 9:16, 9:19.5 and 3:4 windows"},
                    {}},
        // The red boat just below the green one: their hulls overlap on the screen. (The sound level's
        // boats, two rows apart in one column, pass: a near gunwale hiding a far waterline is no
        // overlap.)
        FramingCase{"BoatBesideABoat", [](LevelSpec& l) { l.tiles[3] = {5, 4, RBo, 13}; }, nullptr,
                    {"the green boat (tile 32 (row 4, column 4, green boat)) overlaps the red boat (tile 39 (row 5, "
                     "column 4, red boat)) on the screen at the start in 9:16, 9:19.5, 3:4 and 16:9 windows"},
                    {"leaves the view"}},
        // A wide lens shows the island small, and the numbers, held to their least height, crowd it.
        FramingCase{"LabelsCrowdASmallIsland", nullptr, [](Camera& c) { c.fieldOfView = 90.0f; },
                    {"the label of ring 2 and the label of ring 4 overlap on the screen at the start in 3:4 and 16:9 "
                     "windows"},
                    {}},
        FramingCase{"BoatBesideABase", [](LevelSpec& l) { l.tiles[3] = {1, 1, RBo, 13}; }, nullptr,
                    {"overlaps the base on tile 15 (row 2, column 1, red base) on the screen"}, {}},
        // Ring 4 waits on row 7, right in front of a tile of row 6.
        FramingCase{"RingOverTheIsland", [](LevelSpec& l) { l.tiles.push_back({6, 2, S}); }, nullptr,
                    {"ring 4 (row 7, column 2) covers tile 44 (row 6, column 2, sand) on the screen"},
                    {"leaves the view"}},
        FramingCase{"IslandOffToOneSide",
                    [](LevelSpec& l) {
                      // A small island on the far left, its rings under it.
                      l.tiles = {{1, 0, GB, 0, 2}, {1, 1, S}, {1, 2, GBo, 4}, {2, 0, S},
                                 {2, 1, S},        {3, 0, S}, {3, 1, S}};
                      l.rings = {{8, 1, 4}, {8, 2, 2}};
                    },
                    nullptr, {"px left of the screen's middle"}, {"leaves the view"}},
        // A camera tilted up brings the front row of rings down under the Play button, where the
        // play screen's rule lines are too.
        FramingCase{"RingUnderThePlayButton", [](LevelSpec& l) { l.rings[4] = {9, 2, 5}; },
                    [](Camera& c) { c.placement().SetAngles({28.0f, 0.0f, 0.0f}); },
                    {"ring 4 (row 9, column 2) lies under the Play button of the start screen",
                     "ring 4 (row 9, column 2) lies under the play screen's rule lines at the start in 9:16"},
                    {}}),
    [](const testing::TestParamInfo<FramingCase>& p) { return std::string(p.param.what); });

// The check lays the winning layout ring by ring with the pointer, and after each ring the sums
// must stand clear of the counts shown so far. On level 2 the first ring (6) goes on tile 31, right
// where the green sum "6 / 9" would stand beside the boat's 9.
TEST(LevelFraming, SumsStayClearOfTheCountsAsTheRingsAreLaid) {
  const std::vector<LevelSource> shipped = ShippedSources();
  const auto level2 = std::find_if(shipped.begin(), shipped.end(), [](const LevelSource& l) { return l.number == 2; });
  ASSERT_NE(level2, shipped.end());
  auto game = StartGame(*level2, false);
  ASSERT_TRUE(game->error.empty()) << game->error;
  LevelReport r = CheckLevel(*level2);
  ASSERT_TRUE(r.solution.complete);
  ASSERT_EQ(r.solution.layout[0], 31);
  std::string found;
  CheckLabelsWhileLaying(*game, r, [&](const char*, std::string m) { found += "\n  " + m; });
  EXPECT_TRUE(found.empty()) << found;
  const auto& tiles = game->scene().hexagonController->Hexagons;
  for (size_t i = 0; i < r.solution.layout.size(); ++i) {
    const TextLabel* count = tiles[static_cast<size_t>(r.solution.layout[i])]->HexagonTextOfNumber;
    EXPECT_TRUE(count->object->shownInTree()) << "ring " << i << " was not laid";
    EXPECT_EQ(count->text, std::to_string(r.rings[i].count)) << "ring " << i;
  }
}

// The game's framing in numbers: the sinking warning's height for a water time, and a window no
// taller in its field of view than 75 degrees.
TEST(LevelFraming, WarningHeightAndFieldOfView) {
  const float start = 6.0f;
  EXPECT_FLOAT_EQ(WarningHeight(start, 45), start + (4.4f - start) * 40.0f / 45.0f);
  EXPECT_FLOAT_EQ(WarningHeight(start, 5), start);  // the warning comes at once
  GameHost host;
  Camera& cam = *host.world->mainCamera();
  ASSERT_EQ(WindowShapes().size(), 4u);
  for (const WindowShape& shape : WindowShapes()) {
    cam.viewAspect = shape.aspect;
    EXPECT_LE(cam.ViewFieldOfView(), 75.0f) << shape.name;
    EXPECT_GE(cam.ViewFieldOfView(), cam.fieldOfView) << shape.name;
  }
}

TEST(LevelChecker, UnreadableAndMalformedFilesGiveOneMessageEach) {
  TempDir dir;
  const auto missing = SourceFromFile(dir / "LevelData_3.json");
  LevelReport r = CheckLevel(missing);
  ASSERT_EQ(r.problems.size(), 1u);
  EXPECT_EQ(r.problems[0].check, "read");
  EXPECT_NE(r.problems[0].message.find("does not exist"), std::string::npos);

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"{ not json", "field (file): the text is not valid JSON"},
      {"[1, 2]", "expected a JSON object, found array"},
      {R"({"ListOfHexagonProperties": 5})", "field ListOfHexagonProperties: expected a list"},
      {R"({"ListOfSimitProperties": [{"Row": 8.5}]})", "field ListOfSimitProperties[0].Row: expected an integer"},
      {R"({"DurationOfWaterSinking": 99999999999})", "does not fit a 32-bit integer"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir / "LevelData_5.json") << c.text;
    r = CheckLevel(SourceFromFile(dir / "LevelData_5.json"));
    ASSERT_EQ(r.problems.size(), 1u) << c.text;
    EXPECT_EQ(r.problems[0].check, "format") << c.text;
    EXPECT_NE(r.problems[0].message.find(c.message), std::string::npos) << r.problems[0].message;
    EXPECT_FALSE(r.built);
  }
}

TEST(LevelChecker, AFolderMustHoldEveryLevelFile) {
  TempDir dir;
  for (int n : {1, 2, 4}) std::ofstream(dir / ("LevelData_" + std::to_string(n) + ".json")) << SoundLevel().Json();
  std::string error;
  const auto sources = SourcesFromFolder(dir.path(), &error);
  EXPECT_TRUE(error.empty());
  ASSERT_EQ(sources.size(), 3u);
  EXPECT_EQ(sources[2].number, 4);
  const auto problems = CheckLevelSet(sources);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].message.find("level files 3, 5, 6,"), std::string::npos) << problems[0].message;
}

// ---------------------------------------------------------------------------------------------
// The solver

struct SolverCase {
  const char* what;
  Puzzle puzzle;
  long long layouts;
  long double winning;
  long double all;
};

class SolverCounts : public testing::TestWithParam<SolverCase> {};

TEST_P(SolverCounts, CountsLayoutsAndPlacementsExactly) {
  const SolverCase& c = GetParam();
  const Solution s = Solve(c.puzzle);
  EXPECT_TRUE(s.complete);
  EXPECT_EQ(s.layouts, c.layouts);
  EXPECT_EQ(s.winningPlacements, c.winning);
  EXPECT_EQ(s.allPlacements, c.all);
  if (c.layouts == 0) {
    EXPECT_TRUE(s.layout.empty());
    return;
  }
  // The layout found is a real win: distinct tiles that take their rings, sums met.
  ASSERT_EQ(s.layout.size(), c.puzzle.rings.size());
  std::vector<int> sums(c.puzzle.boats.size(), 0);
  std::vector<int> used;
  for (size_t r = 0; r < s.layout.size(); ++r) {
    const auto t = std::find_if(c.puzzle.tiles.begin(), c.puzzle.tiles.end(),
                                [&](const PuzzleTile& pt) { return pt.tile == s.layout[r]; });
    ASSERT_NE(t, c.puzzle.tiles.end());
    EXPECT_LE(c.puzzle.rings[r], t->capacity);
    EXPECT_EQ(std::count(used.begin(), used.end(), t->tile), 0);
    used.push_back(t->tile);
    for (size_t col = 0; col < sums.size(); ++col)
      if (t->paths >> col & 1u) sums[col] += c.puzzle.rings[r];
  }
  EXPECT_EQ(sums, c.puzzle.boats);
  for (const auto& [ring, tile] : c.puzzle.pinned) EXPECT_EQ(s.layout[static_cast<size_t>(ring)], tile);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SolverCounts,
    testing::Values(
        // Two sand tiles on the path, 3 + 5 = 8: two layouts (which tile takes the 3).
        SolverCase{"TwoOrders", Puzzle{{3, 5}, {{1, 8, 1}, {2, 8, 1}}, {8}, {}}, 2, 2, 2},
        // Wood takes 4 at most: only one order is left.
        SolverCase{"CapacityPinsTheOrder", Puzzle{{3, 5}, {{1, 4, 1}, {2, 8, 1}}, {8}, {}}, 1, 1, 1},
        // Equal rings make no second layout, but they are two placements.
        SolverCase{"EqualRingsAreAlike", Puzzle{{4, 4}, {{1, 8, 1}, {2, 8, 1}}, {8}, {}}, 1, 2, 2},
        // A tile on both paths counts for both: 6 on it fills green 6 and red 6.
        SolverCase{"SharedTileCountsTwice", Puzzle{{6}, {{1, 8, 3}, {2, 8, 1}, {3, 8, 2}}, {6, 6}, {}}, 1, 1, 3},
        // The 7 must go off the path; the two off-path tiles give two placements of one layout.
        SolverCase{"DecoyOffThePath", Puzzle{{2, 7}, {{1, 4, 1}, {2, 8, 0}, {3, 8, 0}}, {2}, {}}, 1, 2, 4},
        // The decoy fits no off-path tile: nothing wins.
        SolverCase{"DecoyWithNoRoom", Puzzle{{2, 7}, {{1, 4, 1}, {2, 4, 0}}, {2}, {}}, 0, 0, 0},
        // Every ring must be placed: the 3 alone would fill the boat but the 5 has no tile.
        SolverCase{"EveryRingPlaced", Puzzle{{3, 5}, {{1, 8, 1}}, {3}, {}}, 0, 0, 0},
        // A pinned ring already counts: the tutorial's 4 on the path leaves 2 to find.
        SolverCase{"PinnedRing", Puzzle{{4, 2, 2}, {{31, 8, 1}, {32, 8, 1}, {33, 8, 0}}, {6}, {{0, 31}}}, 1, 2, 2}),
    [](const testing::TestParamInfo<SolverCase>& p) { return std::string(p.param.what); });

TEST(Solver, GivesUpWithinItsBudgetAndSaysSo) {
  Puzzle p;
  for (int i = 0; i < 12; ++i) p.rings.push_back(1 + i % 4);
  for (int t = 0; t < 30; ++t) p.tiles.push_back({t, 12, 1u});
  p.boats = {25};
  const Solution s = Solve(p, {.nodeBudget = 1000});
  EXPECT_FALSE(s.complete);
  EXPECT_LE(s.nodes, 1001);
}

// The tests' winning throws come from the same search as the checker's layout.
TEST(Solver, WinningThrowsAreTheCheckersLayout) {
  const LevelSource source = Source("LevelData_8.json", SoundLevel());
  const LevelReport checked = CheckLevel(source);
  ASSERT_TRUE(checked.ok()) << Problems(checked);
  auto game = StartGame(source, false);
  ASSERT_TRUE(game->error.empty()) << game->error;
  const auto throws = FindWinningThrows(game->scene());
  ASSERT_TRUE(throws.has_value());
  std::vector<int> tiles;
  for (const RingThrow& t : *throws) tiles.push_back(t.tile);
  EXPECT_EQ(tiles, checked.solution.layout);
  // A red boat of 2, which no ring gives: nothing wins, and no throws are offered.
  LevelSpec broken = SoundLevel();
  broken.tiles[3][3] = 2;
  auto other = StartGame(Source("LevelData_8.json", broken), false);
  EXPECT_FALSE(FindWinningThrows(other->scene()).has_value());
}

// Of equal rings the lower index goes off the paths: the layouts the tests and the checker play
// stay what they were when the two searches were separate.
TEST(Solver, EqualRingsGoOffThePathsByIndex) {
  // Rings 4, 4, 2: green 6 on tiles 1 (wood, 4) and 2 (sand); tile 3 is off the path.
  const Solution s = Solve(Puzzle{{4, 4, 2}, {{1, 4, 1}, {2, 8, 1}, {3, 8, 0}}, {6}, {}});
  ASSERT_EQ(s.layouts, 2);  // the 4 on the wood tile or on the sand tile
  ASSERT_EQ(s.layout.size(), 3u);
  EXPECT_EQ(s.layout[0], 3);  // off the path
  EXPECT_EQ(s.layout[1] + s.layout[2], 3);
}

// ---------------------------------------------------------------------------------------------
// The rating: hand-made puzzles whose reasoning is plain to see

struct RatingCase {
  const char* what;
  Puzzle puzzle;
  double score;
  Tier hardest;
  size_t steps;
  long long ambiguity;
  long long nearMisses;
};
void PrintTo(const RatingCase& c, std::ostream* os) { *os << c.what; }

class RatingOf : public testing::TestWithParam<RatingCase> {};

TEST_P(RatingOf, HandMadePuzzles) {
  const RatingCase& c = GetParam();
  const Rating r = RatePuzzle(c.puzzle);
  std::string steps;
  for (const RatingStep& s : r.steps) steps += "\n  " + Fixed(s.cost, 2) + " " + s.what;
  EXPECT_TRUE(r.solved) << steps;
  EXPECT_DOUBLE_EQ(r.score, c.score) << steps;
  EXPECT_EQ(r.hardest, c.hardest) << steps;
  EXPECT_EQ(r.steps.size(), c.steps) << steps;
  EXPECT_EQ(r.ambiguity, c.ambiguity);
  EXPECT_EQ(r.nearMisses, c.nearMisses);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RatingOf,
    testing::Values(
        // One boat, one tile: the tile takes what the boat needs, one step of the easiest tier.
        RatingCase{"OneBoatOneTile", Puzzle{{4}, {{1, 8, 1}}, {4}, {}}, 1.0, Tier::Remainder, 1, 1, 0},
        // The 5 is a decoy; putting it on the path instead of the 4 misses by one.
        RatingCase{"ADecoyOneOff", Puzzle{{4, 5}, {{1, 8, 1}, {2, 8, 0}}, {4}, {}}, 1.0, Tier::Remainder, 1, 1, 1},
        // Green 9 from a 6 and a 3 over a wood tile (4 at most) and a sand tile: one filling.
        RatingCase{"WoodPinsTheOrder", Puzzle{{6, 3}, {{1, 4, 1}, {2, 8, 1}}, {9}, {}}, 2.0, Tier::OneBoat, 1, 1, 0},
        // Tile 3 is on both paths. Each boat alone has two fillings (2 each, weight 3); together
        // only one (weight 5): 3 + 3 + 5.
        RatingCase{"TwoBoatsShareATile", Puzzle{{1, 7, 1, 3}, {{1, 8, 2}, {2, 8, 1}, {3, 8, 3}, {10, 4, 0}}, {8, 8}, {}},
                   11.0, Tier::TwoBoats, 3, 4, 2},
        // After each boat alone, a 6 with 1 on the shared tile fits both sums, but the 5 then has no
        // room off the paths: only trying it shows that. 3 + 3, a trial of two (12 x 1.5, plus the
        // one step that runs into the contradiction), then the last tile.
        RatingCase{"NeedsATrial", Puzzle{{5, 1, 6}, {{1, 8, 2}, {2, 8, 1}, {3, 8, 3}, {10, 3, 0}}, {6, 7}, {}}, 26.0,
                   Tier::Trial, 4, 6, 1}),
    [](const testing::TestParamInfo<RatingCase>& p) { return std::string(p.param.what); });

// The shipped levels are all reached by reasoning, and the rating is part of check and table.
TEST(RatingOf, ShippedLevelsAreReachedByReasoning) {
  for (const LevelSource& s : ShippedSources()) {
    const LevelReport r = CheckLevel(s);
    ASSERT_TRUE(r.rated) << s.name;
    EXPECT_TRUE(r.rating.solved) << s.name;
    if (s.number > 1) {
      EXPECT_GT(r.rating.score, 0.0) << s.name;
    }
    EXPECT_NE(DescribeCheck(r).find("rating " + RatingText(r.rating)), std::string::npos) << s.name;
  }
}

// ---------------------------------------------------------------------------------------------
// The generator

// On the sound level's island: a level with exactly one layout, rated near the target without a
// trial, that passes every check; the same seed gives the same level, another seed another one.
TEST(Generator, MakesAProvenLevelAndTheSameSeedTheSameLevel) {
  const LevelSource island = Source("LevelData_8.json", SoundLevel());
  GenerateOptions o;
  o.targetRating = 5;
  o.seed = 7;
  const GeneratedLevel a = GenerateLevel(island, o);
  ASSERT_TRUE(a.ok) << a.error;
  EXPECT_TRUE(a.report.ok()) << Problems(a.report);
  EXPECT_EQ(a.report.solution.layouts, 1);
  ASSERT_TRUE(a.report.rated);
  EXPECT_NEAR(a.report.rating.score, 5.0, 5.0 * o.tolerance);
  EXPECT_NE(a.report.rating.hardest, Tier::Trial);
  EXPECT_EQ(a.report.water, FittedWaterSeconds(static_cast<int>(a.report.rings.size()), a.report.rating.score));
  // Checked again from its text alone, and played: every boat sails.
  const LevelSource made = SourceFromText("LevelData_8.json", 8, a.text);
  const LevelReport again = CheckLevel(made);
  EXPECT_TRUE(again.ok()) << Problems(again);
  EXPECT_TRUE(PlayLevel(made, again).ok());
  // The island stays: the same tiles, bases, boats and ring places.
  const nlohmann::json before = nlohmann::json::parse(SoundLevel().Json()), after = nlohmann::json::parse(a.text);
  ASSERT_EQ(after["ListOfHexagonProperties"].size(), before["ListOfHexagonProperties"].size());
  for (size_t i = 0; i < before["ListOfHexagonProperties"].size(); ++i) {
    const auto& x = before["ListOfHexagonProperties"][i];
    const auto& y = after["ListOfHexagonProperties"][i];
    EXPECT_EQ(x["Row"], y["Row"]);
    EXPECT_EQ(x["Column"], y["Column"]);
    EXPECT_EQ(x["HexagonType"].get<int>() >= 3, y["HexagonType"].get<int>() >= 3) << i;
    if (x["HexagonType"].get<int>() >= 3) {
      EXPECT_EQ(x["HexagonType"], y["HexagonType"]) << i;
    }
  }
  EXPECT_EQ(GenerateLevel(island, o).text, a.text);
  o.seed = 8;
  const GeneratedLevel b = GenerateLevel(island, o);
  ASSERT_TRUE(b.ok) << b.error;
  EXPECT_NE(b.text, a.text);
}

TEST(Generator, SaysWhyWhenNothingFits) {
  GenerateOptions o;
  o.targetRating = 500;  // far beyond what two short paths can ask
  o.maxTries = 2000;
  const GeneratedLevel g = GenerateLevel(Source("LevelData_8.json", SoundLevel()), o);
  EXPECT_FALSE(g.ok);
  EXPECT_NE(g.error.find("no level of rating 500.0 within 5%"), std::string::npos) << g.error;
  // An island whose path crosses water is refused as it stands.
  LevelSpec broken = SoundLevel();
  broken.tiles.erase(broken.tiles.begin() + 10);
  const GeneratedLevel h = GenerateLevel(Source("LevelData_8.json", broken), GenerateOptions{});
  EXPECT_FALSE(h.ok);
  EXPECT_NE(h.error.find("path: the green path"), std::string::npos) << h.error;
}

// ---------------------------------------------------------------------------------------------
// Playing

TEST(LevelPlay, AWinningLayoutSailsEveryBoatAndShowsTheWinScreen) {
  const LevelSource source = Source("LevelData_8.json", SoundLevel());
  const LevelReport checked = CheckLevel(source);
  ASSERT_TRUE(checked.ok()) << Problems(checked);
  const PlayReport p = PlayLevel(source, checked);
  EXPECT_TRUE(p.ok());
  for (const Problem& pr : p.problems) ADD_FAILURE() << pr.message;
  EXPECT_EQ(p.screen, 3);
  ASSERT_EQ(p.boats.size(), 2u);
  for (const BoatOutcome& b : p.boats) {
    EXPECT_EQ(b.outcome, "sailed") << ColourName(b.colour);
    EXPECT_GT(b.moved, 0.5f);
  }
  // At least the passengers of the first boat and every main character still standing.
  EXPECT_GE(p.coins, 9 + 10 * 4);
  EXPECT_GE(p.decidedAt, 0.0);
  EXPECT_GT(p.waterLeft, 0.0);
}

TEST(LevelPlay, ALayoutThatMissesTheSumSinksThatBoatAndFails) {
  const LevelSource source = Source("LevelData_8.json", SoundLevel());
  LevelReport checked = CheckLevel(source);
  ASSERT_TRUE(checked.built);
  // The green sand ring and the decoy change places: green gets 3 + 5 = 8 of its 9.
  std::swap(checked.solution.layout[1], checked.solution.layout[4]);
  const PlayReport p = PlayLevel(source, checked);
  EXPECT_FALSE(p.ok());
  EXPECT_EQ(p.screen, 4);
  ASSERT_EQ(p.boats.size(), 2u);
  EXPECT_EQ(p.boats[0].outcome, "sank");
  EXPECT_EQ(p.boats[1].outcome, "sailed");
  bool reported = false;
  for (const Problem& pr : p.problems) reported = reported || pr.message.find("the green boat") != std::string::npos;
  EXPECT_TRUE(reported);
}

TEST(LevelPlay, TheTutorialPlacesTheFirstLevelsRing) {
  LevelSpec l;
  l.water = 90;
  l.tiles = {{3, 2, S}, {3, 3, S}, {4, 2, GB, 0, 2}, {4, 3, S}, {4, 4, GBo, 4}, {5, 2, S}, {5, 3, S}};
  l.rings = {{8, 3, 4}};
  const LevelSource source = Source("LevelData_1.json", l);
  const LevelReport checked = CheckLevel(source);
  ASSERT_TRUE(checked.ok()) << Problems(checked);
  const PlayReport p = PlayLevel(source, checked);
  EXPECT_TRUE(p.ok());
  for (const Problem& pr : p.problems) ADD_FAILURE() << pr.message;
  ASSERT_EQ(p.layout.size(), 1u);
  EXPECT_EQ(p.layout[0], 31);
  // The tutorial waits 1 s and flies the ring for 2 s before the decision.
  EXPECT_GT(p.decidedAt, 3.0);
}

// ---------------------------------------------------------------------------------------------
// Handing over from one group to the next

class GroupHandover : public hh::test::GameFixture {};

// When a boat settles, its whole group, main characters included, rides it away; a main character
// still standing on a tile of the island leaves that tile on the way. Green and red share tile 31.
TEST_F(GroupHandover, ABoardedGroupLeavingATileDoesNotMakeTheNextGroupSkipIt) {
  LevelSpec l;
  l.tiles = {{4, 1, GB, 0, 2}, {4, 2, W}, {4, 3, S}, {4, 4, GBo, 9}, {5, 3, RB, 0, 2},
             {3, 2, RBo, 6},   {3, 3, S}, {5, 2, S}, {3, 1, S},      {5, 1, S}};
  l.rings = {{8, 2, 3}, {8, 3, 6}};
  WriteLevel(6, l);
  Boot({{"LevelDataCount", 6}, {"ShowingLevelDataCount", 6}});
  ASSERT_TRUE(driver->Click("Play"));
  ASSERT_TRUE(driver->Throw(0, 30));
  ASSERT_TRUE(driver->Throw(1, 31));
  for (int f = 0; f < 30 && !gm().startedGame; ++f) driver->Frames(1);
  ASSERT_TRUE(gm().startedGame);
  ASSERT_EQ(Tile(31)->ShellCharactersThatTheHexagonHas.size(), 6u);
  gm().NextGroupOfCharactersCanMove();  // green has settled, red walks
  CharacterScript* green = characters().MainGreenCharacters[0];
  CharacterScript* red = characters().MainRedCharacters[0];
  const size_t greenBefore = characters().greenCharacters.size();
  const size_t redBefore = characters().redCharacters.size();
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(31), green);  // carried off by its boat
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(31), red);
  EXPECT_EQ(characters().greenCharacters.size(), greenBefore);
  EXPECT_EQ(characters().redCharacters.size(), redBefore + 6);
}

// ---------------------------------------------------------------------------------------------
// The shipped levels

TEST(ShippedLevels, EveryLevelPassesTheChecks) {
  const auto sources = ShippedSources();
  EXPECT_TRUE(CheckLevelSet(sources).empty());
  ASSERT_EQ(sources.size(), static_cast<size_t>(kLevelFileCount));
  for (const LevelSource& s : sources) {
    const LevelReport r = CheckLevel(s);
    EXPECT_TRUE(r.ok()) << s.name << Problems(r);
    EXPECT_EQ(r.solution.layouts, 1) << s.name;
  }
}

// One ring of level 4 changed from 9 to 5 gives a second winning layout: the level fails, and the
// message shows both ways of filling the paths.
TEST(ShippedLevels, ASecondWinningLayoutFailsTheCheck) {
  const auto sources = ShippedSources();
  ASSERT_GE(sources.size(), 4u);
  nlohmann::json level = nlohmann::json::parse(*sources[3].text);
  ASSERT_EQ(level["ListOfSimitProperties"][0]["NumberOfShellCharactersInSimit"], 9);
  level["ListOfSimitProperties"][0]["NumberOfShellCharactersInSimit"] = 5;
  const LevelReport r = CheckLevel(SourceFromText("LevelData_4.json", 4, level.dump()));
  EXPECT_EQ(r.solution.layouts, 2);
  EXPECT_FALSE(r.ok());
  EXPECT_TRUE(HasProblem(r, "solution", "2 layouts of the rings win (tile ")) << Problems(r);
  EXPECT_TRUE(HasProblem(r, "solution", "a level has exactly one")) << Problems(r);
  ASSERT_FALSE(r.solution.otherLayout.empty());
  EXPECT_NE(r.solution.layout, r.solution.otherLayout);
}

TEST(ShippedLevels, ThreeColoursByTheSecondHalf) {
  for (const LevelSource& s : ShippedSources()) {
    if (s.number < 13) continue;
    EXPECT_EQ(CheckLevel(s).colours.size(), 3u) << s.name;
  }
}

// The README and docs/LEVELS.md carry the output of `hexharbor-levels table` between two marks.
TEST(ShippedLevels, TheDocsTablesAreTheCheckersTable) {
  std::vector<LevelReport> reports;
  for (const LevelSource& s : ShippedSources()) reports.push_back(CheckLevel(s));
  const std::string table = LevelsTable(reports);
  for (const char* doc : {"README.md", "docs/LEVELS.md"}) {
    std::ifstream in(std::filesystem::path(HH_SOURCE_DIR) / doc);
    ASSERT_TRUE(in) << doc;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string open = "<!-- levels table: hexharbor-levels table -->\n", close = "<!-- end of levels table -->";
    const size_t from = text.find(open), to = text.find(close);
    ASSERT_NE(from, std::string::npos) << doc;
    ASSERT_NE(to, std::string::npos) << doc;
    EXPECT_EQ(text.substr(from + open.size(), to - from - open.size()), table)
        << doc << " is out of date: put the output of `hexharbor-levels table` between its marks";
  }
}

TEST(LevelFileNames, OnlyLevelDataNumbersCount) {
  struct Case {
    const char* name;
    int number;
  } cases[] = {{"LevelData_7.json", 7},   {"LevelData_25", 25},       {"LevelData_.json", 0},
               {"LevelData_12345.json", 0}, {"Other_3.json", 0},       {"LevelData_3.json.bak", 0},
               {"LevelData_-1.json", 0},   {"leveldata_3.json", 0}};
  for (const auto& c : cases) EXPECT_EQ(hh::levels::NumberFromFileName(c.name), c.number) << c.name;
}
