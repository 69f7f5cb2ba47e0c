// Reading level files and the checks the build relies on.
#include <gtest/gtest.h>

#include <string>

#include "model/LevelData.h"

using namespace hh;

TEST(JsonModel, ReadsFieldsByNameIgnoringCaseAndKeepsDefaults) {
  const Properties p = JsonModel().DeserializeJson(R"({
    "durationofwatersinking": 40, "Unknown": [1, 2, {"x": 3}],
    "ListOfHexagonProperties": [{"ROW": 2, "Column": 3, "HexagonType": 7, "BoatMaximumCapacity": 5, "extra": true},
                                {"Column": 4}],
    "listofsimitproperties": [{"row": -1, "column": 4, "NumberOfShellCharactersInSimit": 6}]})");
  EXPECT_EQ(p.DurationOfWaterSinking, 40);
  ASSERT_EQ(p.ListOfHexagonProperties.size(), 2u);
  EXPECT_EQ(p.ListOfHexagonProperties[0].Row, 2);
  EXPECT_EQ(p.ListOfHexagonProperties[0].HexagonType, 7);
  EXPECT_EQ(p.ListOfHexagonProperties[0].BoatMaximumCapacity, 5);
  EXPECT_EQ(p.ListOfHexagonProperties[0].NumberOfBaseCharacters, 0);
  EXPECT_EQ(p.ListOfHexagonProperties[1].Row, 0);
  EXPECT_EQ(p.ListOfHexagonProperties[1].HexagonType, 0);
  ASSERT_EQ(p.ListOfSimitProperties.size(), 1u);
  EXPECT_EQ(GridIndex(p.ListOfSimitProperties[0].Row, p.ListOfSimitProperties[0].Column), 4);
  const Properties empty = JsonModel().DeserializeJson("{}");
  EXPECT_EQ(empty.DurationOfWaterSinking, 0);
  EXPECT_TRUE(empty.ListOfHexagonProperties.empty());
}

TEST(JsonModel, GridIndexRule) {
  EXPECT_EQ(GridIndex(0, 4), 4);
  EXPECT_EQ(GridIndex(-1, 4), 4);
  EXPECT_EQ(GridIndex(2, 3), 17);
  EXPECT_EQ(GridIndex(4, 3), 31);
}

TEST(JsonModel, BadFilesNameTheField) {
  struct Case {
    const char* text;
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
      ADD_FAILURE() << "accepted";
    } catch (const LevelFormatError& e) {
      EXPECT_EQ(e.field, c.field);
      EXPECT_FALSE(std::string(e.what()).empty());
    }
  }
  EXPECT_EQ(JsonModel().DeserializeJson(R"({"DurationOfWaterSinking": -2147483648})").DurationOfWaterSinking,
            -2147483648);
}

TEST(ValidateLevel, RejectsWhatTheBuildCannotUse) {
  auto level = [](std::vector<HexagonProperties> tiles, std::vector<SimitProperties> rings = {}) {
    Properties p;
    p.DurationOfWaterSinking = 30;
    p.ListOfHexagonProperties = std::move(tiles);
    p.ListOfSimitProperties = std::move(rings);
    return p;
  };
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
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      ValidateLevel(c.level, 70, 12, 12);
      EXPECT_EQ(c.field, nullptr) << "accepted";
    } catch (const LevelFormatError& e) {
      ASSERT_NE(c.field, nullptr) << e.what();
      EXPECT_EQ(e.field, c.field);
    }
  }
}
