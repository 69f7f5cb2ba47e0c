#pragma once
// A headless game with one level file, shared by the checks and the play-through.
#include <filesystem>
#include <memory>
#include <string>

#include "driver/GameDriver.h"
#include "scene/GameHost.h"
#include "tools/checker/LevelChecker.h"

namespace hh {
class HexagonController;
class HexagonScript;
}  // namespace hh

namespace hh::levels {

class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct Game {
  ScratchFolder folder;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<GameDriver> driver;
  std::string error;
  GameScene& scene() { return *host->scene; }
  World& world() { return *host->world; }
};

// The game holding `source` as its only level; `error` says why it could not start.
std::unique_ptr<Game> StartGame(const LevelSource& source, bool firstRun);

// Colour 0 green, 1 red, 2 purple; null when the level does not use the colour.
HexagonScript* BaseOf(const HexagonController& hc, int colour);
HexagonScript* BoatOf(const HexagonController& hc, int colour);

// What the game built: tiles, colours and the path lists of its own analysis.
void ReadGame(Game& g, LevelReport& r);
void ReadBoard(const GameScene& scene, LevelReport& r);

}  // namespace hh::levels
