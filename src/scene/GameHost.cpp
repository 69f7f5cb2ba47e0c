/*
 * Assembles one running game from the options: it picks a store, event sinks, level texts and an
 * ad network, builds a world over them, then a scene inside that world. The host owns the services
 * and hands the world and scene plain pointers, so the services must outlive both. Construction
 * therefore runs from services to world to scene, and teardown runs the other way.
 */
#include "scene/GameHost.h"

#include <map>

#include "board/BoardLayout.h"
#include "daily/DailyPuzzle.h"
#include "platform/world/World.h"
#include "platform/navigation/NavSurface.h"
#include "platform/outside/AdUnitIds.h"
#include "platform/outside/EmbeddedResources.h"
#include "platform/outside/JsonLinesFile.h"
#include "platform/outside/LocalAnalytics.h"
#include "platform/outside/LocalPublisherSdk.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/RecordingAds.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "scene/GameScene.h"
#if HH_NATIVE_SERVICES
#include "platform/outside/SqliteSettingsStore.h"
#endif

namespace hh {

GameHost::GameHost(const GameHostOptions& o) {
  log.echoToStderr = o.echoLog;
  log.echoNotes = o.echoNotes;
  // Without a data folder this is true whatever recordEvents says, since there is no folder to
  // hold an events file.
  const bool record = !o.dataDir || o.recordEvents;
  if (o.dataDir) {
#if HH_NATIVE_SERVICES
    settings = o.openSettings ? o.openSettings(*o.dataDir, log) : OpenSettingsStore(*o.dataDir, log);
#else
    if (o.openSettings) settings = o.openSettings(*o.dataDir, log);
    else settings = std::make_unique<MemorySettingsStore>(o.initialSettings);
#endif
    if (!record) {
      // Analytics and publisher events share one file object, so both end up in the same
      // analytics.jsonl.
      auto file = std::make_shared<JsonLinesFile>(*o.dataDir / "analytics.jsonl", log);
      analytics = std::make_unique<LocalAnalytics>(file);
      publisher = std::make_unique<LocalPublisherSdk>(file);
    }
    std::string problem;
    adUnits = std::make_unique<AdUnitIds>(LoadAdUnitIds(o.dataDir->string(), &problem));
    if (!problem.empty()) log.Write(problem);
  } else {
    // A front end's own store wins over initialSettings, which are then not read.
    settings = o.openStore ? o.openStore(log) : std::make_unique<MemorySettingsStore>(o.initialSettings);
    adUnits = std::make_unique<AdUnitIds>(AdUnitIds::Placeholders());
  }
  if (record) {
    auto a = std::make_unique<RecordingAnalytics>();
    auto p = std::make_unique<RecordingPublisherSdk>();
    // The plain pointers are taken before the moves below, which leave a and p empty.
    recordedAnalytics = a.get();
    recordedPublisher = p.get();
    analytics = std::move(a);
    publisher = std::move(p);
  }
  // The empty map replaces the built-in texts, leaving levelsDir as the only source.
  resources = o.embeddedLevels ? std::make_unique<EmbeddedResources>(o.levelsDir)
                               : std::make_unique<EmbeddedResources>(o.levelsDir, std::map<std::string, std::string>{});
  AdsNetwork* ads = o.ads;
  if (!ads) {
    recordingAds = std::make_unique<RecordingAdsNetwork>();
    ads = recordingAds.get();
  }
  WorldServices s;
  s.settings = settings.get();
  s.analytics = analytics.get();
  s.publisher = publisher.get();
  s.resources = resources.get();
  s.log = &log;
  world = std::make_unique<World>(s);
  // The surface goes in before the scene is built, because GameScene's constructor installs the
  // default one in a world that has no navigation.
  std::unique_ptr<NavSurface> surface = o.navSurface ? o.navSurface(&world->log()) : DefaultNavSurface(&world->log());
  if (surface)
    SetIslandNavigation(*world, std::move(surface));
  else
    log.Write("no walkable surface was given: the characters cannot walk");
  GameSceneOptions so;
  so.ads = ads;
  so.adUnits = adUnits.get();
  so.dailyPack = o.dailyPack;
  scene = std::make_unique<GameScene>(*world, so);
  // The scene's constructor has already woken its components, so the date arrives after
  // DailyPuzzle wakes but before the first frame.
  scene->dailyPuzzle->today = o.today;
}

GameHost::~GameHost() {
  scene.reset();
  world.reset();
}

}  // namespace hh
