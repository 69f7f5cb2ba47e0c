#pragma once
// The level checker. Each level file is read with the game's own reader, then built in a headless
// game so that the tiles, the rings and every colour's path are the ones the game itself computes;
// the design rules of the level set are checked on top, the ring puzzle is solved exactly, and a
// winning layout can be played through the whole game with pointer input and real walking.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "model/Enums.h"
#include "model/GameConstants.h"
#include "tools/checker/Rating.h"
#include "tools/checker/Solver.h"

namespace hh::levels {

constexpr int kLastLevelRow = 8;     // level records use rows 0..8
constexpr int kFirstRingRow = 7;     // rings wait near the camera, on rows 7..9
constexpr int kLastRingRow = 9;      // the board's last row
constexpr int kMaxRingCount = kRingFigures;
constexpr int kMaxMainsPerBase = kSpawnPlaces;  // standing places on a base
constexpr int kMaxMainsInAll = 50;   // the character pool hands out this many main characters
constexpr int kMinWaterSeconds = 5;
// Beyond the minimum, the water leaves the player time to read the board and drag every ring.
constexpr int kWaterReadingSeconds = 10;
constexpr int kWaterSecondsPerRing = 3;
// A path clearly crosses a tile when it runs this far through the tile's hexagon (and box) shrunk
// by the margin, and clearly misses it when it misses them grown by the margin; anything between
// leaves the eye in doubt whether the tile counts.
constexpr float kMinCrossing = 0.1f;
constexpr float kMinMiss = 0.05f;
// Levels after the first must not be won by dropping the rings anywhere they fit.
constexpr double kMaxRandomWinChance = 0.1;
// Number under which a file whose name carries none is built (no tutorial, no first kinds).
constexpr int kUnnumberedLevel = 6;

struct Problem {
  std::string check;  // read, format, rules, board, rings, water, path, boat, framing, solution, tutorial, kinds, set, play
  std::string message;
};

struct LevelSource {
  std::string name;  // file name or "embedded LevelData_7", for messages
  std::string path;  // the file, empty for an embedded text
  int number = 0;    // from a LevelData_N name, 0 when the name carries none
  std::optional<std::string> text;
  std::string readError;
  // The level-data number the level is built as.
  int BuildNumber() const { return number >= 1 && number <= kLevelFileCount ? number : kUnnumberedLevel; }
};

int NumberFromFileName(const std::string& fileName);
LevelSource SourceFromFile(const std::filesystem::path& file);
LevelSource SourceFromText(std::string name, int number, std::string text);
// The .json files of a folder, by level number (unnumbered ones last, by name).
std::vector<LevelSource> SourcesFromFolder(const std::filesystem::path& folder, std::string* error);
// The level texts built into the game.
std::vector<LevelSource> ShippedSources();

struct TileInfo {
  int index = -1;
  HexagonTypeEnum kind = HexagonTypeEnum::none;
  int capacity = 0;
};

struct RingInfo {
  int index = 0;
  int row = 0;
  int column = 0;
  int tile = -1;
  int count = 0;
};

struct ColourInfo {
  int colour = 0;  // 0 green, 1 red, 2 purple
  int base = -1;
  int boat = -1;
  int capacity = 0;
  int mainCharacters = 0;
  std::vector<int> path;  // the game's path list (tile indexes, in the order the game found them)
};

struct LevelReport {
  std::string name;
  int number = 0;
  bool built = false;
  int water = 0;
  std::vector<TileInfo> tiles;  // the tiles the game built, by index
  std::vector<RingInfo> rings;
  std::vector<ColourInfo> colours;
  bool solved = false;  // the solver ran
  Solution solution;
  bool rated = false;  // the puzzle has its one layout and the rating ran
  Rating rating;
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
  const TileInfo* Tile(int index) const;
  // Ground tiles on two or more paths, black tiles, rings off the paths in the layout found.
  int SharedTiles() const;
  int BlackTiles() const;
  int DecoyRings() const;
};

const char* ColourName(int colour);
const char* KindName(HexagonTypeEnum kind);

// Reads, builds and checks one level and solves its puzzle.
LevelReport CheckLevel(const LevelSource& source);
// Rules over a whole folder of levels: files 1 to 25 present.
std::vector<Problem> CheckLevelSet(const std::vector<LevelSource>& sources);

struct BoatOutcome {
  int colour = 0;
  std::string outcome;  // "sailed", "sank" or "waiting"
  float moved = 0;      // how far the boat's tile has gone from its place
};

struct PlayReport {
  std::string name;
  int number = 0;
  int screen = -1;  // screen at the end: 3 win, 4 fail
  int coins = 0;    // coins the level paid
  double decidedAt = -1;  // seconds of game time from Play to the decision
  double resultAt = -1;   // to the result screen
  double settledAt = -1;  // to the last boat sailing or sinking
  double waterLeft = 0;   // seconds of water left at the decision
  std::vector<BoatOutcome> boats;
  std::vector<int> layout;
  std::vector<Problem> problems;
  bool ok() const { return problems.empty(); }
};

// Plays a winning layout of a checked level through the whole game: the Play button, every ring
// thrown with the pointer (the tutorial places level 1's ring itself), the walk until every boat has
// sailed or sunk and the result screen has come.
PlayReport PlayLevel(const LevelSource& source, const LevelReport& checked);

nlohmann::json ToJson(const LevelReport& report);
nlohmann::json ToJson(const PlayReport& report);
std::string TileName(int index, const LevelReport* report = nullptr);
std::string DescribeCheck(const LevelReport& report);
std::string DescribeSolution(const LevelReport& report);
std::string DescribePlay(const PlayReport& report);
// The rating and the reasoning behind it, step by step.
std::string DescribeRating(const LevelReport& report);
// The levels table of docs/LEVELS.md.
std::string LevelsTable(const std::vector<LevelReport>& reports);

}  // namespace hh::levels
