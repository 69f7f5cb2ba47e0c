#pragma once
// How hard a level's ring puzzle is for a person. A deduction solver works like a careful player: it
// always uses the easiest kind of reasoning that still makes progress, and only when none does, it
// tries a ring on a tile and follows the easier reasoning until that runs into a contradiction. Each
// step is weighed by its tier and by how many alternatives it had to weigh; the rating is their sum.
// The weights are explained in docs/LEVELS.md.
#include <array>
#include <string>
#include <vector>

#include "tools/checker/Solver.h"

namespace hh::levels {

// The kinds of reasoning, easiest first.
enum class Tier {
  Remainder = 1,  // a boat's last open tile takes what it still lacks; a full boat's other tiles stay empty;
                  // a ring larger than what a boat still lacks stays off its path
  OneBoat = 2,    // the fillings of one boat's open tiles that reach its capacity
  NoRoom = 3,     // rings that have no room off the paths must go on them
  TwoBoats = 4,   // two boats that share a tile or compete for a scarce ring, reasoned together
  Trial = 5,      // try a ring on a tile and follow the reasoning above to a contradiction
};
constexpr int kTierCount = 5;
const char* TierName(Tier tier);

// Weight of one step of each tier, and how the alternatives it weighed add to it.
constexpr std::array<double, kTierCount> kTierWeights = {1.0, 2.0, 3.0, 5.0, 12.0};
// A step that weighed n alternatives costs weight * (1 + kAlternativesFactor * log2(n)).
constexpr double kAlternativesFactor = 0.5;

struct RatingStep {
  Tier tier = Tier::Remainder;
  int alternatives = 1;
  double cost = 0;
  std::string what;  // "green: tile 31 takes the remaining 4"
};

struct Rating {
  bool solved = false;  // the reasoning reached the one winning layout
  double score = 0;     // the sum of the steps' costs
  Tier hardest = Tier::Remainder;
  std::array<int, kTierCount> stepsOfTier{};
  long long ambiguity = 0;   // fillings that look right for one boat alone, over all boats
  long long nearMisses = 0;  // layouts where every boat is exact but one, off by one or two
  std::vector<RatingStep> steps;
};

// Rates a puzzle with exactly one winning layout (what `check` demands); `solved` is false when the
// reasoning, trials included, could not reach it.
Rating RatePuzzle(const Puzzle& puzzle);

// "37.5" and the like: the rating as the tables print it.
std::string RatingText(const Rating& rating);

}  // namespace hh::levels
