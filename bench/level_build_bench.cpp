// Cost of a level build plus reset, as Restart and Next level do it, for each of the 25 level files:
// the reset of every controller, the build from the level file, and the walkable surface (rebuilt
// during the build, when the main characters' agents are enabled). The second form adds the first
// frame after it, in which the path analysis runs and the characters are placed: the whole cost until
// the level can be played.
#include <benchmark/benchmark.h>

#include "BenchGame.h"
#include "platform/navigation/Navigation.h"

using namespace hh;
using namespace hh::bench;

namespace {

void BM_LevelBuildAndReset(benchmark::State& state) {
  const int file = static_cast<int>(state.range(0));
  BenchGame game(file);
  Navigation* nav = game.world().navigation();
  long n = 0;
  for (auto _ : state) {
    game.Build(file);
    nav->RebuildIfDirty();
    // The frame that always follows a build lets the path analysis finish; without it its waits
    // would pile up from build to build.
    state.PauseTiming();
    game.world().RunFrame();
    if (++n % 4096 == 0) game.ForgetEvents();
    state.ResumeTiming();
  }
  state.counters["rebuilds"] =
      benchmark::Counter(static_cast<double>(nav->RebuildCount()), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_LevelBuildAndReset)->DenseRange(1, 25)->Unit(benchmark::kMicrosecond);

void BM_LevelBuildResetAndFirstFrame(benchmark::State& state) {
  const int file = static_cast<int>(state.range(0));
  BenchGame game(file);
  long n = 0;
  for (auto _ : state) {
    game.Build(file);
    game.world().RunFrame();
    if (++n % 4096 == 0) game.ForgetEvents();
  }
}
BENCHMARK(BM_LevelBuildResetAndFirstFrame)->DenseRange(1, 25)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
