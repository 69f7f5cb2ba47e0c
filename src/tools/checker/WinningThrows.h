#pragma once
// Finds ring placements that win the level now built in a scene, from the board's own path lists and
// tile capacities (so it agrees with the game's decision by construction of its inputs, not of its
// rule), with the level checker's solver. Used by the benchmarks and the reliability tests to finish
// levels quickly.
#include <optional>
#include <vector>

namespace hh {

class GameScene;

struct RingThrow {
  int ring;  // index into SimitController::createdSimits
  int tile;  // index into HexagonController::Hexagons
};

// One throw per ring, each onto its own ground tile that takes the ring, such that every colour's
// path tiles add up to its boat's capacity; nullopt when there is none. Call it once the paths are
// complete (a frame after the build).
std::optional<std::vector<RingThrow>> FindWinningThrows(const GameScene& scene);

}  // namespace hh
