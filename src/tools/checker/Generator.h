#pragma once
// The level generator. Given an island (the tiles, bases, boats, black tiles and ring places of a
// level file), a target rating and a seed, it chooses the ground kinds, a hidden winning layout and
// the decoy rings, and searches until the exact solver finds exactly one winning layout, the rating
// is within the tolerance of the target without any trial and contradiction, and the whole level
// passes `check`. The same island, target and seed give the same level.
#include <cstdint>
#include <string>

#include "tools/checker/LevelChecker.h"

namespace hh::levels {

struct GenerateOptions {
  double targetRating = 10;
  uint64_t seed = 1;
  double tolerance = 0.05;  // how far off the target the rating may be, as a share of it
  // Puzzles tried before giving up; fixed, so that the result does not depend on the machine's speed.
  long maxTries = 60000;
  // At most this many decoy rings (rings off the paths in the hidden layout).
  int maxDecoys = 3;
};

struct GeneratedLevel {
  bool ok = false;
  std::string text;   // the level file, in the form of resources/LevelDatas
  LevelReport report; // `check` of the text
  long tries = 0;
  std::string error;  // why nothing was found
};

// The water time for a level: reading the board, dragging each ring, and the reasoning its rating
// asks for, rounded up to 5 s.
int FittedWaterSeconds(int rings, double rating);

// `island` is read like a level file; the level is checked as `island.BuildNumber()`.
GeneratedLevel GenerateLevel(const LevelSource& island, const GenerateOptions& options);

}  // namespace hh::levels
