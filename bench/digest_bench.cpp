// Cost of the world's state digest, which the determinism checks take after every frame: the real
// scene with a three-colour level built and decided, its characters on their way (every object,
// collision box and navigation agent of the game folded). Compare with one frame of the game in
// game_frame_bench.
#include <benchmark/benchmark.h>

#include <stdexcept>

#include "BenchGame.h"
#include "platform/world/StateDigest.h"
#include "platform/navigation/Navigation.h"

using namespace hh;
using namespace hh::bench;

namespace {

void BM_StateDigestOfABuiltLevel(benchmark::State& state) {
  const int file = static_cast<int>(state.range(0));
  BenchGame game(file);
  game.Build(file);
  game.Throw(game.Plan());
  for (int i = 0; i < 600 && !game.gm().startedGame; ++i) game.driver.Frames(1);
  if (!game.gm().startedGame) throw std::runtime_error("level file " + std::to_string(file) + " was not decided");
  game.driver.Frames(60);  // the first group is walking

  const World& world = game.world();
  uint64_t sink = 0;
  for (auto _ : state) {
    sink ^= StateDigest(world);
    benchmark::DoNotOptimize(sink);
  }
  state.counters["objects"] = static_cast<double>(world.objects().size());
  state.counters["boxes"] = static_cast<double>(world.physics().colliders().size());
  state.counters["agents"] = static_cast<double>(world.navigation()->agents().size());
}
BENCHMARK(BM_StateDigestOfABuiltLevel)->Arg(13)->Arg(25)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
