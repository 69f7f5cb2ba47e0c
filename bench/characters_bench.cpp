// Cost of one headless frame while three colour groups walk to their boats at the same time
// (contacts, sequences and the crowd), on an island of five rows of seven tiles.
#include <benchmark/benchmark.h>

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

// Builds a small island with a navigation surface, starts three groups walking on it and times
// single world frames. The constructor does all the set-up: the controller, then the tiles, then
// one lane per colour from base to boat, and last the start of all three groups. Each loop
// iteration runs one frame, and an island whose walk has used up its frames is replaced by a new
// one while the timer is stopped.
constexpr int kMainsPerBase = 4;
constexpr int kShellsPerLane = 3;
// Frames measured per walk: the groups are still on their way.
constexpr int kWalkFrames = 220;

class WalkingIsland {
 public:
  WalkingIsland() {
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
          if (tile->HowManyCharacterGroupsWillPassThrough > 0) controller->UseShellCharacters(tile, c);
        });
    world.WakeUpPending();
    world.RunFrame();
    // Comes after the wake-up and first frame of the controller, whose template and materials are
    // already set. The lanes ask for 3 * (4 + 3) = 21 characters, well within 50.
    controller->CharacterCreator(50);

    struct Lane {
      int row;
      HexagonTypeEnum base, boat;
    } lanes[] = {{2, HexagonTypeEnum::GreenBase, HexagonTypeEnum::GreenBoat},
                 {4, HexagonTypeEnum::RedBase, HexagonTypeEnum::RedBoat},
                 {6, HexagonTypeEnum::PurpleBase, HexagonTypeEnum::PurpleBoat}};
    // Only rows 2, 4 and 6 match a lane: row 4 gets RedBase in column 0, RedBoat in column 6 and
    // sand between, while rows 3 and 5 are all sand.
    for (int row = 2; row <= 6; ++row)
      for (int column = 0; column < 7; ++column) {
        HexagonTypeEnum kind = HexagonTypeEnum::Sand;
        for (const Lane& l : lanes) {
          if (l.row != row) continue;
          if (column == 0) kind = l.base;
          if (column == 6) kind = l.boat;
        }
        HexagonScript* h = MakeTile(row, column);
        h->SetHexagonProperties(kind, kShellsPerLane);
        if (kind == HexagonTypeEnum::GreenBoat) controller->GreenBoat = h;
        if (kind == HexagonTypeEnum::RedBoat) controller->RedBoat = h;
        if (kind == HexagonTypeEnum::PurpleBoat) controller->PurpleBoat = h;
        grid[row][column] = h;
      }
    // A second pass, because a base needs the position of its boat at the far end of the row, and
    // the waiting characters need the tile in column 3.
    for (const Lane& l : lanes) {
      HexagonScript* base = grid[l.row][0];
      base->CalculationOfHexagonsAboveThePathsOfTheMainCharacters(grid[l.row][6]->placement().position());
      controller->CharacterQueueEditor(kMainsPerBase, l.base, base->CharacterSpawnPositions);
      controller->SetShellCharacters(grid[l.row][3], kShellsPerLane);
    }
    world.RunFrames(3);
    for (const Lane& l : lanes) controller->StartCharactersMovement(l.base);
  }

  // Counts group members whose agent is on the surface, whether or not they are moving. Each
  // member must have an agent, since the pointer is not checked.
  int WalkingAgents() const {
    int n = 0;
    for (const auto* group : {&controller->greenCharacters, &controller->redCharacters, &controller->purpleCharacters})
      for (const CharacterScript* c : *group)
        if (c->NavigationAgent->OnSurface()) ++n;
    return n;
  }

  World world{WorldServices{}};
  SceneAssets assets;
  CharactersController* controller = nullptr;
  // Plain pointers to components of the world's objects, valid as long as the world. Rows 0, 1 and
  // 7 to 9 stay null.
  HexagonScript* grid[10][7] = {};

 private:
  HexagonScript* MakeTile(int row, int column) {
    SceneObject* g = world.CreateObject("Hexagon " + std::to_string(row * 7 + column));
    g->layer = 7;
    // Row 4, column 3 lies at the origin; odd rows shift half a tile, so row 5, column 3 lies at x
    // = 0.5, z = -0.866.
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
    for (int k = 0; k < 12; ++k) {
      SceneObject* spot = world.CreateObject("Spawn", &g->placement);
      const float a = static_cast<float>(k) * 72.0f * kDegToRad;
      // Spot 0 is the centre, spots 1 to 5 form a ring at 0.25, and later ones reuse the same five
      // directions at 0.4.
      const float r = k == 0 ? 0.0f : (k <= 5 ? 0.25f : 0.4f);
      spot->placement.offset = Vec3(r * std::sin(a), 0.25f, r * std::cos(a));
      h->CharacterSpawnPositions.push_back(&spot->placement);
    }
    // The tile is woken only after its fields are filled, and before the caller sets its kind.
    world.WakeUpPending();
    return h;
  }
};

void BM_FrameWhileThreeGroupsWalk(benchmark::State& state) {
  auto island = std::make_unique<WalkingIsland>();
  int frames = 0;
  double agentSum = 0;
  long measured = 0;
  for (auto _ : state) {
    if (frames == kWalkFrames) {
      state.PauseTiming();
      // The old island is also destroyed here, after the new one is built, so neither cost is
      // timed.
      island = std::make_unique<WalkingIsland>();
      frames = 0;
      state.ResumeTiming();
    }
    island->world.RunFrame();
    ++frames;
    // A few dozen lookups: negligible next to the frame.
    agentSum += island->WalkingAgents();
    ++measured;
  }
  state.counters["agents"] = measured ? agentSum / static_cast<double>(measured) : 0.0;
  // A snapshot after the last frame, unlike "agents", which is a mean over all measured frames.
  state.counters["contacts"] = static_cast<double>(island->world.physics().ContactCount());
}
BENCHMARK(BM_FrameWhileThreeGroupsWalk)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
