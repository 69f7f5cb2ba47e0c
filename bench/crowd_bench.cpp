// How the frame grows with the crowd: three colour groups of 12, 24, 36 or 38 passengers (up to 114
// agents) each walk to their boats at the same time on a full board of ten rows of seven tiles. A
// third of each group starts at its base, the rest stand on the path tiles and join as the group
// passes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "board/HexagonScript.h"
#include "characters/CharactersController.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/navigation/DetourNavSurface.h"
#include "platform/navigation/Navigation.h"
#include "scene/CharacterTemplate.h"
#include "scene/SceneAssets.h"

using namespace hh;

namespace {

// The board size fixes the grid and the lane length. MakeTile centres the columns with its own
// literals, 7 and 3, so a change to kColumns has to be carried over there.
constexpr int kRows = 10;
constexpr int kColumns = 7;
// Frames measured per walk: the groups are still on their way.
constexpr int kWalkFrames = 220;

// Like a single walk, the board is ready to run when the constructor returns: the tiles are
// placed, the crowd is shared out and the groups are started. The handler captures this, so the
// board must not be moved.
class CrowdedBoard {
 public:
  explicit CrowdedBoard(int passengersPerColour) {
    // The shells are what remains after the division, so the total holds even when it is not a
    // multiple of three: 24 gives 8 and 16, and 25 would give 8 and 17.
    const int mains = passengersPerColour / 3;
    const int shells = passengersPerColour - mains;
    // The base and the boat take the two end columns, which leaves five tiles between them.
    constexpr int kPathTiles = kColumns - 2;
    world.SetNavigation(
        std::make_unique<Navigation>(std::make_unique<DetourNavSurface>(), 1.0f / std::sqrt(3.0f), 0.25f));
    SceneObject* g = world.CreateObject("CharactersController");
    controller = g->Add<CharactersController>();
    controller->CharacterSpeed = kCharacterSpeed;
    controller->CharacterPref = MakeCharacterTemplate(assets);
    controller->CharacterGreenMaterial = assets.MakeMaterial("CharacterGreen", {0.2f, 0.8f, 0.3f, 1});
    controller->CharacterRedMaterial = assets.MakeMaterial("CharacterRed", {0.9f, 0.2f, 0.2f, 1});
    controller->CharacterPurpleMaterial = assets.MakeMaterial("CharacterPurple", {0.6f, 0.3f, 0.8f, 1});
    // The game flow's part: pick up from every path tile a main character leaves.
    controller->QueryIfCharactersCanGetCharactersFromThisHexagonAction.Add(
        [this](HexagonScript* tile, CharacterScript* c) {
          // Shells join from tiles that at least one group is counted to pass.
          if (tile->HowManyCharacterGroupsWillPassThrough > 0) controller->UseShellCharacters(tile, c);
        });
    world.WakeUpPending();
    world.RunFrame();
    // The number requested grows with the crowd and leaves ten spare: 36 per colour asks for 118,
    // of which 108 are used.
    controller->CharacterCreator(3 * passengersPerColour + 10);

    // Lanes on rows 1, 4 and 7 have two sand rows between them. Rows 1 and 7 are odd and so sit
    // half a tile to the right of row 4.
    struct Lane {
      int row;
      HexagonTypeEnum base, boat;
    } lanes[] = {{1, HexagonTypeEnum::GreenBase, HexagonTypeEnum::GreenBoat},
                 {4, HexagonTypeEnum::RedBase, HexagonTypeEnum::RedBoat},
                 {7, HexagonTypeEnum::PurpleBase, HexagonTypeEnum::PurpleBoat}};
    for (int row = 0; row < kRows; ++row)
      for (int column = 0; column < kColumns; ++column) {
        HexagonTypeEnum kind = HexagonTypeEnum::Sand;
        for (const Lane& l : lanes) {
          if (l.row != row) continue;
          if (column == 0) kind = l.base;
          if (column == kColumns - 1) kind = l.boat;
        }
        HexagonScript* h = MakeTile(row, column);
        h->SetHexagonProperties(kind, passengersPerColour);
        if (kind == HexagonTypeEnum::GreenBoat) controller->GreenBoat = h;
        if (kind == HexagonTypeEnum::RedBoat) controller->RedBoat = h;
        if (kind == HexagonTypeEnum::PurpleBoat) controller->PurpleBoat = h;
        grid[row][column] = h;
      }
    // The whole board must exist by now, since each base is aimed at the boat at the other end of
    // its row.
    for (const Lane& l : lanes) {
      HexagonScript* base = grid[l.row][0];
      base->CalculationOfHexagonsAboveThePathsOfTheMainCharacters(
          grid[l.row][kColumns - 1]->placement().position());
      controller->CharacterQueueEditor(mains, l.base, base->CharacterSpawnPositions);
      for (int k = 0; k < kPathTiles; ++k) {
        // The difference of two rounded-down running totals spreads the shells evenly without
        // losing any. For 16 shells the totals are 3, 6, 9, 12 and 16, so the tiles get 3, 3, 3, 3
        // and 4.
        const int here = shells * (k + 1) / kPathTiles - shells * k / kPathTiles;
        controller->SetShellCharacters(grid[l.row][1 + k], here);
      }
    }
    // Three frames pass between placing the crowd and starting it, as the setup needs frames of
    // the world to run.
    world.RunFrames(3);
    for (const Lane& l : lanes) controller->StartCharactersMovement(l.base);
  }

  // Goes through every created character, including the spares and the shells still waiting.
  // Hidden characters and those without an agent are passed over before the agent is asked whether
  // it is on the surface.
  int WalkingAgents() const {
    int n = 0;
    for (const CharacterScript* c : controller->createdAllCharacters)
      if (c->object->shown() && c->NavigationAgent && c->NavigationAgent->OnSurface()) ++n;
    return n;
  }

  World world{WorldServices{}};
  SceneAssets assets;
  CharactersController* controller = nullptr;
  HexagonScript* grid[kRows][kColumns] = {};

 private:
  // Makes one tile and its child objects, and fills in the references before waking them. The
  // caller sets the tile's kind afterwards.
  HexagonScript* MakeTile(int row, int column) {
    SceneObject* g = world.CreateObject("Hexagon " + std::to_string(row * 7 + column));
    g->layer = 7;
    // Seven columns are centred on x = 0 and odd rows are shifted by half a tile. Row 0, column 0
    // lies at x = -3, z = 3.464, and row 9, column 6 at x = 3.5, z = -4.33.
    g->placement.SetPosition(Vec3(static_cast<float>(column - 3) + (row % 2 != 0 ? 0.5f : 0.0f), 0.0f,
                                  static_cast<float>(4 - row) * 0.866f));
    auto* box = g->Add<CollisionBox>();
    box->size = Vec3(1.0f, 1.1f, 0.866f);
    box->center = Vec3(0.0f, 0.05f, 0.0f);
    auto* obstacle = g->Add<NavObstacle>();
    SceneObject* visible = world.CreateObject("Hexagon", &g->placement);
    SceneObject* label = world.CreateObject("Number", &g->placement);
    auto* text = label->Add<TextLabel>();
    auto* h = g->Add<HexagonScript>();
    h->Hexagon = visible;
    h->HexagonCollider = box;
    h->navigationObstacle = obstacle;
    h->HexagonTextOfNumber = text;
    // Twelve spots per tile: the centre, then five at 0.25, then the rest at 0.4, each 72 degrees
    // on from the one before.
    for (int k = 0; k < 12; ++k) {
      SceneObject* spot = world.CreateObject("Spawn", &g->placement);
      const float a = static_cast<float>(k) * 72.0f * kDegToRad;
      const float r = k == 0 ? 0.0f : (k <= 5 ? 0.25f : 0.4f);
      spot->placement.offset = Vec3(r * std::sin(a), 0.25f, r * std::cos(a));
      h->CharacterSpawnPositions.push_back(&spot->placement);
    }
    world.WakeUpPending();
    return h;
  }
};

void BM_FrameWhileThreeCrowdsWalk(benchmark::State& state) {
  const int passengers = static_cast<int>(state.range(0));
  auto board = std::make_unique<CrowdedBoard>(passengers);
  int frames = 0;
  int most = 0;
  for (auto _ : state) {
    if (frames == kWalkFrames) {
      state.PauseTiming();
      board = std::make_unique<CrowdedBoard>(passengers);
      frames = 0;
      state.ResumeTiming();
    }
    board->world.RunFrame();
    ++frames;
    // A lookup of a hundred characters: well under 1% of the frame.
    most = std::max(most, board->WalkingAgents());
  }
  // The most agents walking at once.
  state.counters["agents"] = most;
  state.counters["contacts"] = static_cast<double>(board->world.physics().ContactCount());
}
BENCHMARK(BM_FrameWhileThreeCrowdsWalk)->Arg(12)->Arg(24)->Arg(36)->Arg(38)->Unit(benchmark::kMicrosecond);

// The same walks whole: each iteration the 220 frames of one walk from the start, so that two builds
// (or two callgrind runs) average the same frames. The counter "frame" is the mean frame in seconds.
void BM_WholeWalkOfThreeCrowds(benchmark::State& state) {
  const int passengers = static_cast<int>(state.range(0));
  long frames = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto board = std::make_unique<CrowdedBoard>(passengers);
    state.ResumeTiming();
    for (int k = 0; k < kWalkFrames; ++k) board->world.RunFrame();
    frames += kWalkFrames;
    state.PauseTiming();
    board.reset();
    state.ResumeTiming();
  }
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["frame"] = benchmark::Counter(static_cast<double>(frames),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WholeWalkOfThreeCrowds)->Arg(38)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
