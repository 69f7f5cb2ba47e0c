/*
 * Checks one level in stages and gathers the findings in a LevelReport. CheckLevel reads and
 * validates the text, builds it in a headless game, reads the built board back and runs the design
 * and puzzle checks on that. A failure to read, validate or build ends the run, while later checks
 * add their problems and carry on, so one report can hold several. The report's counting methods
 * work from the tiles, paths and layout gathered there.
 */
#include "tools/checker/LevelChecker.h"

#include <algorithm>

#include "board/BoardLayout.h"
#include "game_flow/GameManager.h"
#include "model/LevelData.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/LevelGame.h"
#include "tools/checker/LevelText.h"

namespace hh::levels {

// ---------------------------------------------------------------------------------------------
// Names

const char* ColourName(int colour) {
  static const char* names[3] = {"green", "red", "purple"};
  return colour >= 0 && colour < 3 ? names[colour] : "?";
}

const char* KindName(HexagonTypeEnum kind) {
  switch (kind) {
    case HexagonTypeEnum::Sand: return "sand";
    case HexagonTypeEnum::Wood: return "wood";
    case HexagonTypeEnum::Stone: return "stone";
    case HexagonTypeEnum::Black: return "black";
    case HexagonTypeEnum::GreenBase: return "green base";
    case HexagonTypeEnum::RedBase: return "red base";
    case HexagonTypeEnum::PurpleBase: return "purple base";
    case HexagonTypeEnum::GreenBoat: return "green boat";
    case HexagonTypeEnum::RedBoat: return "red boat";
    case HexagonTypeEnum::PurpleBoat: return "purple boat";
    case HexagonTypeEnum::none: return "empty";
  }
  // Reached for a value outside the enum; with no default case, compilers can warn when a new kind
  // has no name.
  return "?";
}

std::string TileName(int index, const LevelReport* report) {
  std::string s = "tile " + std::to_string(index) + " (row " + std::to_string(index / board::kColumns) +
                  ", column " + std::to_string(index % board::kColumns);
  // The kind is left out without a report, or when the report has no such tile.
  if (report)
    if (const TileInfo* t = report->Tile(index)) s += std::string(", ") + KindName(t->kind);
  return s + ")";
}

// Null when the game built no tile there. The pointer leads into tiles, so it must not be kept
// once that list changes.
const TileInfo* LevelReport::Tile(int index) const {
  for (const TileInfo& t : tiles)
    if (t.index == index) return &t;
  return nullptr;
}

int LevelReport::SharedTiles() const {
  int n = 0;
  for (const TileInfo& t : tiles) {
    if (!IsGround(t.kind)) continue;
    int on = 0;
    // A colour counts once even if its path lists the tile twice.
    for (const ColourInfo& c : colours) on += std::count(c.path.begin(), c.path.end(), t.index) > 0 ? 1 : 0;
    if (on >= 2) ++n;
  }
  return n;
}

int LevelReport::BlackTiles() const {
  return static_cast<int>(
      std::count_if(tiles.begin(), tiles.end(), [](const TileInfo& t) { return t.kind == HexagonTypeEnum::Black; }));
}

int LevelReport::DecoyRings() const {
  int n = 0;
  // Gives 0 while no layout has been found, as the list is then empty.
  for (int tile : solution.layout) {
    bool onPath = false;
    for (const ColourInfo& c : colours) onPath = onPath || std::count(c.path.begin(), c.path.end(), tile) > 0;
    if (!onPath) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// Checking

LevelReport CheckLevel(const LevelSource& source) {
  LevelReport r;
  r.name = source.name;
  r.number = source.number;
  const Add add = [&r](const char* check, std::string message) { r.problems.push_back({check, std::move(message)}); };
  if (!source.text) {
    add("read", source.readError);
    return r;
  }
  Properties p;
  try {
    p = JsonModel().DeserializeJson(*source.text);
    ValidateLevel(p, board::kTileCount, kMaxRingCount, kMaxMainsPerBase);
  } catch (const LevelFormatError& e) {
    add("format", "field " + e.field + ": " + e.what());
    return r;
  }
  r.water = p.DurationOfWaterSinking;
  // Comes before the build, so its findings stay in the report even if the build fails.
  CheckRecords(p, r, add);

  auto game = StartGame(source, false);
  if (!game->error.empty()) {
    add("build", game->error);
    return r;
  }
  // The game can start and still have refused the level, so its own load error is asked for
  // separately.
  if (!game->scene().gameManager->levelLoadError.empty()) {
    add("build", game->scene().gameManager->levelLoadError);
    return r;
  }
  r.built = true;
  // Fills in the tiles and colours from the game, so it has to come before the checks that take
  // the report.
  ReadGame(*game, r);
  CheckGeometry(*game, r, add);
  CheckFraming(*game, r, add);
  // A file without a number is built as level 6, which skips the tutorial check, while r.number
  // stays 0.
  const int number = source.BuildNumber();
  CheckPuzzle(r, number, add);
  // Must follow CheckPuzzle, as the condition looks at the solver's result.
  if (r.solution.complete) CheckLabelsWhileLaying(*game, r, add);
  if (number == 1) CheckTutorial(r, add);
  CheckKinds(r, number, add);
  return r;
}

// Gathers the gaps into one problem: a set without 3 and 7 gives one message naming both.
// Duplicates and numbers outside the range are not reported.
std::vector<Problem> CheckLevelSet(const std::vector<LevelSource>& sources) {
  std::vector<Problem> out;
  std::vector<int> missing;
  for (int n = 1; n <= kLevelFileCount; ++n)
    if (std::none_of(sources.begin(), sources.end(), [n](const LevelSource& s) { return s.number == n; }))
      missing.push_back(n);
  if (!missing.empty())
    out.push_back({"set", "level files " + Counts(missing) + " are missing; the game needs LevelData_1 to LevelData_" +
                              std::to_string(kLevelFileCount)});
  return out;
}

}  // namespace hh::levels
