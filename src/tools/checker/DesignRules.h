#pragma once
// The design rules one level is checked against, each adding what it finds through `add`.
#include <functional>
#include <string>
#include <vector>

#include "model/LevelData.h"
#include "tools/checker/LevelChecker.h"

namespace hh::levels {

struct Game;

using Add = std::function<void(const char*, std::string)>;

// The ring puzzle of a built level, for the solver.
Puzzle MakePuzzle(const LevelReport& r);

// Rules that the records alone decide.
void CheckRecords(const Properties& p, LevelReport& r, const Add& add);
// Each colour's line against the tiles the game built and the boats' way out (PathGeometry.cpp).
void CheckGeometry(Game& g, LevelReport& r, const Add& add);

// The window shapes the game is framed for: a name ("9:16") and width over height.
struct WindowShape {
  const char* name;
  float aspect;
};
const std::vector<WindowShape>& WindowShapes();
// The camera's height when the sinking warning sounds, for a level of that water time.
float WarningHeight(float startHeight, int waterSeconds);
// Every tile, boat, base, label and waiting ring stays in the view below the top bar from the start
// until the sinking warning, in every window shape, and no waiting ring covers the island
// (Framing.cpp).
void CheckFraming(Game& g, LevelReport& r, const Add& add);
// No path sum covers another label, the counts of the tiles included, as the rings of the winning
// layout are laid one by one with the pointer (after CheckPuzzle; it plays the level on).
void CheckLabelsWhileLaying(Game& g, LevelReport& r, const Add& add);
// Solves the puzzle into `r.solution`: exactly one layout must win, and not by chance after level 1.
void CheckPuzzle(LevelReport& r, int number, const Add& add);
void CheckTutorial(LevelReport& r, const Add& add);
void CheckKinds(LevelReport& r, int number, const Add& add);

}  // namespace hh::levels
