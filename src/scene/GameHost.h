#pragma once
// One running game: its services (stored settings, analytics, publisher SDK, level texts, log, ads),
// the world and the scene. Both front ends, the tools, the tests and the benchmarks all start the
// game through it, so they run exactly the same code.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "daily/CivilDate.h"
#include "platform/outside/Services.h"
#include "scene/GameScene.h"

namespace hh {

class NavSurface;
class RecordingAnalytics;
class RecordingPublisherSdk;
class RecordingAdsNetwork;
class World;
class DailyPack;

struct GameHostOptions {
  // With a data folder: the settings database, the analytics file and ads.json live there.
  // Without: in-memory settings and recorders.
  std::optional<std::filesystem::path> dataDir;
  // How the settings database in the data folder is opened; unset: the SQLite store, written on
  // the calling thread (the desktop game puts a worker in front of it).
  std::function<std::unique_ptr<SettingsStore>(const std::filesystem::path& dataDir, Log& log)> openSettings;
  std::optional<std::filesystem::path> levelsDir;
  std::vector<std::pair<std::string, int>> initialSettings;  // in-memory settings only
  // Without a data folder: the front end's own settings store (the browser's storage); unset: in
  // memory, from initialSettings.
  std::function<std::unique_ptr<SettingsStore>(Log& log)> openStore;
  // The walkable surface the characters walk on; unset: the native one on Detour. A front end that
  // cannot link Detour (the browser build) must give one.
  std::function<std::unique_ptr<NavSurface>(Log* log)> navSurface;
  AdsNetwork* ads = nullptr;  // the recorder network when null
  bool embeddedLevels = true;  // false: only the levels folder (for checking a folder of levels)
  bool echoLog = false;    // problems on the terminal
  bool echoNotes = false;  // and routine chatter (the ad network's events) too
  // With a data folder: analytics and the publisher's SDK still go to the recorders instead of
  // analytics.jsonl (the scenario driver reports them).
  bool recordEvents = false;
  // Today where the player is, for the daily puzzle (the front ends give the local date and keep
  // it up to date on the scene's DailyPuzzle; tests and the scenario driver set it); none: unknown.
  std::optional<CivilDate> today;
  const DailyPack* dailyPack = nullptr;  // the pack built into the game when null
};

class GameHost {
 public:
  explicit GameHost(const GameHostOptions& options = {});
  ~GameHost();
  GameHost(const GameHost&) = delete;
  GameHost& operator=(const GameHost&) = delete;

  Log log;
  std::unique_ptr<SettingsStore> settings;
  std::unique_ptr<Analytics> analytics;
  std::unique_ptr<PublisherSdk> publisher;
  std::unique_ptr<Resources> resources;
  RecordingAnalytics* recordedAnalytics = nullptr;  // set when no data folder is given, or recordEvents
  RecordingPublisherSdk* recordedPublisher = nullptr;
  std::unique_ptr<RecordingAdsNetwork> recordingAds;
  std::unique_ptr<AdUnitIds> adUnits;
  std::unique_ptr<World> world;
  std::unique_ptr<GameScene> scene;
};

}  // namespace hh
