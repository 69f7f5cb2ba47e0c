// The line that tells the player progress is not being saved: it follows the store's own state on
// every screen, the win screen included, and says so again once the writes land.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "driver/GameDriver.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/UI.h"
#include "platform/outside/MemorySettingsStore.h"
#include "presentation/UIManager.h"
#include "scene/GameHost.h"
#include "test_support/Autoplay.h"

using namespace hh;

namespace {

// A store whose writes do not land while `problem` is set (as a full disk or a read-only file would
// have it): it says why, and keeps the values in memory.
class StoreThatCannotSave : public MemorySettingsStore {
 public:
  using MemorySettingsStore::MemorySettingsStore;
  std::string SaveProblem() const override { return problem; }
  std::string problem;
};

struct Game {
  explicit Game(std::vector<std::pair<std::string, int>> stored, std::string problem = "") {
    GameHostOptions o;
    o.openStore = [&, stored](Log&) {
      auto s = std::make_unique<StoreThatCannotSave>(stored);
      s->problem = problem;
      store = s.get();
      return std::unique_ptr<SettingsStore>(std::move(s));
    };
    host = std::make_unique<GameHost>(o);
    driver = std::make_unique<GameDriver>(*host);
    driver->Start();
  }
  UIManager& ui() { return *host->scene->uiManager; }
  // The line as the player sees it: empty while it is not shown.
  std::string Line() {
    const UIManager& u = ui();
    if (!u.SaveStatusPanel || !u.SaveStatusPanel->shownInTree()) return "";
    return u.SaveStatusText->text;
  }
  StoreThatCannotSave* store = nullptr;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<GameDriver> driver;
};

}  // namespace

TEST(SaveLine, AWinThatCannotBeStoredSaysSoOnTheWinScreenAndAgainOnceItLands) {
  Game game({{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}});
  EXPECT_EQ(game.Line(), "") << "nothing to say while writes land";
  game.store->problem = "disk full";
  ASSERT_EQ(test::WinCurrentLevel(*game.host, *game.driver), 3);
  EXPECT_EQ(game.Line(), UIManager::kNotSavedText) << "on the win screen";
  game.driver->Frames(120);
  EXPECT_EQ(game.Line(), UIManager::kNotSavedText) << "for as long as writes do not land";

  game.store->problem.clear();
  game.driver->Frames(1);
  EXPECT_EQ(game.Line(), UIManager::kSavedAgainText);
  game.driver->Seconds(UIManager::kSavedAgainSeconds - 0.5);
  EXPECT_EQ(game.Line(), UIManager::kSavedAgainText) << "long enough to be read";
  game.driver->Seconds(1.0);
  EXPECT_EQ(game.Line(), "") << "and then gone";
  // The next level plays on with nothing on the screen about saving.
  ASSERT_TRUE(game.driver->Click("NextLevel"));
  game.driver->Frames(2);
  EXPECT_EQ(game.Line(), "");
}

TEST(SaveLine, AStoreThatCannotSaveFromTheStartSaysSoOnTheFirstScreenAndWhilePaused) {
  Game game({{"LevelDataCount", 2}, {"ShowingLevelDataCount", 2}}, "read-only file");
  EXPECT_EQ(game.driver->CurrentScreen(), 0);
  EXPECT_EQ(game.Line(), UIManager::kNotSavedText) << "the first frame already says it";
  ASSERT_TRUE(game.driver->Click("Play"));
  ASSERT_TRUE(game.driver->Click("Settings"));
  game.driver->Frames(1);
  EXPECT_EQ(game.Line(), UIManager::kNotSavedText) << "over the settings screen";
  // Writes landing while the game is paused (game time stands) still say so, and the line goes in
  // real time.
  game.store->problem.clear();
  game.driver->Frames(1);
  EXPECT_EQ(game.Line(), UIManager::kSavedAgainText);
  game.driver->Seconds(UIManager::kSavedAgainSeconds + 0.5);
  EXPECT_EQ(game.Line(), "");
  EXPECT_EQ(game.host->world->timeScale, 0.0f) << "still paused";
}
