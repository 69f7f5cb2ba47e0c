#pragma once
// A level played beside the progression, such as the daily puzzle. The game flow builds it, plays
// it and shows its result screens as it does any level, through the same board, rings, characters
// and screens; but the level text, the events it sends, what a win pays and what the result
// screens say are the side level's own, and the player's progress (level numbers, introduced
// kinds, the progression's events) stays as it was.
#include <optional>
#include <string>

namespace hh {

class SideLevel {
 public:
  virtual ~SideLevel() = default;
  // Names the level in messages ("daily puzzle 2027-01-01").
  virtual std::string Describe() const = 0;
  // The level's text, or nothing when it cannot be had.
  virtual std::optional<std::string> LevelText() const = 0;
  // Seeds the game's random generator at the build, as the level-data number does for a level.
  virtual int RandomSeed() const = 0;
  // The level has been built (also after a restart).
  virtual void Started() = 0;
  // The win screen is coming up with `award` coins earned by the walk: returns the coins to add.
  virtual int Won(int award) = 0;
  // The fail screen is coming up.
  virtual void Lost() = 0;
  // The player has gone back to the progression; its level is being built again.
  virtual void Left() = 0;
};

}  // namespace hh
