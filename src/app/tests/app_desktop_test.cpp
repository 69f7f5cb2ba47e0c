// The desktop front end through its own event handling, under a virtual display: SDL events, as the
// window system delivers them, go to the game's handler, and the game runs and draws a frame at a
// time. Also where the window opens, the game without a display, and where the log goes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include <SDL.h>

#include "app/GameApp.h"
#include "app/LogFile.h"
#include "render/ScreenFit.h"
#include "app/WindowPlacement.h"
#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "platform/core/World.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "platform/services/SqliteSettingsStore.h"
#include "presentation/ScreenButtons.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"

using namespace hh;
using namespace hh::app;
using namespace hh::render;

namespace {

namespace fs = std::filesystem;

fs::path Folder(const std::string& name) {
  return fs::temp_directory_path() / ("hexharbor-desktop-" + name + "-" + std::to_string(getpid()));
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The interactive game in this process, its data in a folder of its own.
class Desktop {
 public:
  // `level`: the level file to start on (2 has no tutorial), 0 for a first run. Without `sizeGiven`
  // the window finds its own place.
  explicit Desktop(const std::string& name, int level = 2, bool sizeGiven = true, bool fresh = true,
                   bool verbose = false)
      : data(Folder(name)) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (fresh) fs::remove_all(data);
    fs::create_directories(data);
    if (level > 0) {
      Log log;
      SqliteSettingsStore store(data, log);
      store.SetInt("LevelDataCount", level);
      store.SetInt("ShowingLevelDataCount", level);
    }
    AppOptions o;
    o.dataDir = data;
    o.sizeGiven = sizeGiven;
    // Small, so that software drawing keeps up.
    o.width = 270;
    o.height = 480;
    o.verbose = verbose;
    std::string error;
    for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
      // Now and then, on a loaded machine, the virtual display refuses a new connection and SDL
      // falls back to its offscreen driver; that is the display's doing, so try again.
      if (attempt > 0) {
        if (error.find("video driver") == std::string::npos) break;
        std::fprintf(stderr, "desktop test: %s; trying again\n", error.c_str());
        app.reset();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
      }
      error.clear();
      app = std::make_unique<GameApp>(o, std::chrono::steady_clock::now());
      opened = app->Open(error);
    }
    EXPECT_TRUE(opened) << error;
    if (opened) Frames(2);
  }

  ~Desktop() {
    app.reset();
    if (removeOnExit) fs::remove_all(data);
  }

  World& world() { return *app->host().world; }
  GameScene& scene() { return *app->host().scene; }
  Camera& camera() { return *world().mainCamera(); }
  int Screen() { return CurrentScreenIndex(*scene().uiManager); }
  SimitScript* Ring(int i) { return scene().simitController->createdSimits.at(static_cast<size_t>(i)); }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) app->Frame(1.0f / 60.0f);
  }
  void Send(const SDL_Event& e) {
    bool quit = false;
    app->HandleEvent(e, quit);
  }

  // Reference point <-> the window point an event carries (whole points, origin top-left).
  SDL_Point WindowPoint(Vec2 reference) const {
    int w = 1, h = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(app->window(), &w, &h);
    SDL_GL_GetDrawableSize(app->window(), &pw, &ph);
    const ScreenFit fit(pw, ph);
    const Vec2 pixel = fit.ToPixel(reference);
    return {static_cast<int>(std::lround(pixel.x * static_cast<float>(w) / static_cast<float>(pw))),
            static_cast<int>(std::lround((static_cast<float>(ph) - pixel.y) * static_cast<float>(h) /
                                         static_cast<float>(ph)))};
  }
  Vec2 Reference(SDL_Point p) const {
    int w = 1, h = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(app->window(), &w, &h);
    SDL_GL_GetDrawableSize(app->window(), &pw, &ph);
    return ScreenFit(pw, ph).WindowToReference({static_cast<float>(p.x), static_cast<float>(p.y)}, w, h);
  }
  Vec2 ScreenOf(Vec3 world) {
    const Vec3 s = camera().ToScreen(world);
    return {s.x, s.y};
  }

  // The pointer, as a mouse or as the first finger.
  void Down(Vec2 reference) { Pointer(finger ? SDL_FINGERDOWN : SDL_MOUSEBUTTONDOWN, reference); }
  void Move(Vec2 reference) { Pointer(finger ? SDL_FINGERMOTION : SDL_MOUSEMOTION, reference); }
  void Up(Vec2 reference) { Pointer(finger ? SDL_FINGERUP : SDL_MOUSEBUTTONUP, reference); }
  void Click(const std::string& button) {
    Button* b = FindScreenButton(*scene().uiManager, button);
    ASSERT_NE(b, nullptr) << button;
    const Vec2 at = b->object->Find<ScreenRect>()->position;
    Down(at);
    Up(at);
    Frames(2);
  }
  void Key(SDL_Keycode key) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = key;
    Send(e);
  }
  void WindowEvent(SDL_WindowEventID what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = static_cast<Uint8>(what);
    e.window.windowID = SDL_GetWindowID(app->window());
    Send(e);
  }

  // Presses ring 0 and steers it, by its real place, over a ground tile that takes it.
  HexagonScript* HoldRingOverATile() {
    SimitScript* ring = Ring(0);
    HexagonScript* tile = nullptr;
    for (HexagonScript* t : scene().hexagonController->Hexagons)
      if (IsGround(t->ThisHexagonType) && t->ThisHexagonMaximumShellCharacterCapacity >= ring->NumberOfShellCharacterInSimit) {
        tile = t;
        break;
      }
    if (!tile) return nullptr;
    Vec2 pointer = ScreenOf(ring->placement().position());
    Down(pointer);
    Frames(1);
    // Steered by where the ring is drawn, until it is seen over the middle of the tile's top.
    const Vec3 c = tile->placement().position();
    const Vec3 target(c.x, board::kWalkableHeight, c.z);
    for (int i = 0; i < 30; ++i) {
      const Vec2 left = ScreenOf(target) - ScreenOf(ring->placement().position());
      if (glm::length(left) < 1.5f) break;
      pointer += left;
      Move(pointer);
      Frames(1);
    }
    Frames(3);
    return tile;
  }

  fs::path data;
  std::unique_ptr<GameApp> app;
  bool opened = false;
  bool finger = false;
  bool removeOnExit = true;

 private:
  void Pointer(Uint32 type, Vec2 reference) {
    const SDL_Point p = WindowPoint(reference);
    SDL_Event e{};
    e.type = type;
    if (finger) {
      int w = 1, h = 1;
      SDL_GetWindowSize(app->window(), &w, &h);
      e.tfinger.fingerId = 7;
      e.tfinger.x = static_cast<float>(p.x) / static_cast<float>(w);
      e.tfinger.y = static_cast<float>(p.y) / static_cast<float>(h);
    } else if (type == SDL_MOUSEMOTION) {
      e.motion.x = p.x;
      e.motion.y = p.y;
    } else {
      e.button.button = SDL_BUTTON_LEFT;
      e.button.x = p.x;
      e.button.y = p.y;
    }
    Send(e);
  }
};

void ExpectWaiting(const SimitScript* ring) {
  EXPECT_FALSE(ring->dragDrop->Dragging);
  EXPECT_TRUE(ring->object->shownInTree());
  const Vec3 at = ring->placement().position();
  EXPECT_LT(std::hypot(at.x - ring->StartPos.x, at.z - ring->StartPos.z), 0.01f) << "back where it waited";
}

// ---- Keys and focus ------------------------------------------------------------------------------

// Esc while a ring is held lets go of it: the ring goes back and the player's release changes
// nothing. The next Esc opens the settings and the one after resumes; the ring can still be thrown.
TEST(DesktopKeys, EscWhileDraggingPutsTheRingBackAndTheNextEscOpensTheSettings) {
  Desktop d("esc");
  ASSERT_TRUE(d.opened);
  d.Click("Play");
  ASSERT_EQ(d.Screen(), 1);
  SimitScript* ring = d.Ring(0);
  HexagonScript* tile = d.HoldRingOverATile();
  ASSERT_NE(tile, nullptr);
  ASSERT_TRUE(tile->HighlightRenderer->object->shownInTree()) << "the ring hovers over the tile";

  d.Key(SDLK_ESCAPE);
  d.Frames(2);
  EXPECT_EQ(d.Screen(), 1) << "the first Esc only lets go of the ring";
  ExpectWaiting(ring);
  const Vec2 over = d.ScreenOf(tile->placement().position());
  d.Up(over);
  d.Frames(3);
  d.Move(over + Vec2(0, 200));
  d.Frames(3);
  EXPECT_TRUE(tile->ShellCharactersThatTheHexagonHas.empty());
  ExpectWaiting(ring);

  d.Key(SDLK_ESCAPE);
  d.Frames(1);
  EXPECT_EQ(d.Screen(), 2);
  d.Key(SDLK_ESCAPE);
  d.Frames(1);
  EXPECT_EQ(d.Screen(), 1);
  ASSERT_EQ(d.HoldRingOverATile(), tile);
  d.Up(over);
  d.Frames(3);
  EXPECT_EQ(static_cast<int>(tile->ShellCharactersThatTheHexagonHas.size()), ring->NumberOfShellCharacterInSimit);
}

// Losing the focus shows the settings where the screen has the button (the game waits there, paused,
// for the player to resume); a ring held meanwhile goes back, and the release made while away counts
// for nothing.
TEST(DesktopKeys, LosingTheFocusShowsTheSettingsAndPutsAHeldRingBack) {
  Desktop d("focus");
  ASSERT_TRUE(d.opened);
  d.WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(d.Screen(), 2) << "from the start screen";
  d.WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  d.Key(SDLK_ESCAPE);
  d.Frames(1);
  ASSERT_EQ(d.Screen(), 0);

  d.Click("Play");
  SimitScript* ring = d.Ring(0);
  HexagonScript* tile = d.HoldRingOverATile();
  ASSERT_NE(tile, nullptr);
  d.WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  EXPECT_EQ(d.Screen(), 2);
  EXPECT_EQ(d.world().timeScale, 0.0f);
  ExpectWaiting(ring);
  const Vec2 over = d.ScreenOf(tile->placement().position());
  d.Up(over);
  d.WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  d.Frames(3);
  EXPECT_EQ(d.Screen(), 2) << "paused until the player resumes";
  d.Key(SDLK_ESCAPE);
  d.Frames(1);
  ASSERT_EQ(d.Screen(), 1);
  d.Move(over + Vec2(0, 150));
  d.Frames(5);
  ExpectWaiting(ring);
  EXPECT_TRUE(tile->ShellCharactersThatTheHexagonHas.empty());
}

// ---- Mouse and touch -----------------------------------------------------------------------------

// A mouse holds the ring right under the cursor, so it lands on the tile drawn under the cursor; a
// finger holds it beyond the fingertip, where the finger does not hide it.
TEST(DesktopPointer, TheMouseHoldsTheRingUnderTheCursorAndAFingerBeyondIt) {
  for (const bool finger : {false, true}) {
    SCOPED_TRACE(finger ? "finger" : "mouse");
    Desktop d(finger ? "finger" : "mouse");
    ASSERT_TRUE(d.opened);
    d.finger = finger;
    d.Click("Play");
    ASSERT_EQ(d.Screen(), 1);
    SimitScript* ring = d.Ring(0);
    HexagonScript* tile = nullptr;
    for (HexagonScript* t : d.scene().hexagonController->Hexagons)
      if (IsGround(t->ThisHexagonType) && t->ThisHexagonMaximumShellCharacterCapacity >= ring->NumberOfShellCharacterInSimit)
        tile = t;
    ASSERT_NE(tile, nullptr);
    // The middle of the tile's top, as drawn.
    const Vec3 c = tile->placement().position();
    const Vec2 aim = d.ScreenOf({c.x, board::kWalkableHeight, c.z});
    d.Down(d.ScreenOf(ring->placement().position()));
    d.Frames(1);
    d.Move(aim);
    d.Frames(3);
    const Vec2 cursor = d.Reference(d.WindowPoint(aim));
    const Vec2 drawn = d.ScreenOf(ring->placement().position());
    if (!finger) {
      EXPECT_NEAR(drawn.x, cursor.x, 1.0f);
      EXPECT_NEAR(drawn.y, cursor.y, 1.0f);
      d.Up(aim);
      d.Frames(3);
      EXPECT_EQ(static_cast<int>(tile->ShellCharactersThatTheHexagonHas.size()), ring->NumberOfShellCharacterInSimit)
          << "landed on the tile aimed at";
    } else {
      EXPECT_GT(drawn.y, cursor.y + 20.0f) << "drawn beyond the fingertip";
      d.Up(aim);
      d.Frames(3);
    }
  }
}

// ---- The window ----------------------------------------------------------------------------------

WindowRect PlaceOf(SDL_Window* w) {
  WindowRect r;
  SDL_GetWindowPosition(w, &r.x, &r.y);
  SDL_GetWindowSize(w, &r.width, &r.height);
  return r;
}

// The window opens at the largest 9:16 size that fits the display's usable area, centred; it opens
// again where the player left it, unless that no longer fits a display.
TEST(DesktopWindow, OpensAtTheLargestPortraitThatFitsAndWhereThePlayerLeftIt) {
  const fs::path file = Folder("place") / "window.txt";
  WindowRect expected;
  {
    Desktop d("place", 2, /*sizeGiven=*/false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(d.app->window()), &usable), 0);
    FrameBorders frame;
    if (SDL_GetWindowBordersSize(d.app->window(), &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
    expected = LargestPortrait({usable.x, usable.y, usable.w, usable.h}, frame);
    const WindowRect opened = PlaceOf(d.app->window());
    EXPECT_EQ(opened, expected) << opened.x << "," << opened.y << " " << opened.width << "x" << opened.height;
    EXPECT_EQ(opened.width * 16, opened.height * 9);
    EXPECT_GT(opened.height + frame.top + frame.bottom + 16, usable.h) << "as tall as fits";

    // The player moves and resizes it; the window system reports it through events.
    SDL_SetWindowSize(d.app->window(), 360, 640);
    SDL_SetWindowPosition(d.app->window(), 100, 50);
    for (int i = 0; i < 100 && !(PlaceOf(d.app->window()) == WindowRect{100, 50, 360, 640}); ++i) {
      SDL_PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    SDL_Event e;
    while (SDL_PollEvent(&e)) d.Send(e);
    ASSERT_EQ(PlaceOf(d.app->window()), (WindowRect{100, 50, 360, 640}));
  }
  EXPECT_EQ(LoadWindowPlace(file), (WindowRect{100, 50, 360, 640}));
  {
    Desktop d("place", 0, false, /*fresh=*/false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(PlaceOf(d.app->window()), (WindowRect{100, 50, 360, 640}));
  }
  // Left on a display that is gone.
  ASSERT_TRUE(SaveWindowPlace(file, {5000, 4000, 360, 640}));
  {
    Desktop d("place", 0, false, false);
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(PlaceOf(d.app->window()), expected);
  }
  fs::remove_all(Folder("place"));
}

// Without a display the game says so in one line, with the way to run it on a virtual one, and
// stops at once with a failure status instead of running unseen.
TEST(DesktopWindow, WithoutADisplayTheGameSaysSoInOneLineAndFails) {
  const fs::path data = Folder("nodisplay");
  fs::create_directories(data);
  const fs::path err = data / "stderr.txt";
  const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy timeout -k 5 30 '" +
                              std::string(HH_GAME_PATH) + "' --data-dir '" + data.string() + "' 2> '" + err.string() +
                              "'";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_NE(WEXITSTATUS(status), 0);
  EXPECT_NE(WEXITSTATUS(status), 124) << "it ran on unseen until stopped";
  const std::string text = ReadText(err);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line:\n" << text;
  EXPECT_NE(text.find("xvfb-run"), std::string::npos) << text;
  EXPECT_NE(text.find("scripts/play-web.sh"), std::string::npos) << text;
  fs::remove_all(data);
}

// ---- The log -------------------------------------------------------------------------------------

// Runs `body` with the process's standard error going to a file; returns what was written.
template <class F>
std::string CaptureStderr(const fs::path& file, F&& body) {
  std::fflush(stderr);
  const int saved = dup(2);
  FILE* f = std::fopen(file.c_str(), "w");
  dup2(fileno(f), 2);
  body();
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(f);
  return ReadText(file);
}

// The ad network's chatter goes to the log file in the data folder, not to the terminal; a problem
// (here an unreadable ads.json) goes to both. --verbose puts the chatter on the terminal too.
TEST(DesktopLog, AdChatterGoesToTheLogFileAndOnlyVerboseShowsIt) {
  for (const bool verbose : {false, true}) {
    SCOPED_TRACE(verbose ? "verbose" : "quiet");
    const fs::path data = Folder(verbose ? "log-verbose" : "log");
    fs::remove_all(data);
    fs::create_directories(data);
    std::ofstream(data / "ads.json") << "this is not json";
    const fs::path err = fs::temp_directory_path() / ("hexharbor-desktop-stderr-" + std::to_string(getpid()));
    std::string logText;
    const std::string terminal = CaptureStderr(err, [&] {
      Desktop d(verbose ? "log-verbose" : "log", 2, true, /*fresh=*/false, verbose);
      d.removeOnExit = false;
      ASSERT_TRUE(d.opened);
      // The offline ads load after a short while.
      for (int i = 0; i < 30; ++i) d.app->Frame(0.1f);
      logText = ReadText(data / LogFile::kName);
    });
    fs::remove(err);
    EXPECT_NE(logText.find("HandleAdLoaded event received"), std::string::npos) << logText;
    EXPECT_NE(logText.find("Ad Height: "), std::string::npos) << logText;
    EXPECT_NE(logText.find("ads.json"), std::string::npos) << logText;
    EXPECT_NE(terminal.find("ads.json"), std::string::npos) << terminal;
    EXPECT_EQ(terminal.find("HandleAdLoaded") != std::string::npos, verbose) << terminal;
    EXPECT_EQ(terminal.find("Ad Height") != std::string::npos, verbose) << terminal;
    fs::remove_all(data);
  }
}

}  // namespace
