// Reading level files and the checks the build relies on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/LevelData.h"

using namespace hh;

// Small JSON texts go through DeserializeJson, and hand-built Properties go through ValidateLevel
// and then ValidatePlayable. Reading and judging stay apart: the reader accepts an empty object or
// a water time of 0, which the playability cases further down refuse. Refusals arrive as a
// LevelFormatError whose field gives the path of the offending value, so the tables pair an input
// with the path it must produce. A missing water time is the softer case: it is reported through a
// list of warnings and the read still succeeds.
TEST(JsonModel, ReadsFieldsByNameIgnoringCaseAndKeepsDefaults) {
  const Properties p = JsonModel().DeserializeJson(R"({
    "durationofwatersinking": 40, "Unknown": [1, 2, {"x": 3}],
    "ListOfHexagonProperties": [{"ROW": 2, "Column": 3, "HexagonType": 7, "BoatMaximumCapacity": 5, "extra": true},
                                {"Column": 4}],
    "listofsimitproperties": [{"row": -1, "column": 4, "NumberOfShellCharactersInSimit": 6}]})");
  EXPECT_EQ(p.DurationOfWaterSinking, 40);
  // An ASSERT rather than an EXPECT, because the lines below index into the list and would read
  // past its end if a record were lost.
  ASSERT_EQ(p.ListOfHexagonProperties.size(), 2u);
  EXPECT_EQ(p.ListOfHexagonProperties[0].Row, 2);
  EXPECT_EQ(p.ListOfHexagonProperties[0].HexagonType, 7);
  EXPECT_EQ(p.ListOfHexagonProperties[0].BoatMaximumCapacity, 5);
  EXPECT_EQ(p.ListOfHexagonProperties[0].NumberOfBaseCharacters, 0);
  // The second record gives only a Column, so its other fields must hold their defaults and
  // nothing carried over from the record before it.
  EXPECT_EQ(p.ListOfHexagonProperties[1].Row, 0);
  EXPECT_EQ(p.ListOfHexagonProperties[1].HexagonType, 0);
  ASSERT_EQ(p.ListOfSimitProperties.size(), 1u);
  // The ring's row is -1, which counts as row 0, so column 4 gives position 4.
  EXPECT_EQ(GridIndex(p.ListOfSimitProperties[0].Row, p.ListOfSimitProperties[0].Column), 4);
  const Properties empty = JsonModel().DeserializeJson("{}");
  EXPECT_EQ(empty.DurationOfWaterSinking, 0);
  EXPECT_TRUE(empty.ListOfHexagonProperties.empty());
}

// Positions run row by row with seven columns to a row: row 2, column 3 is 2 * 7 + 3 = 17, and row
// 4, column 3 is 31. Row -1 lands on the same positions as row 0, which is why two records with
// different rows can still collide.
TEST(JsonModel, GridIndexRule) {
  EXPECT_EQ(GridIndex(0, 4), 4);
  EXPECT_EQ(GridIndex(-1, 4), 4);
  EXPECT_EQ(GridIndex(2, 3), 17);
  EXPECT_EQ(GridIndex(4, 3), 31);
}

TEST(JsonModel, BadFilesNameTheField) {
  struct Case {
    const char* text;
    // The path expected in the error: "(file)" when the text as a whole is unusable, otherwise the
    // list name, a zero-based index and the field. In [{"Row": 1}, 7] the second element is not an
    // object, so the path stops at ListOfHexagonProperties[1]; a null Row inside the first record
    // goes on to [0].Row.
    const char* field;
  } cases[] = {
      {"[1, 2]", "(file)"},
      {"not json", "(file)"},
      {R"({"DurationOfWaterSinking": "long"})", "DurationOfWaterSinking"},
      {R"({"DurationOfWaterSinking": 2.5})", "DurationOfWaterSinking"},
      {R"({"DurationOfWaterSinking": 4294967296})", "DurationOfWaterSinking"},
      {R"({"DurationOfWaterSinking": -2147483649})", "DurationOfWaterSinking"},
      {R"({"ListOfHexagonProperties": {}})", "ListOfHexagonProperties"},
      {R"({"ListOfHexagonProperties": [{"Row": 1}, 7]})", "ListOfHexagonProperties[1]"},
      {R"({"ListOfHexagonProperties": [{"Row": null}]})", "ListOfHexagonProperties[0].Row"},
      {R"({"ListOfSimitProperties": [{"NumberOfShellCharactersInSimit": 3000000000}]})",
       "ListOfSimitProperties[0].NumberOfShellCharactersInSimit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      JsonModel().DeserializeJson(c.text);
      // Reached only when the call above did not throw, so a bad text that is read without
      // complaint fails the test.
      ADD_FAILURE() << "accepted";
    } catch (const LevelFormatError& e) {
      EXPECT_EQ(e.field, c.field);
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
  // The lowest 32-bit value is still read; the case one below it is refused. Together they pin the
  // exact edge of the range.
  EXPECT_EQ(JsonModel().DeserializeJson(R"({"DurationOfWaterSinking": -2147483648})").DurationOfWaterSinking,
            -2147483648);
}

// What the build cannot use, and what leaves nothing to play at all.
TEST(ValidateLevel, RejectsWhatTheBuildCannotUseOrNobodyCouldPlay) {
  // Builds a level around the given tiles with a usable water time and, by default, one ring of 3,
  // so that a case spells out only what it is about. Ring values are row, column and number of
  // shell characters.
  auto level = [](std::vector<HexagonProperties> tiles, std::vector<SimitProperties> rings = {{8, 3, 3}}) {
    Properties p;
    p.DurationOfWaterSinking = 30;
    p.ListOfHexagonProperties = std::move(tiles);
    p.ListOfSimitProperties = std::move(rings);
    return p;
  };
  // Tile values are row, column, kind, boat capacity and base characters. Kinds 4, 5 and 6 are the
  // green, red and purple bases, and 7, 8 and 9 the boats of the same colours, so a base and its
  // boat differ by 3. Many cases include this pair because a base without its boat, or the
  // reverse, is refused by itself.
  const HexagonProperties greenBase{4, 1, 4, 0, 2}, greenBoat{4, 5, 7, 3, 0};
  struct Case {
    const char* name;
    Properties level;
    const char* field;  // nullptr: valid
  } cases[] = {
      {"valid", level({greenBase, greenBoat}, {{8, 3, 3}}), nullptr},
      {"kind code 11", level({greenBase, greenBoat, {3, 3, 11, 0, 0}}), "ListOfHexagonProperties[2].HexagonType"},
      {"kind code -1", level({{3, 3, -1, 0, 0}}), "ListOfHexagonProperties[0].HexagonType"},
      {"row past the board", level({{10, 0, 0, 0, 0}}), "ListOfHexagonProperties[0].Column"},
      {"negative column", level({{0, -1, 0, 0, 0}}), "ListOfHexagonProperties[0].Column"},
      {"base without boat", level({greenBase}), "ListOfHexagonProperties[0].HexagonType"},
      {"boat without base", level({{4, 5, 8, 3, 0}}), "ListOfHexagonProperties[0].HexagonType"},
      {"ring of 13", level({greenBase, greenBoat}, {{8, 3, 13}}), "ListOfSimitProperties[0].NumberOfShellCharactersInSimit"},
      {"ring of 12", level({greenBase, greenBoat}, {{8, 3, 12}}), nullptr},
      {"ring off the board", level({greenBase, greenBoat}, {{9, 7, 3}}), "ListOfSimitProperties[0].Column"},
      {"13 main characters", level({{4, 1, 4, 0, 13}, greenBoat}), "ListOfHexagonProperties[0].NumberOfBaseCharacters"},
      {"one position twice", level({greenBase, {4, 3, 0, 0, 0}, greenBoat, {4, 3, 1, 0, 0}}),
       "ListOfHexagonProperties[3]"},
      {"a base and a boat on one position", level({greenBase, {4, 1, 7, 3, 0}}), "ListOfHexagonProperties[1]"},
      {"row 0 and row -1 name one position", level({greenBase, greenBoat, {0, 4, 0, 0, 0}, {-1, 4, 1, 0, 0}}),
       "ListOfHexagonProperties[3]"},
      {"two green bases", level({greenBase, greenBoat, {3, 1, 4, 0, 1}}), "ListOfHexagonProperties[2].HexagonType"},
      {"two green boats", level({greenBase, greenBoat, {3, 5, 7, 2, 0}}), "ListOfHexagonProperties[2].HexagonType"},
      {"two red bases, one red boat", level({greenBase, greenBoat, {2, 1, 5, 0, 1}, {2, 5, 8, 2, 0}, {1, 1, 5, 0, 1}}),
       "ListOfHexagonProperties[4].HexagonType"},
      {"two purple boats, one purple base", level({greenBase, greenBoat, {2, 1, 6, 0, 1}, {2, 5, 9, 2, 0}, {1, 5, 9, 2, 0}}),
       "ListOfHexagonProperties[4].HexagonType"},
      // What the file format allows stays allowed, however odd.
      {"a negative row", level({greenBase, greenBoat, {-3, 2, 0, 0, 0}}), nullptr},
      {"a ring of 0", level({greenBase, greenBoat}, {{8, 3, 0}, {8, 4, 3}}), nullptr},
      {"a boat of 0", level({greenBase, {4, 5, 7, 0, 0}}), nullptr},
      {"another tile's capacity is not looked at", level({greenBase, greenBoat, {3, 3, 0, -5, 0}}), nullptr},
      // Values with which the level could never be played.
      {"water time 0", [&] { auto p = level({greenBase, greenBoat}); p.DurationOfWaterSinking = 0; return p; }(),
       "DurationOfWaterSinking"},
      {"the lowest water time",
       [&] { auto p = level({greenBase, greenBoat}); p.DurationOfWaterSinking = -2147483647 - 1; return p; }(),
       "DurationOfWaterSinking"},
      {"no tile records", level({}), "ListOfHexagonProperties"},
      {"no ring records", level({greenBase, greenBoat}, {}), "ListOfSimitProperties"},
      {"boat capacity -1", level({greenBase, {4, 5, 7, -1, 0}}), "ListOfHexagonProperties[1].BoatMaximumCapacity"},
      {"a boat its rings cannot fill (a level that cannot be won)", level({greenBase, {4, 5, 7, 4, 0}}), nullptr},
      {"a boat of 840, a full board of the largest rings", level({greenBase, {4, 5, 7, 840, 0}}), nullptr},
      {"a boat larger than any level's rings can fill", level({greenBase, {4, 5, 7, 841, 0}}),
       "ListOfHexagonProperties[1].BoatMaximumCapacity"},
      {"the largest boat capacity", level({greenBase, {4, 5, 7, 2147483647, 0}}, {{8, 3, 12}}),
       "ListOfHexagonProperties[1].BoatMaximumCapacity"},
      {"two rings on one position", level({greenBase, greenBoat}, {{8, 3, 2}, {8, 3, 4}}), nullptr},
      {"one of each colour", level({greenBase, greenBoat, {2, 1, 5, 0, 1}, {2, 5, 8, 2, 0}, {6, 1, 6, 0, 1}, {6, 5, 9, 2, 0}}),
       nullptr},
  };
  // A short water time is the level's own business.
  cases[0].level.DurationOfWaterSinking = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      // 70 is the number of positions, so row 10, column 0 (10 * 7 + 0 = 70) is the first one past
      // the board. The limits of 12 accept a ring of 12 and refuse a ring or a base of 13.
      ValidateLevel(c.level, 70, 12, 12);
      // The largest boat that could ever be filled is 70 positions times 12 characters, 840; a
      // capacity of 841 is refused. Whether this level's own rings can fill the boat is not a
      // reason to refuse it.
      ValidatePlayable(c.level, 70, 12);
      EXPECT_EQ(c.field, nullptr) << "accepted";
    } catch (const LevelFormatError& e) {
      // Stops here when a valid level was refused, since its null field must not reach the
      // comparison below. The message shows what the check objected to.
      ASSERT_NE(c.field, nullptr) << e.what();
      EXPECT_EQ(e.field, c.field);
    }
  }
}

namespace {

// Makes a level text holding one list with the same record repeated: "{}" with a count of 2 gives
// a list of [{},{}]. The comma goes in front of each record but the first, because JSON allows
// none after the last.
std::string Records(const char* list, int count, const std::string& record) {
  std::string text = std::string("{\"") + list + "\": [";
  for (int i = 0; i < count; ++i) text += (i ? "," : "") + record;
  return text + "]}";
}

}  // namespace

TEST(JsonModel, ReadsNoMoreThanALevelCanHold) {
  // The largest text and the longest lists that can still be levels are read.
  const std::string head = R"({"DurationOfWaterSinking": 30, "Padding": ")";
  // The 2 leaves room for the closing quote and brace, so the text comes out at exactly the limit.
  // The padding sits in a field the reader does not know and skips.
  std::string largest = head + std::string(kMaxLevelTextBytes - head.size() - 2, ' ') + "\"}";
  ASSERT_EQ(largest.size(), kMaxLevelTextBytes);
  EXPECT_EQ(JsonModel().DeserializeJson(largest).DurationOfWaterSinking, 30);
  // All 70 records name the same position, and the reader still takes them: it limits how many
  // there are, while duplicates are left to ValidateLevel.
  EXPECT_EQ(JsonModel().DeserializeJson(Records("ListOfHexagonProperties", 70, R"({"Row": 1})")).ListOfHexagonProperties.size(),
            70u);
  EXPECT_EQ(JsonModel().DeserializeJson(Records("ListOfSimitProperties", 70, "{}")).ListOfSimitProperties.size(), 70u);

  std::string tooLarge = largest;
  // The extra space goes inside the padding string, before the closing quote and brace. The text
  // stays well-formed JSON, so its size is the only ground for refusing it.
  tooLarge.insert(tooLarge.size() - 2, " ");
  struct Case {
    const char* name;
    std::string text;
    const char* field;
    // A piece of the message that must appear, which tells the limits apart. The 400000 records
    // come to about 1.2 million bytes, so the size limit must answer with "(file)" before the
    // record count is reported.
    const char* says;
  } cases[] = {
      {"a byte past 1 MB", tooLarge, "(file)", "1048577 bytes"},
      {"71 tile records", Records("ListOfHexagonProperties", 71, R"({"Row": 1})"), "ListOfHexagonProperties",
       "71 records"},
      {"400000 tile records", Records("ListOfHexagonProperties", 400000, "{}"), "(file)", "bytes"},
      {"71 ring records", Records("ListOfSimitProperties", 71, "{}"), "ListOfSimitProperties", "at most 70"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      JsonModel().DeserializeJson(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const LevelFormatError& e) {
      EXPECT_EQ(e.field, c.field);
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

// Zero alone cannot show whether the file gave a water time, so the overload with a warnings list
// reports the absence. A written 0 gives no warning, and a name in different case counts as
// present.
TEST(JsonModel, AMissingWaterTimeKeepsItsZeroAndIsNamedInAWarning) {
  struct Case {
    const char* text;
    int water;
    size_t warnings;
  } cases[] = {
      {R"({"ListOfHexagonProperties": []})", 0, 1},
      {"{}", 0, 1},
      {R"({"durationOfWaterSinking": 45})", 45, 0},
      {R"({"DurationOfWaterSinking": 0})", 0, 0},  // said, not forgotten
      {R"({"DurationOfWaterSinking": 3})", 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // A fresh list for each case, so that the count below belongs to this text alone.
    std::vector<LevelWarning> warnings;
    EXPECT_EQ(JsonModel().DeserializeJson(c.text, warnings).DurationOfWaterSinking, c.water);
    // Must stop on a wrong count, because warnings[0] is read next.
    ASSERT_EQ(warnings.size(), c.warnings);
    if (c.warnings) {
      EXPECT_EQ(warnings[0].field, "DurationOfWaterSinking");
      EXPECT_NE(warnings[0].what.find("missing"), std::string::npos) << warnings[0].what;
    }
  }
}
