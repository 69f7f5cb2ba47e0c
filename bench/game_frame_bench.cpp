// Cost of one frame of the whole game while the colour groups walk: the real scene (70 tiles, the
// screens, camera, sounds, ads, rings and characters) with a three-colour level decided by winning
// throws. "ThreeGroupsAtOnce" sends red and purple off with green, the worst case; "GroupsInTurn"
// is the game as played, one group after another.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "characters/CharactersController.h"

using namespace hh;
using namespace hh::bench;

namespace {

constexpr int kThreeColourLevel = 23;
// Frames measured per walk, from the decision on: the groups are on their way all along.
constexpr int kWalkFrames = 180;

void Decide(BenchGame& game, const std::vector<RingThrow>& plan, bool allAtOnce) {
  game.Build(kThreeColourLevel);
  game.driver.Frames(1);
  game.Throw(plan);
  while (!game.gm().startedGame) game.driver.Frames(1);
  if (allAtOnce) {
    CharactersController& cc = *game.host.scene->charactersController;
    cc.StartCharactersMovement(HexagonTypeEnum::RedBase);
    cc.StartCharactersMovement(HexagonTypeEnum::PurpleBase);
  }
}

int Walking(BenchGame& game) {
  const CharactersController& cc = *game.host.scene->charactersController;
  int n = 0;
  for (const auto* group : {&cc.greenCharacters, &cc.redCharacters, &cc.purpleCharacters})
    for (const CharacterScript* c : *group)
      if (c->CharacterAnimation && c->CharacterAnimation->Flag("Run")) ++n;
  return n;
}

void RunWalk(benchmark::State& state, bool allAtOnce) {
  BenchGame game(kThreeColourLevel);
  game.Build(kThreeColourLevel);
  const auto plan = game.Plan();
  Decide(game, plan, allAtOnce);
  int frames = 0;
  double walkers = 0;
  long measured = 0;
  for (auto _ : state) {
    if (frames == kWalkFrames) {
      state.PauseTiming();
      walkers += Walking(game);
      ++measured;
      game.ForgetEvents();
      Decide(game, plan, allAtOnce);
      frames = 0;
      state.ResumeTiming();
    }
    game.world().RunFrame();
    ++frames;
  }
  // Characters still walking when a measured window ends: the window lies inside the walk.
  state.counters["walking_at_end"] = measured ? walkers / static_cast<double>(measured) : 0.0;
}

void BM_GameFrameThreeGroupsAtOnce(benchmark::State& state) { RunWalk(state, true); }
BENCHMARK(BM_GameFrameThreeGroupsAtOnce)->Unit(benchmark::kMicrosecond);

void BM_GameFrameGroupsInTurn(benchmark::State& state) { RunWalk(state, false); }
BENCHMARK(BM_GameFrameGroupsInTurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
