// libFuzzer target for the level reader: any bytes either read as a level or give a LevelFormatError
// naming the field at fault; nothing else may escape. A level that passes the checks holds only
// values the level build can use.
#include <cstddef>
#include <cstdint>
#include <string>

#include "model/Enums.h"
#include "model/LevelData.h"

namespace {

constexpr int kTiles = 70;
constexpr int kRingFigures = 12;
constexpr int kSpawnPlaces = 12;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hh::Properties level;
  try {
    level = hh::JsonModel().DeserializeJson(text);
    hh::ValidateLevel(level, kTiles, kRingFigures, kSpawnPlaces);
  } catch (const hh::LevelFormatError& e) {
    // The message must say where and what.
    if (e.field.empty() || std::string(e.what()).empty()) __builtin_trap();
    return 0;
  }
  for (const hh::HexagonProperties& h : level.ListOfHexagonProperties) {
    const int index = hh::GridIndex(h.Row, h.Column);
    if (index < 0 || index >= kTiles) __builtin_trap();
    if (h.HexagonType < 0 || h.HexagonType >= hh::kHexagonTypeCount) __builtin_trap();
    if (hh::IsBase(static_cast<hh::HexagonTypeEnum>(h.HexagonType)) &&
        (h.NumberOfBaseCharacters < 0 || h.NumberOfBaseCharacters > kSpawnPlaces))
      __builtin_trap();
  }
  for (const hh::SimitProperties& s : level.ListOfSimitProperties) {
    const int index = hh::GridIndex(s.Row, s.Column);
    if (index < 0 || index >= kTiles) __builtin_trap();
    if (s.NumberOfShellCharactersInSimit < 0 || s.NumberOfShellCharactersInSimit > kRingFigures) __builtin_trap();
  }
  return 0;
}
