// The game flow through the real scene: start-up and progression, the decision, the water timer,
// the buttons, the path highlights, the tutorial and the guards of this game's own rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "platform/outside/MemorySettingsStore.h"
#include "presentation/CameraController.h"
#include "presentation/NumberSpacing.h"
#include "presentation/UIFrameController.h"
#include "rings/DragDrop.h"
#include "test_support/GameFixture.h"
#include "test_support/GameInvariants.h"
#include "test_support/Near.h"
#include "test_support/FrameCap.h"
#include "test_support/Autoplay.h"

using namespace hh;
using namespace hh::test;

namespace {

// Green along row 4: base 29, sand 30, stone 31, boat 32 (capacity 8); sand 23 and 37 beside the
// line. Rings of 3, 5 and 4 wait on row 8.
LevelSpec GreenLine(int water = 60) {
  LevelSpec l;
  l.water = water;
  l.tiles = {{4, 1, GB, 0, 1}, {4, 2, S}, {4, 3, T}, {4, 4, GBo, 8}, {3, 2, S}, {5, 2, S}};
  l.rings = {{8, 1, 3}, {8, 3, 5}, {8, 5, 4}};
  return l;
}

class GameFlowTest : public GameFixture {
 protected:
  // Not a first run: level file 1 as shown level 1.
  void BootLevel(const LevelSpec& design, int file = 1, int shown = 1,
                 std::vector<std::pair<std::string, int>> more = {}) {
    WriteLevel(file, design);
    more.push_back({"LevelDataCount", file});
    more.push_back({"ShowingLevelDataCount", shown});
    Boot(more);
  }
  void Play() {
    ASSERT_TRUE(driver->Click("Play"));
    driver->Frames(1);
  }
  int Count(const std::string& clip) { return static_cast<int>(std::count(sfx.begin(), sfx.end(), clip)); }
};

}  // namespace

TEST_F(GameFlowTest, FirstRunBuildsLevelOneOnTheStartScreenWithTheTutorial) {
  Boot();
  EXPECT_EQ(gm().levelDataCount, 1);
  EXPECT_EQ(ui().LevelDataCount, 1);
  EXPECT_EQ(Screen(), 0);
  EXPECT_TRUE(gm().isTutorialActive);
  EXPECT_FALSE(store().HasKey("LevelDataCount"));
  EXPECT_EQ(ProgressionNames(), std::vector<std::string>{"start Level00001"});
  EXPECT_EQ(characters().availableCharacters.size() + characters().mainCharacters.size(), 50u);
}

// A stored file that could not be read holds someone's game: level 1 is built, but not as a first run.
TEST_F(GameFlowTest, AnUnreadableStoreIsNoFirstRun) {
  struct UnreadStore : MemorySettingsStore {
    bool StoredValuesUnread() const override { return true; }
  };
  GameHostOptions o;
  o.levelsDir = levels.path();
  o.dataDir = levels.path();
  o.openSettings = [](const std::filesystem::path&, Log&) { return std::make_unique<UnreadStore>(); };
  host = std::make_unique<GameHost>(o);
  driver = std::make_unique<GameDriver>(*host);
  driver->Start();
  EXPECT_EQ(gm().levelDataCount, 1);
  EXPECT_EQ(ui().LevelDataCount, 1);
  EXPECT_FALSE(gm().isTutorialActive);
  ASSERT_TRUE(driver->Click("Play"));
  driver->Frames(200);
  EXPECT_FALSE(ui().TutorialHand->object->shownInTree());
  EXPECT_TRUE(rings().createdSimits.front()->object->shownInTree()) << "no ring flies by itself";
}

TEST_F(GameFlowTest, StoredProgressAboveTheLastFileWrapsWithASeededDraw) {
  Boot({{"LevelDataCount", 30}, {"ShowingLevelDataCount", 31}});
  Random r(30);
  const int expected = r.Range(5, 25);
  EXPECT_EQ(gm().levelDataCount, expected);
  EXPECT_EQ(store().GetInt("LevelDataCount"), expected);
  EXPECT_EQ(ui().LevelDataCount, 31);
  EXPECT_FALSE(gm().isTutorialActive);
}

TEST_F(GameFlowTest, ADamagedLevelNumberBelowOneReadsAsOne) {
  Boot({{"LevelDataCount", 0}});
  EXPECT_EQ(gm().levelDataCount, 1);
  EXPECT_TRUE(gm().levelLoadError.empty());
  EXPECT_FALSE(board().createdHexagons.empty());
}

TEST_F(GameFlowTest, AMissingShownNumberReadsAsZero) {
  WriteLevel(3, GreenLine());
  Boot({{"LevelDataCount", 3}});
  EXPECT_EQ(ui().LevelDataCount, 0);
  EXPECT_EQ(ProgressionNames(), std::vector<std::string>{"start Level00000"});
}

// Each built-in level plays the track its number draws from a fresh generator, and the levels
// between them play every track (a narrower draw, leaving one track unheard, fails here).
TEST_F(GameFlowTest, EveryLevelPlaysTheTrackItsNumberDrawsAndEveryTrackIsHeard) {
  std::set<std::string> heard;
  for (int level = 1; level <= 25; ++level) {
    Boot({{"LevelDataCount", level}, {"ShowingLevelDataCount", level}});
    ASSERT_EQ(gm().levelDataCount, level);
    const Sound* clip = host->scene->soundManager->BGM->clip;
    ASSERT_NE(clip, nullptr) << "level " << level;
    Random r(level);
    EXPECT_EQ(clip->name, "music_" + std::to_string(r.Range(0, 3))) << "level " << level;
    heard.insert(clip->name);
  }
  EXPECT_EQ(heard, (std::set<std::string>{"music_0", "music_1", "music_2"}));
}

TEST_F(GameFlowTest, MusicDependsOnlyOnTheLevelFile) {
  BootLevel(GreenLine(), 7, 7);
  Random r(7);
  const std::string expected = "music_" + std::to_string(r.Range(0, 3));
  ASSERT_NE(host->scene->soundManager->BGM->clip, nullptr);
  EXPECT_EQ(host->scene->soundManager->BGM->clip->name, expected);
  // The draws after the build start from the same state every time the file is built.
  const uint32_t next = world().random().NextUInt();
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Restart"));
  EXPECT_EQ(host->scene->soundManager->BGM->clip->name, expected);
  EXPECT_EQ(world().random().NextUInt(), next);
}

TEST_F(GameFlowTest, BoatHeadingsAreRoundedHalfToEven) {
  BootLevel(GreenLine());
  HexagonScript* boat = board().GreenBoat;
  const Vec3 at = boat->placement().position();
  struct Case {
    double lookHeading;
    float expected;
  } cases[] = {{90.5, 270}, {91.5, 272}, {0, 180}, {270, 450}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lookHeading);
    const double a = c.lookHeading * 3.14159265358979323846 / 180.0;
    gm().BoatRotationAdjuster(boat, at + Vec3(static_cast<float>(std::sin(a) * 1000), 0,
                                               static_cast<float>(std::cos(a) * 1000)));
    EXPECT_NEAR(WrapDegrees(boat->placement().angles().y), WrapDegrees(c.expected), 1e-3);
  }
  // In the level the boat faces away from its base, which lies due west (-x) of it.
  BootLevel(GreenLine());
  EXPECT_NEAR(board().GreenBoat->placement().angles().y, 90, 1e-3);
}

TEST_F(GameFlowTest, AllColoursMatchedWinsAndTheAwardFollowsTheGroups) {
  BootLevel(GreenLine(), 2, 2, {{"CoinCount", 10}});
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  EXPECT_TRUE(driver->Throw(2, 23));
  EXPECT_EQ(Tile(31)->HexagonTextOfNumber->text, "5");
  driver->Frames(7);  // 0.1 s after the last placement
  EXPECT_TRUE(gm().startedGame);
  EXPECT_FALSE(gm().highlightEnable);
  EXPECT_EQ(gm().lastMovedMainCharacter, 1);  // green walks at once
  Seconds(5.0);
  EXPECT_EQ(Screen(), 3);
  EXPECT_EQ(Count("sfx_WinCase"), 1);
  const int award = static_cast<int>(characters().greenCharacters.size() - characters().mainCharacters.size() +
                                     10 * characters().mainCharacters.size());
  EXPECT_EQ(ui().NumberOfCoin, 10 + award);
  EXPECT_EQ(store().GetInt("CoinCount"), 10 + award);
}

// Stored numbers from a damaged or long-played store: coins stop at the largest int instead of
// wrapping, a negative coin count reads as none, and the shown level never wraps either.
TEST_F(GameFlowTest, ExtremeStoredCoinsStopAtTheLimitAndNegativeOnesReadAsNone) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    const char* name;
    int stored;
    int read;    // coins shown after the build
    int maxWon;  // coins after the win, when the award is larger than this many
  } cases[] = {
      {"the largest int", kMax, kMax, 0},
      {"just below it", kMax - 3, kMax - 3, 3},
      {"negative", -50, 0, -1},
      {"the lowest int", kMin, 0, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BootLevel(GreenLine(), 2, 2, {{"CoinCount", c.stored}});
    EXPECT_EQ(ui().NumberOfCoin, c.read);
    Play();
    EXPECT_TRUE(driver->Throw(0, 30));
    EXPECT_TRUE(driver->Throw(1, 31));
    EXPECT_TRUE(driver->Throw(2, 23));
    Seconds(6.0);
    ASSERT_EQ(Screen(), 3);
    const long long award = static_cast<long long>(characters().greenCharacters.size() -
                                                   characters().mainCharacters.size() +
                                                   10 * characters().mainCharacters.size());
    ASSERT_GT(award, c.maxWon);
    const int expected = static_cast<int>(std::min<long long>(static_cast<long long>(c.read) + award, kMax));
    EXPECT_EQ(ui().NumberOfCoin, expected);
    EXPECT_EQ(store().GetInt("CoinCount"), expected);
    // The win screen still shows what this level paid.
    EXPECT_EQ(ui().currentUIFrameController->CoinText->text, std::to_string(award));
  }
}

TEST_F(GameFlowTest, ExtremeShownLevelsNeverWrapAndNameNegativesWithFiveDigits) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int kMin = std::numeric_limits<int>::min();
  struct Case {
    int stored;
    const char* started;
    int next;
    const char* design;
    const char* startedNext;
  } cases[] = {
      {kMax, "start Level2147483647", kMax, "Level:2147483647:Coin", "start Level2147483647"},
      {kMax - 1, "start Level2147483646", kMax, "Level:2147483646:Coin", "start Level2147483647"},
      {-3, "start Level-00003", -2, "Level:-00003:Coin", "start Level-00002"},
      {-123456, "start Level-123456", -123455, "Level:-123456:Coin", "start Level-123455"},
      {kMin, "start Level-2147483648", kMin + 1, "Level:-2147483648:Coin", "start Level-2147483647"},
      {0, "start Level00000", 1, "Level:00000:Coin", "start Level00001"},
      {99999, "start Level99999", 100000, "Level:99999:Coin", "start Level100000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    WriteLevel(6, GreenLine());
    BootLevel(GreenLine(), 5, c.stored);
    ASSERT_EQ(ProgressionNames().front(), c.started);
    Play();
    EXPECT_TRUE(driver->Throw(0, 30));
    EXPECT_TRUE(driver->Throw(1, 31));
    EXPECT_TRUE(driver->Throw(2, 23));
    Seconds(6.0);
    ASSERT_EQ(Screen(), 3);
    // Stored when the win screen comes up, shown after Next.
    EXPECT_EQ(store().GetInt("ShowingLevelDataCount"), c.next);
    gm().ButtonCliced(ButtonEnum::NextLevelButton);
    EXPECT_EQ(ui().LevelDataCount, c.next);
    const auto& events = host->recordedAnalytics->events;
    auto design = std::find_if(events.begin(), events.end(),
                               [](const AnalyticsEvent& e) { return e.kind == AnalyticsEvent::Kind::Design; });
    ASSERT_NE(design, events.end());
    EXPECT_EQ(design->name, c.design);
    EXPECT_EQ(ProgressionNames().back(), c.startedNext);
  }
}

TEST_F(GameFlowTest, OneShellCharacterShortFailsButTheGroupsStillWalk) {
  BootLevel(GreenLine());
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));  // 3
  EXPECT_TRUE(driver->Throw(2, 31));  // 4: 7 on the path
  EXPECT_TRUE(driver->Throw(1, 23));  // 5 beside it
  driver->Frames(7);
  EXPECT_TRUE(gm().startedGame);
  EXPECT_EQ(gm().lastMovedMainCharacter, 1);
  for (SimitScript* r : rings().createdSimits) EXPECT_FALSE(r->dragDrop->isDragable);
  Seconds(5.0);
  EXPECT_EQ(Screen(), 4);
  EXPECT_EQ(Count("sfx_FailCase"), 1);
  EXPECT_EQ(Count("sfx_WinCase"), 0);
}

TEST_F(GameFlowTest, WaterRunningOutBeforeTheDecisionSinksTheIsland) {
  BootLevel(GreenLine(8));
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  Seconds(8.0);
  EXPECT_EQ(Count("sfx_IslandSinkingWarning"), 1);  // 5 s before the end
  EXPECT_EQ(Count("sfx_IslandSinking"), 1);
  Seconds(1.2);
  for (HexagonScript* h : board().createdHexagons)
    EXPECT_EQ(h->IsTheBroken, !IsBoat(h->ThisHexagonType)) << ToString(h->ThisHexagonType);
  for (SimitScript* r : rings().createdSimits) EXPECT_FALSE(r->dragDrop->isDragable);
  Seconds(4.0);
  EXPECT_EQ(Screen(), 4);
  EXPECT_EQ(Count("sfx_FailCase"), 1);
}

TEST_F(GameFlowTest, WaterRunningOutAfterTheDecisionChangesNothing) {
  BootLevel(GreenLine(12));
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  EXPECT_TRUE(driver->Throw(2, 23));
  driver->Frames(7);
  ASSERT_TRUE(gm().startedGame);
  gm().IslandSank();  // the timer's end, whether or not a boat stopped it
  Seconds(6);
  EXPECT_EQ(Count("sfx_IslandSinking"), 0);
  EXPECT_EQ(Screen(), 3);
  EXPECT_FALSE(Tile(30)->IsTheBroken);
}

TEST_F(GameFlowTest, TheWaterEndingInTheDecisionWindowDecidesNothing) {
  BootLevel(GreenLine());
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  ASSERT_TRUE(driver->Press(2));
  driver->Drag(23);
  driver->Release();  // AllSimitsUsed is 0.1 s away
  gm().IslandSank();
  driver->Frames(10);
  EXPECT_FALSE(gm().startedGame);
  EXPECT_EQ(gm().lastMovedMainCharacter, 0);  // no group walks on the sinking island
  Seconds(6);
  EXPECT_EQ(Screen(), 4);
  EXPECT_EQ(Count("sfx_WinCase"), 0);
  EXPECT_EQ(ui().NumberOfCoin, 0);
}

TEST_F(GameFlowTest, NothingIsTakenBackAfterTheDecision) {
  BootLevel(GreenLine());
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  EXPECT_TRUE(driver->Throw(2, 23));
  driver->Frames(7);
  ASSERT_TRUE(gm().startedGame);
  const size_t shells = Tile(23)->ShellCharactersThatTheHexagonHas.size();
  driver->Tap(23);
  EXPECT_EQ(Tile(23)->ShellCharactersThatTheHexagonHas.size(), shells);
  EXPECT_FALSE(rings().createdSimits[2]->object->shown());
  EXPECT_EQ(Count("sfx_Replace"), 0);
}

TEST_F(GameFlowTest, ATapBeforeTheDecisionGivesTheRingBack) {
  BootLevel(GreenLine());
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_EQ(Tile(30)->ShellCharactersThatTheHexagonHas.size(), 3u);
  driver->Tap(30);
  EXPECT_TRUE(Tile(30)->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_EQ(Tile(30)->HexagonTextOfNumber->text, "0");
  EXPECT_FALSE(Tile(30)->HexagonTextOfNumber->object->shown());
  EXPECT_TRUE(rings().createdSimits[0]->object->shown());
  EXPECT_EQ(Count("sfx_Replace"), 1);
}

// Boats and bases take no ring. The refusal gives the ring back; the boat keeps showing its number.
TEST_F(GameFlowTest, ARingRefusedByABoatLeavesTheBoatsNumberShown) {
  BootLevel(GreenLine());
  Play();
  TextLabel* label = Tile(32)->HexagonTextOfNumber;
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->object->shown());
  const std::string number = label->text;
  EXPECT_TRUE(driver->Throw(0, 32));
  EXPECT_EQ(Count("sfx_Replace"), 1) << "the boat refused the ring";
  EXPECT_TRUE(rings().createdSimits[0]->object->shown());
  EXPECT_TRUE(label->object->shown());
  EXPECT_EQ(label->text, number);
}

// The settings screen locks the rings. A ring held at that moment goes back to wait, so that
// neither the release made on the settings screen nor the Resume leaves it floating after a pointer
// that holds nothing.
TEST_F(GameFlowTest, SettingsWhileARingIsHeldPutsItBack) {
  BootLevel(GreenLine());
  Play();
  SimitScript* ring = rings().createdSimits[0];
  ASSERT_TRUE(driver->Press(0));
  ASSERT_TRUE(driver->Drag(30));
  ASSERT_TRUE(driver->Click("Settings"));
  auto expectWaiting = [&] {
    EXPECT_FALSE(ring->dragDrop->Dragging);
    EXPECT_TRUE(ring->object->shown());
    EXPECT_NEAR(ring->placement().position().x, ring->StartPos.x, 1e-4f);
    EXPECT_NEAR(ring->placement().position().z, ring->StartPos.z, 1e-4f);
  };
  expectWaiting();
  driver->Release();
  ASSERT_TRUE(driver->Click("Resume"));
  driver->Frames(30);
  expectWaiting();
  EXPECT_TRUE(Tile(30)->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_TRUE(driver->Throw(0, 30)) << "it can be dragged again";
  EXPECT_EQ(Tile(30)->ShellCharactersThatTheHexagonHas.size(), 3u);
}

TEST_F(GameFlowTest, SettingsThenResumeReturnsWhereItCameFrom) {
  BootLevel(GreenLine());
  ASSERT_TRUE(driver->Click("Settings"));
  EXPECT_EQ(Screen(), 2);
  EXPECT_EQ(world().timeScale, 0.0f);
  ASSERT_TRUE(driver->Click("Resume"));
  EXPECT_EQ(Screen(), 0);
  EXPECT_EQ(world().timeScale, 1.0f);
  for (SimitScript* r : rings().createdSimits) EXPECT_FALSE(r->dragDrop->isDragable);

  Play();
  ASSERT_TRUE(driver->Click("Settings"));
  for (SimitScript* r : rings().createdSimits) EXPECT_FALSE(r->dragDrop->isDragable);
  const float camY = host->scene->camera->placement().position().y;
  Seconds(3);  // the water holds
  EXPECT_EQ(host->scene->camera->placement().position().y, camY);
  ASSERT_TRUE(driver->Click("Resume"));
  EXPECT_EQ(Screen(), 1);
  for (SimitScript* r : rings().createdSimits) EXPECT_TRUE(r->dragDrop->isDragable);
  Seconds(1);
  EXPECT_LT(host->scene->camera->placement().position().y, camY);
}

TEST_F(GameFlowTest, RestartSendsTheFailEventsAndRebuildsTheLevelInPlay) {
  BootLevel(GreenLine(), 5, 8);
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Restart"));
  EXPECT_EQ(ProgressionNames(), (std::vector<std::string>{"start Level00008", "fail Level00008", "start Level00008"}));
  ASSERT_GE(host->recordedPublisher->events.size(), 2u);
  EXPECT_EQ(host->recordedPublisher->events[1].kind, PublisherEvent::Kind::LevelFailed);
  EXPECT_EQ(host->recordedPublisher->events[1].level, 8);
  EXPECT_EQ(gm().levelDataCount, 5);
  EXPECT_EQ(store().GetInt("LevelDataCount"), 5);
  EXPECT_EQ(Screen(), 1);
  EXPECT_EQ(world().timeScale, 1.0f);
  EXPECT_TRUE(Tile(30)->ShellCharactersThatTheHexagonHas.empty());
  for (SimitScript* r : rings().createdSimits) EXPECT_TRUE(r->dragDrop->isDragable);
  const float camY = host->scene->camera->placement().position().y;
  Seconds(1);
  EXPECT_LT(host->scene->camera->placement().position().y, camY);  // the water runs at once
}

// Progress is stored as the win screen comes up, so quitting there keeps the level; Next level then
// sends its events and moves on without storing again. From the last file the follower is the draw
// from 5 to 24 seeded with 26.
TEST_F(GameFlowTest, TheWinScreenStoresTheNextLevelAndNextLevelOnlyMovesOn) {
  BootLevel(GreenLine(), 25, 12, {{"CoinCount", 140}, {"RuleHintFillBoatsLearned", 1}, {"RuleHintEveryRingLearned", 1}});
  std::vector<std::string> written;
  store().Written.Add([&](const std::string& key, int) { written.push_back(key); });
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  EXPECT_TRUE(driver->Throw(2, 23));
  Seconds(5.2);
  ASSERT_EQ(Screen(), 3);
  EXPECT_EQ(written, (std::vector<std::string>{"CoinCount", "LevelDataCount", "ShowingLevelDataCount"}));
  EXPECT_EQ(store().GetInt("LevelDataCount"), 18);
  EXPECT_EQ(store().GetInt("ShowingLevelDataCount"), 13);
  EXPECT_EQ(gm().levelDataCount, 25) << "the level on the screen is still the one won";
  EXPECT_EQ(ui().LevelDataCount, 12);
  const int coins = ui().NumberOfCoin;

  written.clear();
  ASSERT_TRUE(driver->Click("NextLevel"));
  // Only the next level's build writes (a ground kind met for the first time).
  for (const std::string& key : written) EXPECT_TRUE(key != "LevelDataCount" && key != "ShowingLevelDataCount") << key;
  const auto& events = host->recordedAnalytics->events;
  auto design = std::find_if(events.begin(), events.end(),
                             [](const AnalyticsEvent& e) { return e.kind == AnalyticsEvent::Kind::Design; });
  ASSERT_NE(design, events.end());
  EXPECT_EQ(design->name, "Level:00012:Coin");
  EXPECT_EQ(design->value, static_cast<float>(coins));
  EXPECT_EQ(ProgressionNames(),
            (std::vector<std::string>{"start Level00012", "complete Level00012", "start Level00013"}));
  const auto& published = host->recordedPublisher->events;
  ASSERT_EQ(published.size(), 3u);
  EXPECT_EQ(published[1].kind, PublisherEvent::Kind::LevelCompleted);
  EXPECT_EQ(published[1].level, 12);
  EXPECT_EQ(published[2].level, 13);
  EXPECT_EQ(gm().levelDataCount, 18);
  EXPECT_EQ(ui().LevelDataCount, 13);
}

TEST_F(GameFlowTest, QuittingOnTheWinScreenKeepsTheLevelWon) {
  BootLevel(GreenLine(), 5, 5);
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  EXPECT_TRUE(driver->Throw(2, 23));
  Seconds(5.2);
  ASSERT_EQ(Screen(), 3);
  // The window closes here; the next start reads what was stored.
  std::vector<std::pair<std::string, int>> kept;
  for (const char* key : {"LevelDataCount", "ShowingLevelDataCount", "CoinCount"})
    kept.push_back({key, store().GetInt(key)});
  WriteLevel(6, GreenLine());
  Boot(kept);
  EXPECT_EQ(gm().levelDataCount, 6);
  EXPECT_EQ(ui().LevelDataCount, 6);
  EXPECT_FALSE(gm().isTutorialActive);
  EXPECT_EQ(ProgressionNames(), std::vector<std::string>{"start Level00006"});
}

TEST_F(GameFlowTest, AWaterTimeBelowFiveWarnsInTheNextFrame) {
  BootLevel(GreenLine(3));
  ASSERT_TRUE(driver->Click("Play"));
  EXPECT_EQ(Count("sfx_IslandSinkingWarning"), 0);
  driver->Frames(1);
  EXPECT_EQ(Count("sfx_IslandSinkingWarning"), 1);
}

TEST_F(GameFlowTest, PathHighlightTimelineAndOneMoreSlideAfterTheDecision) {
  BootLevel(GreenLine());
  FlatPicture* h = gm().Highlights[0];
  const Vec3 base = Tile(29)->placement().position(), boat = Tile(32)->placement().position();
  auto at = [&](double t) {  // runs until t seconds after the build
    driver->Frames(static_cast<int>(std::lround(t * 60)) - static_cast<int>(world().frameCount()));
  };
  ExpectNear(h->placement().position(), {base.x, 0.5f, base.z});
  EXPECT_TRUE(h->object->shown());
  EXPECT_NEAR(h->placement().angles().x, 90, 1e-3);
  EXPECT_NEAR(h->placement().angles().y, 90, 1e-3);
  at(2.0);
  ExpectNear(h->placement().position(), {boat.x, 0.5f, boat.z});
  EXPECT_FALSE(h->object->shown());
  at(6.0);
  ExpectNear(h->placement().position(), {base.x, 0.5f, base.z}, 0.05f);
  EXPECT_TRUE(h->object->shown());
  at(8.0);
  ExpectNear(h->placement().position(), {boat.x, 0.5f, boat.z});
  EXPECT_FALSE(h->object->shown());
  EXPECT_FALSE(gm().Highlights[1]->object->shown());  // one colour: one highlight
  at(9.0);
  gm().highlightEnable = false;  // the decision, during the pause
  at(12.5);
  EXPECT_TRUE(h->object->shown());  // one more slide
  at(14.5);
  EXPECT_FALSE(h->object->shown());
  at(30);
  EXPECT_FALSE(h->object->shown());
}

// A decision taken before the delayed highlights of red and purple start: they never start, and
// nothing cycles over the result screen.
TEST_F(GameFlowTest, HighlightsDueAfterAnEarlyDecisionNeverStart) {
  LevelSpec l;
  for (int r : {1, 3, 5, 7})
    for (int c = 0; c < 6; ++c) l.tiles.push_back({r, c, S});
  l.tiles.insert(l.tiles.end(), {{2, 1, GB, 0, 2}, {2, 2, S}, {2, 3, S}, {2, 4, GBo, 5},
                                 {4, 1, RB, 0, 2}, {4, 2, S}, {4, 3, S}, {4, 4, RBo, 7},
                                 {6, 1, PB, 0, 2}, {6, 2, S}, {6, 3, S}, {6, 4, PBo, 9}});
  l.rings = {{8, 1, 2}};
  BootLevel(l);
  Play();
  EXPECT_TRUE(driver->Throw(0, 22));
  driver->Frames(7);
  ASSERT_TRUE(gm().startedGame);
  ASSERT_LT(world().time(), 1.5) << "the decision must come before the red highlight is due";
  bool laterShown = false;
  FrameCap cap(12.0);
  while (world().time() < 12.0 && cap.Next()) {
    driver->Frames(1);
    laterShown = laterShown || gm().Highlights[1]->object->shown() || gm().Highlights[2]->object->shown();
    ASSERT_FALSE(gm().highlightEnable) << "at " << world().time() << " s";
  }
  EXPECT_FALSE(laterShown);
  EXPECT_EQ(gm().highlightIndex, 1);
  EXPECT_EQ(Screen(), 4);
}

// After the island has gone under, a trip to the settings must not hand the rings back: there is
// nothing left to throw them onto.
TEST_F(GameFlowTest, ResumeAfterTheIslandSankLeavesTheRingsLocked) {
  BootLevel(GreenLine(8));
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  Seconds(8.0);
  ASSERT_TRUE(gm().islandSankThisLevel);
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Resume"));
  EXPECT_EQ(Screen(), 1);
  for (SimitScript* r : rings().createdSimits) EXPECT_FALSE(r->dragDrop->isDragable);
  EXPECT_FALSE(driver->Throw(1, 31));
  EXPECT_TRUE(Tile(31)->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_EQ(rings().thrownSimits.size(), 2u);
  Seconds(5.0);
  EXPECT_EQ(Screen(), 4);
}

// Restart while a ring is held: the rebuilt level (here with one ring fewer, so the held one stays
// pooled) must not treat the old ring as held when its fail screen comes up.
TEST_F(GameFlowTest, ARestartWhileARingIsHeldForgetsTheRing) {
  LevelSpec two = GreenLine(8);
  two.rings = {{8, 1, 3}, {8, 3, 5}};
  BootLevel(two);
  Play();
  ASSERT_TRUE(driver->Press(1));
  driver->Drag(23);
  SimitScript* held = rings().createdSimits[1];
  ASSERT_EQ(rings().dragingSimit, held);
  LevelSpec one = two;
  one.rings = {{8, 1, 3}};
  WriteLevel(1, one);
  ASSERT_TRUE(driver->Click("Settings"));
  ASSERT_TRUE(driver->Click("Restart"));
  EXPECT_EQ(rings().dragingSimit, nullptr);
  ASSERT_EQ(rings().availableSimits, std::deque<SimitScript*>{held});
  Seconds(8.0 + 5.5);  // the water runs out, then the fail screen
  ASSERT_EQ(Screen(), 4);
  EXPECT_FALSE(held->object->shown());
  EXPECT_EQ(RingFaults(*host), std::vector<std::string>{});
}

TEST_F(GameFlowTest, PromotionShowsOnlyOnLevelFilesOneTwoAndFour) {
  for (int file : {1, 2, 3, 4, 5}) {
    SCOPED_TRACE(file);
    WriteLevel(file, GreenLine());
    Boot({{"LevelDataCount", file}, {"ShowingLevelDataCount", file}});
    SceneObject* panel = ui().HexagonPromotionLabel->placement().parent()->object;
    const bool expected = file == 1 || file == 2 || file == 4;
    EXPECT_EQ(panel->shown(), expected);
    if (expected) {
      EXPECT_EQ(ui().HexagonPromotionLabel->text, "Max 12");  // sand, then stone: the last one shows
    }
    EXPECT_EQ(store().GetInt("Sand"), 1);
    EXPECT_EQ(store().GetInt("Stone"), 1);
  }
}

TEST_F(GameFlowTest, TutorialFliesTheFirstRingToTile31AndKeepsARefusedRing) {
  LevelSpec tutorial;
  tutorial.tiles = {{4, 1, GB, 0, 1}, {4, 2, S}, {4, 3, S}, {4, 4, GBo, 9}};
  tutorial.rings = {{8, 3, 9}};  // too big for sand: refused, yet kept in the tutorial
  WriteLevel(1, tutorial);
  Boot();
  ScreenPicture* hand = ui().TutorialHand;
  SimitScript* ring = rings().createdSimits[0];
  ASSERT_TRUE(driver->Click("Play"));
  EXPECT_TRUE(hand->object->shown());
  EXPECT_TRUE(ring->dragDrop->IsTutorialActive);
  const Vec3 s = host->scene->camera->ToScreen(ring->placement().position());
  auto* rect = hand->object->Find<ScreenRect>();
  EXPECT_NEAR(rect->position.x, s.x, 0.5);
  EXPECT_NEAR(rect->position.y, s.y - 125, 0.5);
  Seconds(0.95);
  EXPECT_FALSE(ui().TutorialHandMove);
  Seconds(0.1);
  EXPECT_TRUE(ui().TutorialHandMove);
  EXPECT_EQ(hand->sprite, ui().TutorialHandClicked);
  Seconds(1.9);
  EXPECT_TRUE(hand->object->shown());
  Seconds(0.2);
  EXPECT_FALSE(hand->object->shown());
  EXPECT_EQ(hand->sprite, ui().TutorialHandNotClicked);
  EXPECT_FALSE(ui().TutorialHandMove);
  // Refused by tile 31, but not given back during the tutorial: it stays hidden and counts as placed.
  EXPECT_FALSE(ring->object->shown());
  EXPECT_TRUE(rings().thrownSimits.empty());
  driver->Frames(7);
  EXPECT_TRUE(gm().startedGame);
}

TEST_F(GameFlowTest, AGroupTakesATilesShellCharactersOnceHoweverReportsInterleave) {
  LevelSpec l = GreenLine();
  l.tiles[0] = {4, 1, GB, 0, 2};
  BootLevel(l);
  Play();
  EXPECT_TRUE(driver->Throw(0, 30));
  EXPECT_TRUE(driver->Throw(1, 31));
  CharacterScript* a = characters().MainGreenCharacters[0];
  CharacterScript* b = characters().MainGreenCharacters[1];
  const size_t before = characters().greenCharacters.size();
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(30), a);
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(31), a);
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(30), b);  // not the last tile, yet taken already
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(23), b);  // off the path
  EXPECT_EQ(characters().greenCharacters.size(), before + 8);
  gm().NextGroupOfCharactersCanMove();  // a new group forgets the last tile, not what was taken
  gm().QueryIfCharactersCanGetCharactersFromThisHexagon(Tile(31), a);
  EXPECT_EQ(characters().greenCharacters.size(), before + 8);
}

TEST_F(GameFlowTest, BadLevelFilesGiveOneMessageAndKeepProgress) {
  struct Case {
    const char* name;
    std::string text;  // empty: no file at all
    const char* needle;
  } cases[] = {
      {"missing", "", "missing"},
      {"not an object", "[1, 2, 3]", "(file)"},
      {"wrong type", R"({"DurationOfWaterSinking": "soon"})", "DurationOfWaterSinking"},
      {"beyond 32 bits", R"({"DurationOfWaterSinking": 99999999999})", "DurationOfWaterSinking"},
      {"kind code", R"({"ListOfHexagonProperties": [{"Row": 4, "Column": 3, "HexagonType": 12}]})",
       "ListOfHexagonProperties[0].HexagonType"},
      {"grid index", R"({"ListOfHexagonProperties": [{"Row": 11, "Column": 3, "HexagonType": 0}]})",
       "ListOfHexagonProperties[0].Column"},
      {"ring count", R"({"ListOfSimitProperties": [{"Row": 8, "Column": 3, "NumberOfShellCharactersInSimit": 13}]})",
       "ListOfSimitProperties[0].NumberOfShellCharactersInSimit"},
      {"base without boat", R"({"ListOfHexagonProperties": [{"Row": 4, "Column": 3, "HexagonType": 5}]})",
       "ListOfHexagonProperties[0].HexagonType"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const int file = 20;
    std::filesystem::remove(levels.path() / "LevelData_20.json");
    if (!c.text.empty()) WriteLevelText(file, c.text);
    GameHostOptions o;
    o.levelsDir = levels.path();
    o.embeddedLevels = false;  // only the folder, so a file can really be missing
    o.initialSettings = {{"LevelDataCount", file}, {"ShowingLevelDataCount", 9}, {"CoinCount", 77}};
    host = std::make_unique<GameHost>(o);
    driver = std::make_unique<GameDriver>(*host);
    driver->Start();
    const std::string& msg = gm().levelLoadError;
    EXPECT_NE(msg.find("LevelData_20"), std::string::npos) << msg;
    EXPECT_NE(msg.find(c.needle), std::string::npos) << msg;
    EXPECT_EQ(std::count(host->log.lines.begin(), host->log.lines.end(), msg), 1);
    EXPECT_TRUE(board().createdHexagons.empty());
    EXPECT_EQ(Screen(), 0);
    // The game goes on: play, settings, restart, and the stored progress stays as it was.
    ASSERT_TRUE(driver->Click("Play"));
    Seconds(2);
    ASSERT_TRUE(driver->Click("Settings"));
    ASSERT_TRUE(driver->Click("Restart"));
    Seconds(1);
    EXPECT_EQ(store().GetInt("LevelDataCount"), file);
    EXPECT_EQ(store().GetInt("ShowingLevelDataCount"), 9);
    EXPECT_EQ(store().GetInt("CoinCount"), 77);
  }
}

// The island's numbers are spaced again only when something they depend on changes; at every
// moment of a level they stand where spacing them afresh puts them: as the rings are laid, through
// the walk, the sailing, a new window shape and the next level. Level 23 has two boats in one
// column, so a number is lowered, and rings on neighbouring tiles, so a count moves over its tile.
TEST_F(GameFlowTest, TheIslandsNumbersStandWhereSpacingThemAfreshPutsThem) {
  Boot({{"LevelDataCount", 23}, {"ShowingLevelDataCount", 23}});
  Camera& camera = *world().mainCamera();
  // Where each tile's number stands over its tile: a boat's lowered, a ring's count moved forward.
  const auto places = [&] {
    std::vector<float> out;
    for (const HexagonScript* h : board().Hexagons)
      if (h->HexagonTextOfNumber) {
        const Vec3 at = h->HexagonTextOfNumber->object->placement.offset;
        out.insert(out.end(), {at.x, at.y, at.z});
      }
    return out;
  };
  bool lowered = false, moved = false;
  const auto expectFresh = [&](const std::string& when) {
    const std::vector<float> kept = places();
    for (size_t i = 0; i < kept.size(); i += 3) {
      lowered = lowered || kept[i + 1] < NumberSpacing::kNumberHeight;
      moved = moved || kept[i + 2] != 0.0f;
    }
    host->scene->numberSpacing->Space(camera);
    EXPECT_EQ(kept, places()) << when;
  };
  expectFresh("on the start screen");
  ASSERT_EQ(WinCurrentLevelChecking(*host, *driver, camera, expectFresh), 3) << "the level was not won";
  EXPECT_TRUE(lowered) << "level 23 no longer lowers a number; pick a level that does";
  EXPECT_TRUE(moved) << "level 23 no longer moves a count; pick a level that does";
  ASSERT_TRUE(driver->Click("NextLevel"));
  driver->Frames(2);
  expectFresh("after the next level is built");
}
