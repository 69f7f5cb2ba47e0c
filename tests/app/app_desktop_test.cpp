// The desktop front end through its own event handling, under a virtual display: SDL events, as the
// window system delivers them, go to the game's handler, and the game runs and draws a frame at a
// time. Also where the window opens, the game without a display, and where the log goes.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <SDL.h>

#include "app/GameApp.h"
#include "app/LogFile.h"
#include "render/ScreenFit.h"
#include "app/WindowPlacement.h"
#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "presentation/ScreenButtons.h"
#include "presentation/UIManager.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"

namespace hh::app {
// Places read as the window system gives them in failures.
std::ostream& operator<<(std::ostream& out, const WindowRect& r) {
  return out << r.x << "," << r.y << " " << r.width << "x" << r.height;
}
}  // namespace hh::app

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
                   bool verbose = false, const char* audioDriver = "dummy",
                   const std::optional<fs::path>& levels = std::nullopt)
      : data(Folder(name)) {
    setenv("SDL_AUDIODRIVER", audioDriver, 1);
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
    o.levelsDir = levels;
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

// A refused level file: Play shows why, with Try again under the message; clicked where it is
// drawn, it reads the file again, and once the file is mended the level plays.
TEST(DesktopPointer, TryAgainOnARefusedLevelPlaysItOnceItsFileIsMended) {
  const fs::path levels = Folder("refused-levels");
  fs::create_directories(levels);
  const fs::path file = levels / "LevelData_2.json";
  std::ofstream(file) << R"({"DurationOfWaterSinking": 60, "ListOfHexagonProperties": [{"Row": 4, "Column": 3,)"
                      << R"( "HexagonType": 4, "NumberOfBaseCharacters": 1}]})";
  {
    Desktop d("refused", 2, true, true, false, "dummy", levels);
    ASSERT_TRUE(d.opened);
    d.Click("Play");
    ASSERT_EQ(d.Screen(), 1);
    ASSERT_FALSE(d.scene().gameManager->levelLoadError.empty());
    fs::remove(file);  // the built-in level 2 serves again
    d.Click("TryAgain");
    d.Frames(30);
    EXPECT_EQ(d.Screen(), 1);
    EXPECT_TRUE(d.scene().gameManager->levelLoadError.empty()) << d.scene().gameManager->levelLoadError;
    EXPECT_FALSE(d.scene().hexagonController->createdHexagons.empty());
    EXPECT_GT(d.scene().uiManager->remaningTime, 0.3f) << "the water runs";
  }
  fs::remove_all(levels);
}

// ---- The window ----------------------------------------------------------------------------------

WindowRect PlaceOf(SDL_Window* w) {
  WindowRect r;
  SDL_GetWindowPosition(w, &r.x, &r.y);
  SDL_GetWindowSize(w, &r.width, &r.height);
  return r;
}

FrameBorders FrameOf(SDL_Window* w) {
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(w, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  return frame;
}

// The window tests also run under a window manager (the test command says so), which frames the
// window and places it by its frame; without that frame they would prove nothing there.
bool UnderAWindowManager() {
  const char* managed = std::getenv("HH_TEST_WINDOW_MANAGER");
  return managed && std::string(managed) == "1";
}

// The game's loop as the window system feeds it: events go to the game's handler and frames run,
// for a while (the window manager answers a move or a resize a few events later).
void Settle(Desktop& d, int milliseconds = 300) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) d.Send(e);
    d.Frames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct Opened {
  WindowRect place;
  FrameBorders frame;
  WindowRect usable;
};

// Where the window stands once the game has settled, with its frame and its display's usable area.
Opened Look(Desktop& d) {
  Settle(d);
  Opened o;
  o.place = PlaceOf(d.app->window());
  o.frame = FrameOf(d.app->window());
  SDL_Rect usable{};
  EXPECT_EQ(SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(d.app->window()), &usable), 0);
  o.usable = {usable.x, usable.y, usable.w, usable.h};
  if (UnderAWindowManager()) {
    EXPECT_GT(o.frame.top, 0) << "a window manager frames the window";
  }
  return o;
}

// The window opens at the largest 9:16 size that fits the display's usable area, frame included,
// centred; it opens again where the player left it, unless that no longer fits a display.
TEST(DesktopWindow, OpensAtTheLargestPortraitThatFitsAndWhereThePlayerLeftIt) {
  const fs::path file = Folder("place") / "window.txt";
  WindowRect expected;
  {
    Desktop d("place", 2, /*sizeGiven=*/false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    const Opened o = Look(d);
    expected = LargestPortrait(o.usable, o.frame);
    EXPECT_EQ(o.place, expected) << o.place;
    EXPECT_TRUE(FitsIn(o.place, o.frame, o.usable)) << o.place << " with a frame of " << o.frame.top << " on top";
    EXPECT_EQ(o.place.width * 16, o.place.height * 9);
    EXPECT_GT(o.place.height + o.frame.top + o.frame.bottom + 16, o.usable.height) << "as tall as fits";

    // The player moves and resizes it; the window system reports it through events.
    SDL_SetWindowSize(d.app->window(), 360, 640);
    SDL_SetWindowPosition(d.app->window(), 100, 50);
    for (int i = 0; i < 100 && !(PlaceOf(d.app->window()) == WindowRect{100, 50, 360, 640}); ++i) {
      SDL_PumpEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    Settle(d);
    ASSERT_EQ(PlaceOf(d.app->window()), (WindowRect{100, 50, 360, 640}));
  }
  EXPECT_EQ(LoadWindowPlace(file), (WindowRect{100, 50, 360, 640}));
  {
    Desktop d("place", 0, false, /*fresh=*/false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(Look(d).place, (WindowRect{100, 50, 360, 640}));
  }
  // Left on a display that is gone.
  ASSERT_TRUE(SaveWindowPlace(file, {5000, 4000, 360, 640}));
  {
    Desktop d("place", 0, false, false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(Look(d).place, expected);
  }
  // A damaged place (it once stopped the game: "Window is too large") is said in one line and
  // ignored, and the place is written afresh.
  std::ofstream(file) << "2147483647 2147483647 2147483647 2147483647\n";
  {
    Desktop d("place", 0, false, false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    EXPECT_EQ(Look(d).place, expected);
    const auto& lines = d.app->host().log.lines;
    const auto said = std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      return l.find(file.string()) != std::string::npos && l.find("ignoring") != std::string::npos;
    });
    EXPECT_EQ(said, 1);
  }
  EXPECT_EQ(LoadWindowPlace(file), expected);
  fs::remove_all(Folder("place"));
}

// A second copy of the game on the data folder of a running one would have read the progress at
// its start and written it back later over the first one's: it says so in one line and ends at
// once, writing nothing. Once the first copy has ended, the folder is free.
TEST(DesktopFolder, ASecondCopyOnTheSameDataFolderSaysSoAndEnds) {
  const fs::path data = Folder("twocopies");
  const fs::path err = fs::temp_directory_path() / ("hexharbor-twocopies-" + std::to_string(getpid()) + ".txt");
  const auto second = [&](const std::string& args) {
    const std::string command = "SDL_AUDIODRIVER=dummy timeout -k 5 60 '" + std::string(HH_GAME_PATH) + "' --data-dir '" +
                                data.string() + "' " + args + " 2> '" + err.string() + "'";
    return std::system(command.c_str());
  };
  {
    Desktop first("twocopies", 5);
    first.removeOnExit = false;
    ASSERT_TRUE(first.opened);
    const std::string logBefore = ReadText(data / LogFile::kName);
    const int status = second("");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << "124: it ran on beside the first copy";
    const std::string text = ReadText(err);
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line:\n" << text;
    EXPECT_NE(text.find("another copy of the game"), std::string::npos) << text;
    EXPECT_NE(text.find(data.string()), std::string::npos) << text;
    EXPECT_EQ(ReadText(data / LogFile::kName), logBefore) << "the second copy wrote to the first one's log";
    EXPECT_EQ(first.app->host().settings->GetInt("LevelDataCount"), 5);
  }
  const fs::path picture = data / "after.png";
  const int status = second("--screenshot '" + picture.string() + "' --frames 1 --size 90x160");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << ReadText(err);
  EXPECT_TRUE(fs::exists(picture));
  fs::remove(err);
  fs::remove_all(data);
}

// Started again and again without being touched, the window opens where the player left it each
// time: the place kept is where the window is, not shifted by its frame.
TEST(DesktopWindow, RestartsKeepThePlace) {
  const fs::path folder = Folder("restarts");
  fs::remove_all(folder);
  fs::create_directories(folder);
  const WindowRect left{100, 50, 360, 640};
  ASSERT_TRUE(SaveWindowPlace(folder / "window.txt", left));
  for (int start = 0; start < 4; ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    Desktop d("restarts", start == 0 ? 2 : 0, /*sizeGiven=*/false, /*fresh=*/false);
    d.removeOnExit = false;
    ASSERT_TRUE(d.opened);
    const Opened o = Look(d);
    EXPECT_EQ(o.place, left);
    EXPECT_TRUE(FitsIn(o.place, o.frame, o.usable)) << o.place;
  }
  EXPECT_EQ(LoadWindowPlace(folder / "window.txt"), left);
  fs::remove_all(folder);
}

// A window manager that frames the window only after it is shown (here one started late): the
// window is fitted again once its frame is known.
TEST(DesktopWindow, AFrameThatComesLaterIsFittedToo) {
  if (UnderAWindowManager()) GTEST_SKIP() << "a window manager frames the window from the start";
  Desktop d("late-frame", 2, /*sizeGiven=*/false);
  ASSERT_TRUE(d.opened);
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_EQ(FrameOf(d.app->window()).top, 0) << "no window manager yet";
  const char* argv[] = {"openbox", nullptr};
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
  pid_t manager = 0;
  const int spawned = posix_spawnp(&manager, "openbox", &quiet, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&quiet);
  if (spawned != 0) GTEST_SKIP() << "openbox cannot be started (bash scripts/install-deps.sh installs it)";
  FrameBorders frame;
  for (int i = 0; i < 100 && frame.top == 0; ++i) {
    Settle(d, 30);
    frame = FrameOf(d.app->window());
  }
  const auto framed = std::chrono::steady_clock::now();
  Settle(d);
  const Opened o = Look(d);
  kill(manager, SIGTERM);
  waitpid(manager, nullptr, 0);
  ASSERT_GT(frame.top, 0) << "openbox framed the window";
  if (framed - shown > std::chrono::seconds(2)) {
    GTEST_SKIP() << "the frame came after the game stopped waiting for one (a loaded machine)";
  }
  EXPECT_EQ(o.place, LargestPortrait(o.usable, o.frame)) << o.place;
  EXPECT_TRUE(FitsIn(o.place, o.frame, o.usable)) << o.place;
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

// The log file starts with what the game runs on: its version, the data folder, the window and the
// sound. A sound device that cannot be opened is said on the terminal and in the log file alike.
TEST(DesktopLog, TheLogStartsWithWhatTheGameRunsOnAndSaysWhySoundIsMissing) {
  for (const bool sound : {true, false}) {
    SCOPED_TRACE(sound ? "with sound" : "without sound");
    const fs::path data = Folder("start-line");
    fs::remove_all(data);
    const fs::path err = fs::temp_directory_path() / ("hexharbor-desktop-stderr-" + std::to_string(getpid()));
    std::string logText;
    const std::string terminal = CaptureStderr(err, [&] {
      Desktop d("start-line", 2, true, true, false, sound ? "dummy" : "no-such-sound-system");
      d.removeOnExit = false;
      ASSERT_TRUE(d.opened);
      d.Frames(2);
      logText = ReadText(data / LogFile::kName);
    });
    fs::remove(err);
    const std::string first = logText.substr(0, logText.find('\n'));
    EXPECT_NE(first.find(std::string("hexharbor ") + HH_VERSION + " started"), std::string::npos) << first;
    EXPECT_NE(first.find("data folder " + data.string()), std::string::npos) << first;
    EXPECT_NE(first.find("window 270x480 at "), std::string::npos) << first;
    if (sound) {
      EXPECT_NE(first.find(" Hz, 2 channels, dummy"), std::string::npos) << first;
      EXPECT_EQ(logText.find("without sound"), std::string::npos) << logText;
      EXPECT_EQ(terminal.find("without sound"), std::string::npos) << terminal;
    } else {
      EXPECT_NE(first.find("audio none (no audio: "), std::string::npos) << first;
      EXPECT_NE(logText.find("no-such-sound-system"), std::string::npos) << logText;
      EXPECT_NE(logText.find("playing without sound"), std::string::npos) << logText;
      EXPECT_NE(terminal.find("playing without sound"), std::string::npos) << terminal;
    }
    fs::remove_all(data);
  }
}

}  // namespace
