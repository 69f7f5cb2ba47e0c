// A whole level played headless from Play to the result screen: the throws of a winning plan through
// real pointer events, the decision, the walk and the 5 s to the win screen. The counter
// "x_real_time" is game seconds played per second of wall-clock time (1000 = a thousand times faster
// than real time); "frames" is the number of frames one play takes.
//
// Two builds are compared by the wall time of a play (the Time column), not by x_real_time: a build
// whose throws take more (cheap) frames plays more game time in the same layout and reads faster.
#include <benchmark/benchmark.h>

#include <chrono>
#include <stdexcept>

#include "BenchGame.h"
#include "driver/GameDriver.h"

using namespace hh;
using namespace hh::bench;

namespace {

using Clock = std::chrono::steady_clock;

void Report(benchmark::State& state, double gameSeconds, long frames, Clock::duration wall) {
  const double wallSeconds = std::chrono::duration<double>(wall).count();
  state.counters["game_s"] = benchmark::Counter(gameSeconds, benchmark::Counter::kAvgIterations);
  state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
  state.counters["x_real_time"] = wallSeconds > 0 ? gameSeconds / wallSeconds : 0.0;
}

void PlayOnce(BenchGame& game, const std::vector<RingThrow>& plan) {
  game.Throw(plan);
  if (!game.UntilResult() || game.driver.CurrentScreen() != 3)
    throw std::runtime_error("level file " + std::to_string(game.gm().levelDataCount) + " was not won");
}

void BM_LevelPlayedToTheResultScreen(benchmark::State& state) {
  const int file = static_cast<int>(state.range(0));
  BenchGame game(file);
  game.Build(file);
  const auto plan = game.Plan();
  double gameSeconds = 0;
  long frames = 0;
  Clock::duration wall{};
  for (auto _ : state) {
    state.PauseTiming();
    game.Build(file);  // play starts at once after a reset, as after Restart
    game.ForgetEvents();
    const double from = game.world().time();
    const long fromFrame = game.world().frameCount();
    state.ResumeTiming();
    const auto start = Clock::now();
    PlayOnce(game, plan);
    wall += Clock::now() - start;
    gameSeconds += game.world().time() - from;
    frames += game.world().frameCount() - fromFrame;
  }
  Report(state, gameSeconds, frames, wall);
}
BENCHMARK(BM_LevelPlayedToTheResultScreen)->DenseRange(1, 25)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 25 files one after another through Next level, as a player progresses.
void BM_AllLevelsInARow(benchmark::State& state) {
  BenchGame game(1);
  std::vector<std::vector<RingThrow>> plans;
  for (int file = 1; file <= 25; ++file) {
    game.Build(file);
    plans.push_back(game.Plan());
  }
  double gameSeconds = 0;
  long frames = 0;
  Clock::duration wall{};
  for (auto _ : state) {
    state.PauseTiming();
    game.Build(1);
    game.ForgetEvents();
    const double from = game.world().time();
    const long fromFrame = game.world().frameCount();
    state.ResumeTiming();
    const auto start = Clock::now();
    for (int file = 1; file <= 25; ++file) {
      // Plans are made before timing: each file is built the same way each time.
      game.driver.Frames(1);
      PlayOnce(game, plans[static_cast<size_t>(file - 1)]);
      if (file < 25) game.driver.Click("NextLevel");
    }
    wall += Clock::now() - start;
    gameSeconds += game.world().time() - from;
    frames += game.world().frameCount() - fromFrame;
  }
  Report(state, gameSeconds, frames, wall);
}
BENCHMARK(BM_AllLevelsInARow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
