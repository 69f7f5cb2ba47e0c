#pragma once
// Exact solver of a level's ring puzzle, the one search behind the checker, the rating, the
// generator and the tests' winning throws. Every ring goes onto its own ground tile whose capacity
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

struct SolveOptions {
  long long nodeBudget = 50'000'000;
  // Stop once this many winning layouts are found (0: count them all, and the placements too).
  long long stopAfter = 0;
  // Also count the near misses: layouts where every boat but one is exact and that one is off by at
  // most this much (0: none are counted).
  int nearMissSlack = 0;
};

struct Solution {
  bool complete = true;   // false when the search ran out of its node budget
  long long layouts = 0;  // distinct winning layouts (up to `stopAfter`)
  long long nearMisses = 0;
  // Full placements (rings told apart, every tile its own) that win, and all full placements that
  // the tiles accept: their ratio is the chance that rings dropped anywhere they fit win.
  long double winningPlacements = 0;
  long double allPlacements = 0;
  // One winning layout, ring index -> board tile index; empty when none. Of equal rings the lower
  // index goes off the paths first, then onto the paths of fewer and lower colours, then onto the
  // smaller tile; each leftover ring, largest first, onto the smallest off-path tile that takes it.
  std::vector<int> layout;
  // A second winning layout in the same form when there is one: what makes a level ambiguous.
  std::vector<int> otherLayout;
  long long nodes = 0;
};

Solution Solve(const Puzzle& puzzle, const SolveOptions& options = {});

}  // namespace hh::levels
