/*
 * Turns compact level designs into JSON files, starts a game that reads them, and gives tests
 * short ways to drive and inspect it. A test writes its levels, calls Boot with the starting
 * settings, then moves the game on through the driver. The host and driver are null until Boot, so
 * the accessors below must not be used earlier. Members are destroyed in reverse order: the driver
 * goes before the host it was built on, and the level folder last.
 */
#pragma once
// A headless game for tests: the real scene, in-memory settings, recorders, and level files written
// into a temporary folder that overrides the shipped ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/HexagonController.h"
#include "characters/CharactersController.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/media/Audio.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"
#include "test_support/TempDir.h"

namespace hh::test {

// Kind codes of the level files, for compact level designs.
enum Kind { S = 0, W = 1, T = 2, B = 3, GB = 4, RB = 5, PB = 6, GBo = 7, RBo = 8, PBo = 9 };

// A level written compactly: tiles as {row, column, kind, capacity, main characters}, rings as
// {row, column, count}.
struct LevelSpec {
  int water = 60;
  std::vector<std::vector<int>> tiles;
  std::vector<std::vector<int>> rings;
  std::string Json() const {
    nlohmann::json j;
    j["DurationOfWaterSinking"] = water;
    j["ListOfHexagonProperties"] = nlohmann::json::array();
    // A tile needs at least its first three numbers; a missing capacity or character count becomes
    // 0. So {2, 2, S} has neither, while {2, 4, GBo, 5} has capacity 5 and no main characters.
    for (const auto& t : tiles)
      j["ListOfHexagonProperties"].push_back({{"Row", t[0]},
                                              {"Column", t[1]},
                                              {"HexagonType", t[2]},
                                              {"BoatMaximumCapacity", t.size() > 3 ? t[3] : 0},
                                              {"NumberOfBaseCharacters", t.size() > 4 ? t[4] : 0}});
    j["ListOfSimitProperties"] = nlohmann::json::array();
    for (const auto& r : rings)
      j["ListOfSimitProperties"].push_back({{"Row", r[0]}, {"Column", r[1]}, {"NumberOfShellCharactersInSimit", r[2]}});
    return j.dump();
  }
};

class GameFixture : public testing::Test {
 protected:
  TempDir levels;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<GameDriver> driver;
  std::vector<std::string> sfx;

  void WriteLevel(int number, const LevelSpec& design) { WriteLevelText(number, design.Json()); }
  void WriteLevelText(int number, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the file is complete on return.
    // The text goes in unchecked, and number 6 gives LevelData_6.json.
    std::ofstream(levels.path() / ("LevelData_" + std::to_string(number) + ".json")) << text;
  }
  // Builds the scene and runs the first frame.
  void Boot(std::vector<std::pair<std::string, int>> settings = {}) {
    GameHostOptions o;
    o.levelsDir = levels.path();
    o.initialSettings = std::move(settings);
    host = std::make_unique<GameHost>(o);
    // Subscribed before Start, so effects played in the first frame are recorded too. A channel
    // without a clip adds an empty name, keeping one entry per start.
    host->scene->soundManager->SFX->PlayStarted.Add([this](SoundChannel* s) {
      sfx.push_back(s->clip ? s->clip->name : "");
    });
    driver = std::make_unique<GameDriver>(*host);
    driver->Start();
  }
  World& world() { return *host->world; }
  GameManager& gm() { return *host->scene->gameManager; }
  HexagonController& board() { return *host->scene->hexagonController; }
  CharactersController& characters() { return *host->scene->charactersController; }
  SimitController& rings() { return *host->scene->simitController; }
  UIManager& ui() { return *host->scene->uiManager; }
  SettingsStore& store() { return *host->settings; }
  HexagonScript* Tile(int i) { return board().Hexagons[static_cast<size_t>(i)]; }
  int Screen() { return driver->CurrentScreen(); }
  void Seconds(double s) { driver->Seconds(s); }
  // Lists the progression events in recorded order, each as its status, a space and its name.
  std::vector<std::string> ProgressionNames() {
    std::vector<std::string> out;
    for (const auto& e : host->recordedAnalytics->events)
      if (e.kind == AnalyticsEvent::Kind::Progression)
        out.push_back(std::string(ToString(e.status)) + " " + e.name);
    return out;
  }
};

}  // namespace hh::test
