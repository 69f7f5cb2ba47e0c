#pragma once
// Exact solver of a level's ring puzzle. Every ring goes onto its own ground tile whose capacity
// takes it; for every colour the rings on the tiles of its path must add up to its boat's capacity,
// a tile on two paths counting for both. A winning layout is what the player sees on the path tiles:
// which ring count lies on each of them. Rings of equal count cannot be told apart, and which tiles
// off the paths hold the other rings changes nothing, so neither makes a layout of its own.
#include <utility>
#include <vector>

namespace hh::levels {

struct PuzzleTile {
  int tile = -1;       // board index
  int capacity = 0;    // largest ring the tile takes
  unsigned paths = 0;  // bit c set when the tile lies on colour c's path
};

struct Puzzle {
  std::vector<int> rings;        // shell characters of each ring, by ring index
  std::vector<PuzzleTile> tiles;  // the ground tiles of the level
  std::vector<int> boats;        // boat capacity of colour c (bit c of `paths`)
  // Rings already lying on a tile before the player starts (the tutorial's ring).
  std::vector<std::pair<int, int>> pinned;  // ring index, board tile index
};

struct Solution {
  bool complete = true;   // false when the search ran out of its node budget
  long long layouts = 0;  // distinct winning layouts
  // Full placements (rings told apart, every tile its own) that win, and all full placements that
  // the tiles accept: their ratio is the chance that rings dropped anywhere they fit win.
  long double winningPlacements = 0;
  long double allPlacements = 0;
  std::vector<int> layout;  // one winning layout, ring index -> board tile index; empty when none
  long long nodes = 0;
};

Solution Solve(const Puzzle& puzzle, long long nodeBudget = 50'000'000);

}  // namespace hh::levels
