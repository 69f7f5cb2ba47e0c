// Cost of rebuilding the walkable surface and of one crowd update.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/navigation/DetourNavSurface.h"

namespace {

constexpr float kRadius = 0.57735027f;
constexpr float kHeight = 0.25f;

glm::vec2 Centre(int row, int column) {
  return {static_cast<float>(column - 3) + ((row % 2) ? 0.5f : 0.0f), (4 - row) * 0.866f};
}

// A typical level: the first `count` tiles of the 10 x 7 board, row by row.
std::vector<glm::vec2> Board(int count) {
  std::vector<glm::vec2> out;
  for (int r = 0; r < 10; ++r)
    for (int c = 0; c < 7; ++c)
      if (static_cast<int>(out.size()) < count) out.push_back(Centre(r, c));
  return out;
}

void BM_BuildSurface(benchmark::State& state) {
  const std::vector<glm::vec2> hexes = Board(static_cast<int>(state.range(0)));
  hh::DetourNavSurface nav;
  for (auto _ : state) {
    nav.Build(hexes, kRadius, kHeight);
    benchmark::DoNotOptimize(nav.PolygonCount());
  }
}
BENCHMARK(BM_BuildSurface)->Arg(40)->Arg(70)->Unit(benchmark::kMicrosecond);

// Rebuilding while agents stand and walk on the surface: they are carried over each time.
void BM_BuildSurfaceWithAgents(benchmark::State& state) {
  const std::vector<glm::vec2> hexes = Board(70);
  hh::DetourNavSurface nav;
  nav.Build(hexes, kRadius, kHeight);
  for (int i = 0; i < 40; ++i) {
    const glm::vec2 c = hexes[i % hexes.size()];
    const int id = nav.AddAgent({c.x, 0.0f, c.y}, {});
    nav.SetDestination(id, {hexes[69 - i].x, 0.0f, hexes[69 - i].y});
  }
  for (auto _ : state) nav.Build(hexes, kRadius, kHeight);
}
BENCHMARK(BM_BuildSurfaceWithAgents)->Unit(benchmark::kMicrosecond);

// Agents walk back and forth between two tiles on opposite sides of the board, so they cross and
// meet each other the whole time.
void BM_UpdateWalkingAgents(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const std::vector<glm::vec2> hexes = Board(70);
  hh::DetourNavSurface nav;
  nav.Build(hexes, kRadius, kHeight);
  struct Walker {
    int id;
    glm::vec3 a, b;
    bool toB;
  };
  std::vector<Walker> walkers;
  for (int i = 0; i < count; ++i) {
    const glm::vec2 from = hexes[i % 35];
    const glm::vec2 to = hexes[69 - (i * 3) % 35];
    Walker w{nav.AddAgent({from.x, 0.0f, from.y}, {}), {from.x, 0.0f, from.y}, {to.x, 0.0f, to.y}, true};
    nav.SetDestination(w.id, w.b);
    walkers.push_back(w);
  }
  // Let the first plans settle so the loop measures walking, not start-up.
  for (int i = 0; i < 30; ++i) nav.Step(1.0f / 60.0f);
  for (auto _ : state) {
    nav.Step(1.0f / 60.0f);
    for (Walker& w : walkers)
      if (!nav.HasPath(w.id)) {
        w.toB = !w.toB;
        nav.SetDestination(w.id, w.toB ? w.b : w.a);
      }
  }
  state.counters["agents"] = count;
}
BENCHMARK(BM_UpdateWalkingAgents)->Arg(10)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
