#include "tools/checker/LevelGame.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <system_error>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "scene/GameScene.h"

namespace hh::levels {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
  std::error_code ec;
  const fs::path tmp = fs::temp_directory_path(ec);
  std::string pattern = ((ec ? fs::path("/tmp") : tmp) / "hexharbor-levels-XXXXXX").string();
  if (mkdtemp(pattern.data())) path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
  std::error_code ec;
  if (!path_.empty()) fs::remove_all(path_, ec);
}

// The level is written as LevelData_N into a folder that is the game's only level source, and the
// game starts as a player who reached level N (or, for a first run, as a new player on level 1).
std::unique_ptr<Game> StartGame(const LevelSource& source, bool firstRun) {
  auto g = std::make_unique<Game>();
  if (g->folder.path().empty()) {
    g->error = "cannot make a scratch folder for the game's level files";
    return g;
  }
  const int number = source.BuildNumber();
  const fs::path file = g->folder.path() / ("LevelData_" + std::to_string(number) + ".json");
  {
    std::ofstream out(file, std::ios::binary);
    out << source.text.value_or("");
    if (!out) {
      g->error = "cannot write " + file.string();
      return g;
    }
  }
  GameHostOptions o;
  o.levelsDir = g->folder.path();
  o.embeddedLevels = false;
  if (!firstRun) {
    o.initialSettings = {{"LevelDataCount", number}, {"ShowingLevelDataCount", number}};
    // A player who reached the level has met the kinds of the levels before it (sand on level 1,
    // wood on 2, stone on 4), so only the level's own new kind is introduced.
    for (const auto& [kind, first] : {std::pair{"Sand", 1}, std::pair{"Wood", 2}, std::pair{"Stone", 4}})
      if (number > first) o.initialSettings.emplace_back(kind, 1);
  }
  g->host = std::make_unique<GameHost>(o);
  g->driver = std::make_unique<GameDriver>(*g->host);
  g->driver->Start();
  // The path analysis runs in the frame after the build.
  g->driver->Frames(3);
  return g;
}

HexagonScript* BaseOf(const HexagonController& hc, int colour) { return hc.Bases()[static_cast<size_t>(colour)]; }
HexagonScript* BoatOf(const HexagonController& hc, int colour) { return hc.Boats()[static_cast<size_t>(colour)]; }

void ReadGame(Game& g, LevelReport& r) { ReadBoard(g.scene(), r); }

// What the game built: tiles, colours and the path lists of its own analysis.
void ReadBoard(const GameScene& scene, LevelReport& r) {
  const HexagonController& hc = *scene.hexagonController;
  std::map<const HexagonScript*, int> indexOf;
  for (size_t i = 0; i < hc.Hexagons.size(); ++i) indexOf[hc.Hexagons[i]] = static_cast<int>(i);
  std::set<int> seen;
  for (HexagonScript* h : hc.createdHexagons) {
    const int index = indexOf.at(h);
    if (!seen.insert(index).second) continue;
    r.tiles.push_back({index, h->ThisHexagonType, h->ThisHexagonMaximumShellCharacterCapacity});
  }
  std::sort(r.tiles.begin(), r.tiles.end(), [](const TileInfo& a, const TileInfo& b) { return a.index < b.index; });
  for (int c = 0; c < 3; ++c) {
    HexagonScript* base = BaseOf(hc, c);
    HexagonScript* boat = BoatOf(hc, c);
    if (!base || !boat) continue;
    ColourInfo info;
    info.colour = c;
    info.base = indexOf.at(base);
    info.boat = indexOf.at(boat);
    info.capacity = boat->BoatMaximumCapacity;
    info.mainCharacters = base->NumberOfBaseCharacters;
    for (HexagonScript* t : base->TheHexagonsAboveThePathsOfTheMainCharacters) info.path.push_back(indexOf.at(t));
    r.colours.push_back(info);
  }
}

}  // namespace hh::levels
