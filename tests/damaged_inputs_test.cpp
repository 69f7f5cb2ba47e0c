// The whole game started on damaged inputs: a settings database that is not one any more, and a
// level folder full of bad files. Each gives one clear message, the game still starts and can be
// played on, and stored progress is kept.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "board/HexagonController.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "presentation/UIManager.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "rings/DragDrop.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"
#include "test_support/TempDir.h"

using namespace hh;
namespace fs = std::filesystem;

namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// A real settings database holding progress, as bytes.
std::string DatabaseWithProgress(const fs::path& dir) {
  {
    Log log;
    SqliteSettingsStore store(dir, log);
    store.SetInt("LevelDataCount", 7);
    store.SetInt("ShowingLevelDataCount", 7);
    store.SetInt("CoinCount", 300);
  }
  return ReadFile(dir / SqliteSettingsStore::kFileName);
}

struct Damage {
  const char* name;
  std::string (*bytes)(const std::string& realDatabase);
};

const Damage kDamages[] = {
    {"random bytes",
     [](const std::string&) {
       std::string b(8192, '\0');
       unsigned x = 12345;
       for (char& c : b) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
       return b;
     }},
    {"a text file", [](const std::string&) { return std::string("LevelDataCount=7\nCoinCount=300\n"); }},
    {"cut off after the header", [](const std::string& db) { return db.substr(0, 100); }},
    {"the second page overwritten",
     [](const std::string& db) {
       std::string b = db;
       for (size_t i = 4096; i < b.size() && i < 8192; ++i) b[i] = static_cast<char>(0xA5);
       return b;
     }},
};

}  // namespace

TEST(DamagedSettingsDatabase, OneMessageAndTheGameStartsFreshWithTheFileKeptAside) {
  TempDir scratch;
  const std::string real = DatabaseWithProgress(scratch / "real");
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    TempDir data;
    const std::string bytes = d.bytes(real);
    WriteFile(data / SqliteSettingsStore::kFileName, bytes);
    {
      GameHostOptions o;
      o.dataDir = data.path();
      GameHost host(o);
      GameDriver driver(host);
      driver.Start();
      driver.Frames(2);
      ASSERT_EQ(host.log.lines.size(), 1u) << "one message, not " << host.log.lines.size();
      const std::string& message = host.log.lines.front();
      EXPECT_TRUE(Contains(message, (data / SqliteSettingsStore::kFileName).string())) << message;
      EXPECT_TRUE(Contains(message, "damaged")) << message;
      // The game starts as on a first run: start screen, level 1, the tutorial.
      EXPECT_EQ(driver.CurrentScreen(), 0);
      EXPECT_EQ(host.scene->gameManager->levelDataCount, 1);
      EXPECT_TRUE(host.scene->gameManager->isTutorialActive);
      EXPECT_FALSE(host.scene->hexagonController->createdHexagons.empty());
      ASSERT_TRUE(driver.Click("Play"));
      driver.Frames(10);
      EXPECT_EQ(driver.CurrentScreen(), 1);
    }
    // The damaged file is kept as it was found, for whoever wants to look at it.
    EXPECT_EQ(ReadFile(data / (std::string(SqliteSettingsStore::kFileName) + ".damaged-1")), bytes);
    // The fresh database keeps what this run wrote, and the next start has nothing to report.
    GameHostOptions again;
    again.dataDir = data.path();
    GameHost host(again);
    EXPECT_TRUE(host.log.lines.empty()) << host.log.lines.front();
    EXPECT_EQ(host.settings->GetInt("IsMusicEnabled", -1), 1);
  }
}

namespace {

// A level folder in which every level file is bad in its own way.
struct BadFile {
  const char* what;
  std::string text;
};

std::vector<BadFile> BadLevelFiles() {
  const std::string tile = R"({"Row":4,"Column":1,"HexagonType":4,"BoatMaximumCapacity":0,"NumberOfBaseCharacters":2})";
  const std::string boat = R"({"Row":4,"Column":5,"HexagonType":7,"BoatMaximumCapacity":3,"NumberOfBaseCharacters":0})";
  const auto level = [&](const std::string& tiles, const std::string& rings) {
    return R"({"DurationOfWaterSinking":60,"ListOfHexagonProperties":[)" + tiles + R"(],"ListOfSimitProperties":[)" +
           rings + "]}";
  };
  std::string binary;
  for (int i = 0; i < 512; ++i) binary += static_cast<char>((i * 37) & 0xff);
  return {
      {"empty", ""},
      {"not JSON", "this is not a level"},
      {"cut off", level(tile + "," + boat, "").substr(0, 60)},
      {"a list", "[1, 2, 3]"},
      {"null", "null"},
      {"binary", binary},
      {"a number as text", R"({"DurationOfWaterSinking":"60"})"},
      {"a fraction", R"({"DurationOfWaterSinking":60.5})"},
      {"too large", R"({"DurationOfWaterSinking":99999999999})"},
      {"tiles as an object", R"({"ListOfHexagonProperties":{"Row":1}})"},
      {"tiles as numbers", R"({"ListOfHexagonProperties":[1,2,3]})"},
      {"kind 11", level(R"({"Row":4,"Column":2,"HexagonType":11})", "")},
      {"kind -1", level(R"({"Row":4,"Column":2,"HexagonType":-1})", "")},
      {"row outside", level(R"({"Row":20,"Column":2,"HexagonType":0})", "")},
      {"base without boat", level(tile, "")},
      {"boat without base", level(boat, "")},
      {"13 main characters",
       level(std::string(R"({"Row":4,"Column":1,"HexagonType":4,"NumberOfBaseCharacters":13})") + "," + boat, "")},
      {"ring of 13", level(tile + "," + boat, R"({"Row":8,"Column":3,"NumberOfShellCharactersInSimit":13})")},
      {"ring of -1", level(tile + "," + boat, R"({"Row":8,"Column":3,"NumberOfShellCharactersInSimit":-1})")},
      {"ring off the board", level(tile + "," + boat, R"({"Row":12,"Column":3,"NumberOfShellCharactersInSimit":3})")},
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']')},
      {"bytes that are not UTF-8 in a key", std::string("{\"Row\xff\xfe\":1}") + "x"},
      {"a ring record that is a string", level(tile + "," + boat, R"("ring")")},
      {"two objects", level(tile + "," + boat, "") + level(tile + "," + boat, "")},
  };
}

}  // namespace

TEST(BadLevelFolder, EachBadFileGivesOneMessageAndTheGameStillStartsWithProgressKept) {
  TempDir folder;
  const std::vector<BadFile> bad = BadLevelFiles();
  ASSERT_LE(bad.size(), 24u);
  for (size_t i = 0; i < bad.size(); ++i)
    WriteFile(folder / ("LevelData_" + std::to_string(i + 1) + ".json"), bad[i].text);
  // The last one is not even a file.
  fs::create_directory(folder / "LevelData_25.json");

  for (int file = 1; file <= 25; ++file) {
    const bool aFile = file <= static_cast<int>(bad.size());
    const std::string what = aFile ? bad[static_cast<size_t>(file - 1)].what : "a folder";
    SCOPED_TRACE("LevelData_" + std::to_string(file) + ".json: " + what);
    GameHostOptions o;
    o.levelsDir = folder.path();
    o.initialSettings = {{"LevelDataCount", file}, {"ShowingLevelDataCount", 40 + file}, {"CoinCount", 120}};
    GameHost host(o);
    std::vector<std::string> reported;
    host.scene->gameManager->LevelLoadFailed.Add([&](const std::string& m) { reported.push_back(m); });
    GameDriver driver(host);
    driver.Start();

    ASSERT_EQ(host.log.lines.size(), 1u);
    const std::string& message = host.log.lines.front();
    EXPECT_EQ(reported, std::vector<std::string>{message});
    EXPECT_TRUE(Contains(message, (folder / ("LevelData_" + std::to_string(file) + ".json")).string())) << message;
    if (file != 25) {
      EXPECT_TRUE(Contains(message, "field")) << message;
    }
    // The game is up, on its start screen, and its buttons work.
    EXPECT_EQ(driver.CurrentScreen(), 0);
    ASSERT_TRUE(driver.Click("Play"));
    driver.Seconds(1);
    EXPECT_EQ(driver.CurrentScreen(), 1);
    ASSERT_TRUE(driver.Click("Settings"));
    ASSERT_TRUE(driver.Click("Restart"));  // builds the same file again: one message more
    driver.Seconds(1);
    EXPECT_EQ(driver.CurrentScreen(), 1);
    EXPECT_EQ(host.log.lines.size(), 2u);
    // Progress is what it was.
    EXPECT_EQ(host.settings->GetInt("LevelDataCount"), file);
    EXPECT_EQ(host.settings->GetInt("ShowingLevelDataCount"), 40 + file);
    EXPECT_EQ(host.settings->GetInt("CoinCount"), 120);
  }
}

namespace {

// Level files that read as JSON the game could once take, and files the game cannot read at all.
// Each case names what the one message must say.
struct BadLevelCase {
  const char* what;
  std::string text;                                  // written as the level file, unless `make` is set
  void (*make)(const fs::path& file) = nullptr;      // makes something else at the file's path
  std::vector<std::string> says;
};

std::string Tile(int row, int column, int kind, int capacity = 0, int mains = 0) {
  return "{\"Row\":" + std::to_string(row) + ",\"Column\":" + std::to_string(column) + ",\"HexagonType\":" +
         std::to_string(kind) + ",\"BoatMaximumCapacity\":" + std::to_string(capacity) +
         ",\"NumberOfBaseCharacters\":" + std::to_string(mains) + "}";
}

std::string Level(const std::vector<std::string>& tiles, const std::string& water = "\"DurationOfWaterSinking\":60,") {
  std::string list;
  for (const std::string& t : tiles) list += (list.empty() ? "" : ",") + t;
  return "{" + water + "\"ListOfHexagonProperties\":[" + list +
         "],\"ListOfSimitProperties\":[{\"Row\":8,\"Column\":3,\"NumberOfShellCharactersInSimit\":4}]}";
}

std::vector<BadLevelCase> BadLevelCases() {
  const std::string base = Tile(4, 1, 4, 0, 1), sand = Tile(4, 2, 0), boat = Tile(4, 4, 7, 4);
  std::vector<std::string> many;
  for (int i = 0; i < 71; ++i) many.push_back(Tile(1 + i / 7, i % 7, 0));
  std::vector<BadLevelCase> cases = {
      {"one position twice", Level({base, sand, Tile(4, 2, 1), boat}), nullptr,
       {"field ListOfHexagonProperties[2]", "grid index 30", "set up already by ListOfHexagonProperties[1]"}},
      {"row 0 and row -1 on one position", Level({base, sand, boat, Tile(0, 3, 0), Tile(-1, 3, 2)}), nullptr,
       {"field ListOfHexagonProperties[4]", "grid index 3"}},
      {"two green bases", Level({base, sand, boat, Tile(3, 1, 4, 0, 1)}), nullptr,
       {"field ListOfHexagonProperties[3].HexagonType", "second green base"}},
      {"two green boats", Level({base, sand, boat, Tile(3, 4, 7, 2)}), nullptr,
       {"field ListOfHexagonProperties[3].HexagonType", "second green boat"}},
      {"more records than positions", Level(many), nullptr, {"field ListOfHexagonProperties", "71 records"}},
      {"larger than 1 MB", Level({base, sand, boat}, "\"Padding\":\"" + std::string(2u << 20, 'x') + "\","), nullptr,
       {"cannot be read", "2097", "bytes"}},
      {"a folder", "", [](const fs::path& f) { fs::create_directory(f); }, {"cannot be read", "a folder"}},
      {"a link to itself", "", [](const fs::path& f) { fs::create_symlink(f.filename(), f); }, {"cannot be read"}},
  };
  // Root reads whatever the mode says, so the case only means something to other users.
  if (geteuid() != 0)
    cases.push_back({"closed to reading", Level({base, sand, boat}), [](const fs::path& f) {
                       WriteFile(f, "{}");
                       fs::permissions(f, fs::perms::none);
                     },
                     {"cannot be read"}});
  return cases;
}

// The lines of the level message as shown on the current screen, joined by spaces.
std::string ShownMessage(const GameHost& host) {
  std::string shown;
  for (const auto& o : host.world->objects()) {
    if (o->name.rfind("LevelMessageLine", 0) != 0 || !o->shownInTree()) continue;
    if (const auto* t = o->Find<ScreenText>(); t && !t->text.empty()) shown += (shown.empty() ? "" : " ") + t->text;
  }
  return shown;
}

}  // namespace

TEST(BadLevelFile, OneMessageNamingFileAndFieldOnScreenAndNoWaterRuns) {
  for (const BadLevelCase& c : BadLevelCases()) {
    SCOPED_TRACE(c.what);
    TempDir folder;
    const fs::path file = folder / "LevelData_6.json";
    if (c.make) c.make(file);
    else WriteFile(file, c.text);
    GameHostOptions o;
    o.levelsDir = folder.path();
    o.initialSettings = {{"LevelDataCount", 6}, {"ShowingLevelDataCount", 11}, {"CoinCount", 250}};
    GameHost host(o);
    GameDriver driver(host);
    driver.Start();

    ASSERT_EQ(host.log.lines.size(), 1u);
    const std::string& message = host.log.lines.front();
    EXPECT_TRUE(Contains(message, file.string())) << message;
    for (const std::string& part : c.says) EXPECT_TRUE(Contains(message, part)) << part << " in " << message;
    EXPECT_FALSE(Contains(message, "missing")) << message;  // the file is there
    EXPECT_TRUE(host.scene->hexagonController->createdHexagons.empty());

    // The player sees it on the start screen, broken into lines but word for word.
    EXPECT_EQ(driver.CurrentScreen(), 0);
    std::string flat = message;
    std::string shown = ShownMessage(host);
    for (std::string* s : {&flat, &shown}) s->erase(std::remove(s->begin(), s->end(), ' '), s->end());
    if (shown.size() > 3 && shown.compare(shown.size() - 3, 3, "...") == 0) shown.resize(shown.size() - 3);
    EXPECT_FALSE(shown.empty());
    EXPECT_EQ(flat.compare(0, shown.size(), shown), 0) << ShownMessage(host);

    // Play brings no water: the camera stays up and the time bar does not run.
    const float cameraY = host.scene->camera->placement().position().y;
    ASSERT_TRUE(driver.Click("Play"));
    driver.Seconds(3);
    EXPECT_EQ(driver.CurrentScreen(), 1);
    EXPECT_EQ(host.scene->camera->placement().position().y, cameraY);
    EXPECT_EQ(host.scene->uiManager->remaningTime, 0.0f);
    EXPECT_FALSE(ShownMessage(host).empty()) << "the play screen keeps the message";
    // A restart goes straight to the play screen, message and all, and still no water runs.
    ASSERT_TRUE(driver.Click("Settings"));
    ASSERT_TRUE(driver.Click("Restart"));
    driver.Seconds(2);
    EXPECT_EQ(driver.CurrentScreen(), 1);
    EXPECT_FALSE(ShownMessage(host).empty());
    EXPECT_EQ(host.scene->uiManager->remaningTime, 0.0f);
    EXPECT_EQ(host.scene->camera->placement().position().y, cameraY);
    EXPECT_EQ(host.log.lines.size(), 2u);

    EXPECT_EQ(host.settings->GetInt("LevelDataCount"), 6);
    EXPECT_EQ(host.settings->GetInt("ShowingLevelDataCount"), 11);
    EXPECT_EQ(host.settings->GetInt("CoinCount"), 250);
  }
}

TEST(BadLevelFile, AMissingWaterTimeIsOneWarningAndTheLevelIsBuiltWithItsZero) {
  TempDir folder;
  const fs::path file = folder / "LevelData_6.json";
  WriteFile(file, Level({Tile(4, 1, 4, 0, 1), Tile(4, 2, 0), Tile(4, 4, 7, 4)}, ""));
  GameHostOptions o;
  o.levelsDir = folder.path();
  o.initialSettings = {{"LevelDataCount", 6}, {"ShowingLevelDataCount", 6}};
  GameHost host(o);
  GameDriver driver(host);
  driver.Start();
  ASSERT_EQ(host.log.lines.size(), 1u);
  const std::string& warning = host.log.lines.front();
  EXPECT_TRUE(Contains(warning, file.string())) << warning;
  EXPECT_TRUE(Contains(warning, "field DurationOfWaterSinking")) << warning;
  EXPECT_TRUE(Contains(warning, "missing")) << warning;
  // Built as the file says, the default water time included, with nothing on the screen about it.
  EXPECT_TRUE(host.scene->gameManager->levelLoadError.empty());
  EXPECT_EQ(host.scene->hexagonController->createdHexagons.size(), 3u);
  ASSERT_TRUE(host.scene->gameManager->jsonProperties);
  EXPECT_EQ(host.scene->gameManager->jsonProperties->DurationOfWaterSinking, 0);
  EXPECT_TRUE(ShownMessage(host).empty());
  // A file that gives its water time builds without a word.
  WriteFile(file, Level({Tile(4, 1, 4, 0, 1), Tile(4, 2, 0), Tile(4, 4, 7, 4)}));
  GameHost quiet(o);
  GameDriver(quiet).Start();
  EXPECT_TRUE(quiet.log.lines.empty()) << quiet.log.lines.front();
}

// The play screen over a refused level is not a dead end: its message ends in Try again, which
// reads the file again. Still refused, the screen says so again and nothing runs; once the file is
// mended the level plays at once, and neither counts as a lost level or touches the progress.
TEST(BadLevelFile, ThePlayScreenOffersTryAgainAndPlaysTheLevelOnceItsFileIsMended) {
  TempDir folder;
  const fs::path file = folder / "LevelData_6.json";
  const std::string base = Tile(4, 1, 4, 0, 1), sand = Tile(4, 2, 0), boat = Tile(4, 4, 7, 4);
  WriteFile(file, Level({base, sand, Tile(4, 2, 1), boat}));  // one position twice
  GameHostOptions o;
  o.levelsDir = folder.path();
  o.initialSettings = {{"LevelDataCount", 6}, {"ShowingLevelDataCount", 11}, {"CoinCount", 250}};
  GameHost host(o);
  GameDriver driver(host);
  driver.Start();
  ASSERT_TRUE(driver.Click("Play"));
  driver.Seconds(1);
  ASSERT_EQ(driver.CurrentScreen(), 1);
  EXPECT_TRUE(Contains(ShownMessage(host), "grid")) << ShownMessage(host);
  ASSERT_NE(driver.FindButton("TryAgain"), nullptr) << "the play screen offers a way out";

  // Another fault now: the new message shows, still without water.
  WriteFile(file, Level({base, sand, Tile(3, 1, 4, 0, 1), boat}));
  ASSERT_TRUE(driver.Click("TryAgain"));
  driver.Seconds(2);
  EXPECT_EQ(driver.CurrentScreen(), 1);
  EXPECT_TRUE(Contains(ShownMessage(host), "second green base")) << ShownMessage(host);
  EXPECT_EQ(host.scene->uiManager->remaningTime, 0.0f);
  ASSERT_EQ(host.log.lines.size(), 2u);
  EXPECT_TRUE(Contains(host.log.lines.back(), "second green base")) << host.log.lines.back();

  // Mended: the level plays at once, the message gone and the water running.
  WriteFile(file, Level({base, sand, boat}));
  ASSERT_TRUE(driver.Click("TryAgain"));
  driver.Seconds(2);
  EXPECT_EQ(driver.CurrentScreen(), 1);
  EXPECT_TRUE(ShownMessage(host).empty()) << ShownMessage(host);
  EXPECT_TRUE(host.scene->gameManager->levelLoadError.empty());
  EXPECT_EQ(host.scene->hexagonController->createdHexagons.size(), 3u);
  EXPECT_GT(host.scene->uiManager->remaningTime, 1.5f) << "the water runs";
  EXPECT_FALSE(driver.Click("TryAgain")) << "hidden with its message";
  ASSERT_NE(driver.Ring(0), nullptr);
  EXPECT_TRUE(driver.Ring(0)->dragDrop->isDragable);

  for (const AnalyticsEvent& e : host.recordedAnalytics->events)
    EXPECT_FALSE(e.kind == AnalyticsEvent::Kind::Progression && e.status == ProgressionStatus::Fail) << e.name;
  EXPECT_EQ(host.settings->GetInt("LevelDataCount"), 6);
  EXPECT_EQ(host.settings->GetInt("ShowingLevelDataCount"), 11);
  EXPECT_EQ(host.settings->GetInt("CoinCount"), 250);
}

// On a first run the tutorial waits for its level: once the refused file is gone (the built-in level
// serves again), Try again starts the level with the tutorial's hand.
TEST(BadLevelFile, TryAgainOnAFirstRunStartsTheTutorialOnceTheLevelBuilds) {
  TempDir folder;
  const fs::path file = folder / "LevelData_1.json";
  WriteFile(file, "{\"ListOfHexagonProperties\": [");
  GameHostOptions o;
  o.levelsDir = folder.path();
  GameHost host(o);
  GameDriver driver(host);
  driver.Start();
  ASSERT_TRUE(host.scene->gameManager->isTutorialActive);
  ASSERT_TRUE(driver.Click("Play"));
  driver.Seconds(1);
  EXPECT_FALSE(host.scene->uiManager->TutorialHand->object->shown());

  fs::remove(file);
  ASSERT_TRUE(driver.Click("TryAgain"));
  driver.Seconds(0.5);
  EXPECT_TRUE(ShownMessage(host).empty()) << ShownMessage(host);
  EXPECT_TRUE(host.scene->gameManager->isTutorialActive);
  EXPECT_TRUE(host.scene->uiManager->TutorialHand->object->shownInTree()) << "the tutorial's hand shows the throw";
}
