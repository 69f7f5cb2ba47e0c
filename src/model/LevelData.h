#pragma once
// Level records as the level files hold them, and their reader.
#include <climits>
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

// Reads a level text. Keys match field names ignoring letter case; unknown keys are ignored; missing
// keys keep their defaults; numbers must be integers that fit 32 bits. Throws LevelFormatError.
class JsonModel {
 public:
  Properties DeserializeJson(const std::string& jsonText) const;
};

// Grid index of a record: Row x 7 + Column, or Column when Row is 0 or less. A record far outside
// the board gives an index outside it (-1), never an overflow.
inline int GridIndex(int row, int column) {
  const long long index = row >= 1 ? static_cast<long long>(row) * 7 + column : column;
  return index >= INT_MIN && index <= INT_MAX ? static_cast<int>(index) : -1;
}

// Checks what the level build relies on: kind codes 0..10, grid indexes inside a board of
// `tileCount` tiles, ring counts from 0 to `maxRingFigures`, main characters per base from 0 to
// `maxBaseCharacters` (the standing places of a tile), and one base with one boat for every colour
// used. Throws LevelFormatError naming the field.
void ValidateLevel(const Properties& level, int tileCount, int maxRingFigures, int maxBaseCharacters);

}  // namespace hh
