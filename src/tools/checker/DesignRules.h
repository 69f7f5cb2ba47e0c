#pragma once
// The design rules one level is checked against, each adding what it finds through `add`.
#include <functional>
#include <string>

#include "model/LevelData.h"
#include "tools/checker/LevelChecker.h"

namespace hh::levels {

struct Game;

using Add = std::function<void(const char*, std::string)>;

// The ring puzzle of a built level, for the solver.
Puzzle MakePuzzle(const LevelReport& r);

// Rules that the records alone decide.
void CheckRecords(const Properties& p, LevelReport& r, const Add& add);
// Each colour's line against the tiles the game built, the boats' way out, and what stays on the
// screen while the camera sinks (PathGeometry.cpp).
void CheckGeometry(Game& g, LevelReport& r, const Add& add);
// Solves the puzzle into `r.solution`: some layout must win, and not by chance after level 1.
void CheckPuzzle(LevelReport& r, int number, const Add& add);
void CheckTutorial(LevelReport& r, const Add& add);
void CheckKinds(LevelReport& r, int number, const Add& add);

}  // namespace hh::levels
