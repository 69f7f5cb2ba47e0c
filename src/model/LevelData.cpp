/*
 * Turns the JSON text of a level into a `Properties` value and checks it in three stages.
 * `DeserializeJson` judges only form: text size, syntax, value types and list lengths. It matches
 * keys against tables that pair a name with a member, so one template reads both kinds of record.
 * `ValidateLevel` then tests the values against the board and pairs bases with boats, and
 * `ValidatePlayable` runs last because it relies on kind codes already being in range. A fault
 * ends the stage at once with a `LevelFormatError` that carries the path of the field.
 */
#include "model/LevelData.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>

#include <nlohmann/json.hpp>

#include "model/Enums.h"
#include "model/GameConstants.h"

namespace hh {

namespace {

using json = nlohmann::json;

bool SameName(const std::string& a, const char* b) {
  const std::string bs(b);
  if (a.size() != bs.size()) return false;
  // The casts to unsigned char are needed because `std::tolower` is undefined for negative values,
  // which a plain char from non-ASCII text can hold.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(bs[i])))
      return false;
  return true;
}

// Writes `out` only once the value is known to fit, so a throw leaves the field as it was.
// 3000000000 is refused rather than wrapped to a negative number, and 2.0 is refused too, since
// the parser stores it as a float.
void ReadInt(const json& value, const std::string& path, int& out) {
  if (value.is_number_integer()) {
    // The parser stores non-negative integers as unsigned. Read as int64_t, 18446744073709551615
    // would become -1 and pass the range check below, so this case is tested in its own type.
    if (value.is_number_unsigned()) {
      const auto u = value.get<uint64_t>();
      if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw LevelFormatError(path, "number " + std::to_string(u) + " does not fit a 32-bit integer");
      out = static_cast<int>(u);
      return;
    }
    const auto v = value.get<int64_t>();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
      throw LevelFormatError(path, "number " + std::to_string(v) + " does not fit a 32-bit integer");
    out = static_cast<int>(v);
    return;
  }
  if (value.is_number_float()) throw LevelFormatError(path, "expected an integer, found " + value.dump());
  throw LevelFormatError(path, std::string("expected an integer, found ") + value.type_name());
}

// Fills `rec` from the keys that `fields` names; a field without a key keeps the value it came
// with. The value of an unknown key is never looked at, so it may have any type. Error paths use
// the spelling of the table, not that of the text.
template <class Record, class Fields>
void ReadRecord(const json& obj, const std::string& path, Record& rec, const Fields& fields) {
  if (!obj.is_object()) throw LevelFormatError(path, std::string("expected an object, found ") + obj.type_name());
  // The JSON object iterates in sorted key order, so when keys differ only in case the last in
  // byte order wins: with both "Row" and "row" present, "row" is read second and its value stays.
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    for (const auto& [name, member] : fields) {
      if (SameName(it.key(), name)) {
        ReadInt(it.value(), path + "." + name, rec.*member);
        break;
      }
    }
  }
}

template <class Record, class Fields>
std::vector<Record> ReadList(const json& value, const std::string& path, const Fields& fields) {
  // The type must be tested before the size, because `size()` of a JSON scalar is 1 and of an
  // object is its number of keys.
  if (!value.is_array()) throw LevelFormatError(path, std::string("expected a list, found ") + value.type_name());
  if (value.size() > static_cast<size_t>(kBoardPositions))
    throw LevelFormatError(path, std::to_string(value.size()) + " records; a level holds at most " +
                                     std::to_string(kBoardPositions) + ", one per board position");
  std::vector<Record> out;
  out.reserve(value.size());
  for (size_t i = 0; i < value.size(); ++i) {
    // A fresh record for each element, so that a field missing here gets its default and not the
    // value of the element before.
    Record rec;
    ReadRecord(value[i], path + "[" + std::to_string(i) + "]", rec, fields);
    out.push_back(rec);
  }
  return out;
}

}  // namespace

Properties JsonModel::DeserializeJson(const std::string& jsonText) const {
  std::vector<LevelWarning> ignored;
  return DeserializeJson(jsonText, ignored);
}

// `warnings` is appended to, not cleared, and only after all fields were read: a text that throws
// adds nothing to it. Value ranges beyond 32 bits are not judged here.
Properties JsonModel::DeserializeJson(const std::string& jsonText, std::vector<LevelWarning>& warnings) const {
  // Parsing takes several times the text in memory: a runaway file stops here.
  if (jsonText.size() > kMaxLevelTextBytes)
    throw LevelFormatError("(file)", "the text is " + std::to_string(jsonText.size()) + " bytes; a level file holds at most " +
                                         std::to_string(kMaxLevelTextBytes) + " (1 MB)");
  // With exceptions turned off, a syntax error comes back as a discarded value, which the next
  // line turns into the same error type as the other faults.
  json doc = json::parse(jsonText, nullptr, false);
  if (doc.is_discarded()) throw LevelFormatError("(file)", "the text is not valid JSON");
  if (!doc.is_object()) throw LevelFormatError("(file)", std::string("expected a JSON object, found ") + doc.type_name());

  using HP = HexagonProperties;
  using SP = SimitProperties;
  const std::pair<const char*, int HP::*> hexFields[] = {
      {"Row", &HP::Row},
      {"Column", &HP::Column},
      {"HexagonType", &HP::HexagonType},
      {"BoatMaximumCapacity", &HP::BoatMaximumCapacity},
      {"NumberOfBaseCharacters", &HP::NumberOfBaseCharacters}};
  const std::pair<const char*, int SP::*> simitFields[] = {
      {"Row", &SP::Row}, {"Column", &SP::Column}, {"NumberOfShellCharactersInSimit", &SP::NumberOfShellCharactersInSimit}};

  Properties p;
  bool hasWaterTime = false;
  for (auto it = doc.begin(); it != doc.end(); ++it) {
    if (SameName(it.key(), "DurationOfWaterSinking")) {
      ReadInt(it.value(), "DurationOfWaterSinking", p.DurationOfWaterSinking);
      hasWaterTime = true;
    } else if (SameName(it.key(), "ListOfHexagonProperties")) {
      p.ListOfHexagonProperties = ReadList<HP>(it.value(), "ListOfHexagonProperties", hexFields);
    } else if (SameName(it.key(), "ListOfSimitProperties")) {
      p.ListOfSimitProperties = ReadList<SP>(it.value(), "ListOfSimitProperties", simitFields);
    }
  }
  // Tests whether the key was present, not its value: an explicit 0 gives no warning here, though
  // `ValidatePlayable` refuses it as well.
  if (!hasWaterTime)
    warnings.push_back({"DurationOfWaterSinking", "is missing, so the water time is " +
                                                      std::to_string(p.DurationOfWaterSinking) +
                                                      " s: the island goes under as soon as play starts"});
  return p;
}

void ValidateLevel(const Properties& level, int tileCount, int maxRingFigures, int maxBaseCharacters) {
  // Indexed by colour in the order of `colours`. The record numbers serve the messages and are
  // read only where the matching count is above 0, so -1 is never printed.
  int bases[3] = {0, 0, 0}, boats[3] = {0, 0, 0};
  int baseRecord[3] = {-1, -1, -1}, boatRecord[3] = {-1, -1, -1};
  const char* colours[3] = {"green", "red", "purple"};
  const auto recordName = [](int i) { return "ListOfHexagonProperties[" + std::to_string(i) + "]"; };
  // A tile set up twice keeps the handlers of both set-ups, and a colour with two bases or boats
  // decides on one of each while the characters fill the other.
  std::vector<int> recordAt(static_cast<size_t>(std::max(tileCount, 0)), -1);
  for (size_t i = 0; i < level.ListOfHexagonProperties.size(); ++i) {
    const auto& h = level.ListOfHexagonProperties[i];
    const std::string path = "ListOfHexagonProperties[" + std::to_string(i) + "]";
    // Must come before the cast to the enum and the colour arithmetic below, which take the code
    // to be a known kind.
    if (h.HexagonType < 0 || h.HexagonType >= kHexagonTypeCount)
      throw LevelFormatError(path + ".HexagonType",
                             "kind code " + std::to_string(h.HexagonType) + " is outside 0 to 10");
    // Duplicates are found by grid index, not by row and column, because different pairs can name
    // one tile: row 1, column 8 and row 2, column 1 both give 15.
    const int index = GridIndex(h.Row, h.Column);
    if (index < 0 || index >= tileCount)
      throw LevelFormatError(path + ".Column", "grid index " + std::to_string(index) + " (row " +
                                                   std::to_string(h.Row) + ", column " + std::to_string(h.Column) +
                                                   ") is outside the board of " + std::to_string(tileCount) + " tiles");
    // Holds the number of the record that set up this tile, or -1 while it is free. The bounds
    // check above keeps the access inside `recordAt`.
    int& first = recordAt[static_cast<size_t>(index)];
    if (first >= 0)
      throw LevelFormatError(path, "grid index " + std::to_string(index) + " (row " + std::to_string(h.Row) +
                                       ", column " + std::to_string(h.Column) + ") is set up already by " +
                                       recordName(first));
    first = static_cast<int>(i);
    const auto kind = static_cast<HexagonTypeEnum>(h.HexagonType);
    if (IsBase(kind)) {
      if (h.NumberOfBaseCharacters < 0 || h.NumberOfBaseCharacters > maxBaseCharacters)
        throw LevelFormatError(path + ".NumberOfBaseCharacters",
                               "main character count " + std::to_string(h.NumberOfBaseCharacters) +
                                   " is outside 0 to " + std::to_string(maxBaseCharacters));
      // The subtraction gives 0, 1 or 2 only while the enum numbers the base kinds consecutively
      // in the order green, red, purple. The boat kinds below need the same; reordering either
      // would break the array indexes or the colour names.
      const int c = h.HexagonType - static_cast<int>(HexagonTypeEnum::GreenBase);
      if (bases[c] > 0)
        throw LevelFormatError(path + ".HexagonType", std::string("a second ") + colours[c] + " base; " +
                                                          recordName(baseRecord[c]) + " is the " + colours[c] +
                                                          " base already, and a colour has one");
      ++bases[c];
      baseRecord[c] = static_cast<int>(i);
    }
    if (IsBoat(kind)) {
      const int c = h.HexagonType - static_cast<int>(HexagonTypeEnum::GreenBoat);
      if (boats[c] > 0)
        throw LevelFormatError(path + ".HexagonType", std::string("a second ") + colours[c] + " boat; " +
                                                          recordName(boatRecord[c]) + " is the " + colours[c] +
                                                          " boat already, and a colour has one");
      ++boats[c];
      boatRecord[c] = static_cast<int>(i);
    }
  }
  // Waits until the whole list is read, since a boat may stand before or after its base. Second
  // ones were refused above, so a colour passes with exactly one of each or with neither.
  for (int c = 0; c < 3; ++c) {
    if (bases[c] > 0 && boats[c] == 0)
      throw LevelFormatError("ListOfHexagonProperties[" + std::to_string(baseRecord[c]) + "].HexagonType",
                             std::string("the ") + colours[c] + " base has no " + colours[c] + " boat");
    if (boats[c] > 0 && bases[c] == 0)
      throw LevelFormatError("ListOfHexagonProperties[" + std::to_string(boatRecord[c]) + "].HexagonType",
                             std::string("the ") + colours[c] + " boat has no " + colours[c] + " base");
  }
  // Ring records are checked one by one: unlike tile records, two of them may share a grid index.
  for (size_t i = 0; i < level.ListOfSimitProperties.size(); ++i) {
    const auto& s = level.ListOfSimitProperties[i];
    const std::string path = "ListOfSimitProperties[" + std::to_string(i) + "]";
    const int index = GridIndex(s.Row, s.Column);
    if (index < 0 || index >= tileCount)
      throw LevelFormatError(path + ".Column", "grid index " + std::to_string(index) + " is outside the board of " +
                                                   std::to_string(tileCount) + " tiles");
    if (s.NumberOfShellCharactersInSimit < 0 || s.NumberOfShellCharactersInSimit > maxRingFigures)
      throw LevelFormatError(path + ".NumberOfShellCharactersInSimit",
                             "ring count " + std::to_string(s.NumberOfShellCharactersInSimit) + " is outside 0 to " +
                                 std::to_string(maxRingFigures));
  }
}

void ValidatePlayable(const Properties& level, int tileCount, int maxRingFigures) {
  // What a designer may mean (a short water time, a ring of 0, a boat of 0, a level that cannot be
  // won) is left to the level checker's rules; these values leave nothing to play at all.
  if (level.DurationOfWaterSinking <= 0)
    throw LevelFormatError("DurationOfWaterSinking", "water time " + std::to_string(level.DurationOfWaterSinking) +
                                                         " s: the island would go under before play starts; a level "
                                                         "needs at least 1 s (one without the field has 0)");
  // An empty list passes `ValidateLevel`, whose loops then have nothing to refuse, so it has to be
  // caught here.
  if (level.ListOfHexagonProperties.empty())
    throw LevelFormatError("ListOfHexagonProperties", "no tile records: there is no island to play on");
  if (level.ListOfSimitProperties.empty())
    throw LevelFormatError("ListOfSimitProperties", "no ring records: with nothing to place the level is never decided");
  // A boat takes the shell characters the rings bring it, and no level's rings carry more than a full
  // board of the largest rings.
  const long long most = static_cast<long long>(std::max(tileCount, 0)) * std::max(maxRingFigures, 0);
  // `most` is multiplied in 64 bits so that large arguments do not overflow, and a negative
  // argument counts as 0. With 40 tiles and rings of up to 6 it is 240: a capacity of 240 passes
  // and 241 throws.
  for (size_t i = 0; i < level.ListOfHexagonProperties.size(); ++i) {
    const auto& h = level.ListOfHexagonProperties[i];
    // Other kinds may carry any `BoatMaximumCapacity`; it is judged only on boats, where 0 is
    // allowed.
    if (!IsBoat(static_cast<HexagonTypeEnum>(h.HexagonType))) continue;
    if (h.BoatMaximumCapacity < 0 || h.BoatMaximumCapacity > most)
      throw LevelFormatError("ListOfHexagonProperties[" + std::to_string(i) + "].BoatMaximumCapacity",
                             "boat capacity " + std::to_string(h.BoatMaximumCapacity) + " is outside 0 to " +
                                 std::to_string(most) + ", what the rings of a level can carry");
  }
}

}  // namespace hh
