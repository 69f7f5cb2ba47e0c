// libFuzzer target for the level reader and the level build. Any bytes either read as a level or
// give a LevelFormatError naming the field at fault; nothing else may escape. A level that passes
// the checks holds only values the build can use, and the game itself then builds it, plays it for
// a moment and builds it again as a restart does: the board must hold what the records say, every
// character and ring must be where the bookkeeping says, and no build may leave a listener behind
// (the faults of unchecked levels lived there: a tile set up twice kept a second tap handler).
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "model/Enums.h"
#include "model/GameConstants.h"
#include "model/LevelData.h"
#include "scene/GameHost.h"
#include "test_support/GameInvariants.h"

namespace {

namespace fs = std::filesystem;

// The level file the game builds from; any number but 1 (the tutorial) would do.
constexpr int kLevelNumber = 7;

[[noreturn]] void Fault(const std::string& what) {
  std::fprintf(stderr, "level_reader_fuzz: %s\n", what.c_str());
  __builtin_trap();
}

void Expect(const std::vector<std::string>& faults, const char* when) {
  if (!faults.empty()) Fault(std::string(when) + ": " + faults.front());
}

// A folder of its own for the level file, removed when the fuzzer ends.
const fs::path& LevelFolder() {
  static const fs::path folder = [] {
    std::string pattern = (fs::temp_directory_path() / "hh-fuzz-XXXXXX").string();
    if (!mkdtemp(pattern.data())) Fault("cannot make a temporary folder");
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(LevelFolder(), ec);
    });
    return fs::path(pattern);
  }();
  return folder;
}

// Listener counts seen so far at each moment (the screen shown decides the buttons' listeners):
// every build of any level must agree with them.
hh::test::Subscribers& Reference(const std::string& when) {
  static std::map<std::string, hh::test::Subscribers> references;
  return references[when];
}

void CheckListeners(const hh::GameHost& host, const char* when) {
  const std::string differences =
      hh::test::DifferencesFromReference(hh::test::SubscriberCounts(host), Reference(when));
  if (!differences.empty()) Fault(std::string(when) + ": listeners differ: " + differences);
}

// The board holds exactly the records: one tile per record, of the record's kind, and the bases and
// boats the records name.
void CheckBoard(const hh::GameHost& host, const hh::Properties& level) {
  const hh::HexagonController& board = *host.scene->hexagonController;
  if (board.createdHexagons.size() != level.ListOfHexagonProperties.size())
    Fault(std::to_string(board.createdHexagons.size()) + " tiles built for " +
          std::to_string(level.ListOfHexagonProperties.size()) + " records");
  hh::HexagonScript* bases[3] = {nullptr, nullptr, nullptr};
  hh::HexagonScript* boats[3] = {nullptr, nullptr, nullptr};
  for (const hh::HexagonProperties& h : level.ListOfHexagonProperties) {
    hh::HexagonScript* tile = board.Hexagons.at(static_cast<size_t>(hh::GridIndex(h.Row, h.Column)));
    const auto kind = static_cast<hh::HexagonTypeEnum>(h.HexagonType);
    if (tile->ThisHexagonType != kind) Fault("a tile is not of its record's kind");
    if (hh::IsBase(kind)) bases[h.HexagonType - static_cast<int>(hh::HexagonTypeEnum::GreenBase)] = tile;
    if (hh::IsBoat(kind)) boats[h.HexagonType - static_cast<int>(hh::HexagonTypeEnum::GreenBoat)] = tile;
  }
  const auto builtBases = board.Bases();
  const auto builtBoats = board.Boats();
  for (int c = 0; c < 3; ++c)
    if (builtBases[c] != bases[c] || builtBoats[c] != boats[c]) Fault("the board's bases or boats are not the records'");
  // Every base and boat on the board is the one the game plays its colour with: a second one would
  // fill up or stay empty unseen by the decision.
  for (const hh::HexagonScript* tile : board.createdHexagons) {
    const int kind = static_cast<int>(tile->ThisHexagonType);
    if (hh::IsBase(tile->ThisHexagonType) && builtBases[kind - static_cast<int>(hh::HexagonTypeEnum::GreenBase)] != tile)
      Fault("a base that is not its colour's base");
    if (hh::IsBoat(tile->ThisHexagonType) && builtBoats[kind - static_cast<int>(hh::HexagonTypeEnum::GreenBoat)] != tile)
      Fault("a boat that is not its colour's boat");
  }
}

void CheckGame(const hh::GameHost& host, const hh::Properties& level, const char* when) {
  const hh::GameManager& gm = *host.scene->gameManager;
  if (!gm.levelLoadError.empty()) Fault(std::string(when) + ": the reader took a level the game refuses: " + gm.levelLoadError);
  CheckBoard(host, level);
  Expect(hh::test::CharacterFaults(host), when);
  Expect(hh::test::RingFaults(host), when);
  CheckListeners(host, when);
}

hh::GameHostOptions Options(int levelNumber) {
  hh::GameHostOptions o;
  o.levelsDir = LevelFolder();
  o.initialSettings = {{"LevelDataCount", levelNumber}, {"ShowingLevelDataCount", levelNumber}};
  return o;
}

// Builds a level, plays it a little and builds it again; `level` is what the records say, when known.
void PlayLevel(const hh::GameHostOptions& options, const hh::Properties* level) {
  hh::GameHost host(options);
  hh::GameDriver driver(host);
  driver.Start();
  if (level) CheckGame(host, *level, "after the build");
  else CheckListeners(host, "after the build");
  if (!driver.Click("Play")) Fault("no Play button");
  driver.Frames(10);
  Expect(hh::test::CharacterFaults(host), "after play");
  if (!driver.Click("Settings") || !driver.Click("Restart")) Fault("no way to restart");
  driver.Frames(2);
  if (level) CheckGame(host, *level, "after a restart");
  else CheckListeners(host, "after a restart");
}

void PlayLevelText(const std::string& text, const hh::Properties& level) {
  const fs::path file = LevelFolder() / ("LevelData_" + std::to_string(kLevelNumber) + ".json");
  {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) Fault("cannot write " + file.string());
  }
  PlayLevel(Options(kLevelNumber), &level);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The shipped levels show what every build's listeners must look like.
  for (int n = 1; n <= hh::kLevelFileCount; ++n) {
    hh::GameHostOptions o = Options(n);
    o.levelsDir.reset();
    PlayLevel(o, nullptr);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  hh::Properties level;
  try {
    level = hh::JsonModel().DeserializeJson(text);
    hh::ValidateLevel(level, hh::kBoardPositions, hh::kRingFigures, hh::kSpawnPlaces);
    // What the game refuses to play, it never builds.
    hh::ValidatePlayable(level, hh::kBoardPositions, hh::kRingFigures);
  } catch (const hh::LevelFormatError& e) {
    // The message must say where and what.
    if (e.field.empty() || std::string(e.what()).empty()) __builtin_trap();
    return 0;
  }
  if (level.ListOfHexagonProperties.size() > static_cast<size_t>(hh::kBoardPositions) ||
      level.ListOfSimitProperties.size() > static_cast<size_t>(hh::kBoardPositions))
    __builtin_trap();
  for (const hh::HexagonProperties& h : level.ListOfHexagonProperties) {
    const int index = hh::GridIndex(h.Row, h.Column);
    if (index < 0 || index >= hh::kBoardPositions) __builtin_trap();
    if (h.HexagonType < 0 || h.HexagonType >= hh::kHexagonTypeCount) __builtin_trap();
    if (hh::IsBase(static_cast<hh::HexagonTypeEnum>(h.HexagonType)) &&
        (h.NumberOfBaseCharacters < 0 || h.NumberOfBaseCharacters > hh::kSpawnPlaces))
      __builtin_trap();
  }
  for (const hh::SimitProperties& s : level.ListOfSimitProperties) {
    const int index = hh::GridIndex(s.Row, s.Column);
    if (index < 0 || index >= hh::kBoardPositions) __builtin_trap();
    if (s.NumberOfShellCharactersInSimit < 0 || s.NumberOfShellCharactersInSimit > hh::kRingFigures) __builtin_trap();
  }
  PlayLevelText(text, level);
  return 0;
}
