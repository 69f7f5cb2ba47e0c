#pragma once
// Level records as the level files hold them, and their reader.
#include <climits>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace hh {

struct HexagonProperties {
  int Row = 0;
  int Column = 0;
  int HexagonType = 0;
  int BoatMaximumCapacity = 0;
  int NumberOfBaseCharacters = 0;
};

struct SimitProperties {
  int Row = 0;
  int Column = 0;
  int NumberOfShellCharactersInSimit = 0;
};

struct Properties {
  int DurationOfWaterSinking = 0;
  std::vector<HexagonProperties> ListOfHexagonProperties;
  std::vector<SimitProperties> ListOfSimitProperties;
};

// A level file that cannot be used; `field` names where the fault is ("ListOfHexagonProperties[2].Row").
class LevelFormatError : public std::runtime_error {
 public:
  LevelFormatError(std::string fieldPath, const std::string& what)
      : std::runtime_error(what), field(std::move(fieldPath)) {}
  std::string field;
};

// Something a level text leaves out that a level should not go without; the level is still built.
struct LevelWarning {
  std::string field;
  std::string what;
};

// A level file is a few kilobytes; the reader refuses texts beyond this before parsing them.
constexpr size_t kMaxLevelTextBytes = 1u << 20;

// Reads a level text. Keys match field names ignoring letter case; unknown keys are ignored; missing
// keys keep their defaults; numbers must be integers that fit 32 bits; each list holds at most one
// record per board position. Throws LevelFormatError.
class JsonModel {
 public:
  Properties DeserializeJson(const std::string& jsonText) const;
  // As above, and names in `warnings` what the text leaves out that a playable level needs (a
  // missing water time keeps its 0: the island goes under as soon as play starts).
  Properties DeserializeJson(const std::string& jsonText, std::vector<LevelWarning>& warnings) const;
};

// Grid index of a record: Row x 7 + Column, or Column when Row is 0 or less. A record far outside
// the board gives an index outside it (-1), never an overflow.
inline int GridIndex(int row, int column) {
  const long long index = row >= 1 ? static_cast<long long>(row) * 7 + column : column;
  return index >= INT_MIN && index <= INT_MAX ? static_cast<int>(index) : -1;
}

// Checks what the level build relies on: kind codes 0..10, grid indexes inside a board of
// `tileCount` tiles, each set up by one tile record at most, ring counts from 0 to `maxRingFigures`,
// main characters per base from 0 to `maxBaseCharacters` (the standing places of a tile), and
// exactly one base with exactly one boat for every colour used. Throws LevelFormatError naming the
// field.
void ValidateLevel(const Properties& level, int tileCount, int maxRingFigures, int maxBaseCharacters);

// Checks, on a level that ValidateLevel took, what any play of it needs: a water time of at least
// 1 s, at least one tile record and one ring record, and boat capacities from 0 to what the rings of
// a full board could carry (`tileCount` x `maxRingFigures`). The level checker's design rules ask
// more of a shipped level. Throws LevelFormatError naming the field.
void ValidatePlayable(const Properties& level, int tileCount, int maxRingFigures);

}  // namespace hh
