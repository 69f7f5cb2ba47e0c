#include "app/GameApp.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_WINDOWS_UTF8
#include <stb/stb_image_write.h>

#include "app/DataFolder.h"
#include "frontend/FrameStats.h"
#include "frontend/FrontEnd.h"
#include "frontend/LocalDate.h"
#include "app/QueuedSettingsStore.h"
#include "app/StopSignal.h"
#include "daily/DailyPuzzle.h"
#include "driver/GameDriver.h"
#include "driver/ScriptFile.h"
#include "driver/ScriptRunner.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/outside/OfflineAds.h"
#include "platform/outside/SqliteSettingsStore.h"
#include "presentation/ScreenButtons.h"
#include "presentation/UIManager.h"
#include "scene/GameHost.h"

namespace hh::app {

namespace {

constexpr const char* kWindowPlaceFile = "window.txt";

// Said when the game window would open where nobody sees it.
std::string NoDisplayMessage(const std::string& why) {
  return "no display to open the game window on (" + why +
         "); play it in a desktop session, on a virtual display with: xvfb-run -a bash scripts/play.sh, "
         "or in a browser with: bash scripts/play-web.sh";
}
const char* const kNoDisplayNamed = "neither DISPLAY nor WAYLAND_DISPLAY is set";

bool DisplayNamed() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

std::vector<WindowRect> UsableAreas() {
  std::vector<WindowRect> areas;
  for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(i, &r) == 0 && r.w > 0 && r.h > 0) areas.push_back({r.x, r.y, r.w, r.h});
  }
  return areas;
}

// Hands the free pages inside the heap back to the system (the C library keeps them otherwise).
void GiveBackFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

long ResidentPeakKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  return -1;
}

}  // namespace

GameApp::GameApp(AppOptions options, std::chrono::steady_clock::time_point processStart)
    : options_(std::move(options)), processStart_(processStart) {}

GameApp::~GameApp() {
  // The player's window opens where it was left next time.
  if (placeKnown_ && dataFolder_) SaveWindowPlace(*dataFolder_ / kWindowPlaceFile, place_);
  // The world goes first (its sources still call the player while it ends), then the GL objects
  // while their context lives, then the window.
  controls_.reset();
  driver_.reset();
  host_.reset();
  settings_ = nullptr;
  audio_.reset();
  ads_.reset();
  if (context_) SDL_GL_MakeCurrent(window_, context_);
  offscreen_.reset();
  view_.ReleaseGraphics();
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (sdlStarted_) SDL_Quit();
}

double GameApp::SecondsSinceStart() const {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - processStart_).count();
}

void GameApp::Mark(const char* step) { startSteps_.emplace_back(step, SecondsSinceStart()); }

void GameApp::LogStartSteps() {
  if (!logFile_ || startSteps_.empty()) return;
  std::string line = "start steps, ms after start:";
  char part[64];
  for (const auto& [step, seconds] : startSteps_) {
    std::snprintf(part, sizeof part, " %s %.0f,", step, seconds * 1000.0);
    line += part;
  }
  line.pop_back();
  logFile_->Write(line);
  startSteps_.clear();
}

bool GameApp::StartVideo(bool offscreen, std::string& error) {
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "0");
  // Touch arrives as finger events; the mouse events SDL would also make of it are not wanted.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = !offscreen && !DisplayNamed() ? NoDisplayMessage(kNoDisplayNamed)
                                          : std::string("cannot start the video system: ") + SDL_GetError();
    return false;
  }
  sdlStarted_ = true;
  if (!offscreen) {
    // These drivers stand in when there is no display: the game would run on, unseen.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
      error = NoDisplayMessage(std::string("none could be reached; SDL fell back to its '") + driver + "' video driver");
      return false;
    }
  }
  return true;
}

void GameApp::SetWindowIcon() {
  const Image& icon = view_.pictures().Get(PictureBook::IconKey(Icon::LifeRing));
  if (SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(icon.pixels.data()), icon.width,
                                                                icon.height, 32, icon.width * 4,
                                                                SDL_PIXELFORMAT_RGBA32)) {
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }
}

bool GameApp::InitVideo(bool offscreen, std::string& error) {
  if (!StartVideo(offscreen, error)) return false;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, kDepthBits);
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  int w = options_.width, h = options_.height;
  int x = static_cast<int>(SDL_WINDOWPOS_CENTERED), y = static_cast<int>(SDL_WINDOWPOS_CENTERED);
  const bool placed = !offscreen && !options_.sizeGiven;
  if (offscreen) {
    flags |= SDL_WINDOW_HIDDEN;
    w = h = 64;  // the picture is drawn into its own framebuffer
  } else {
    flags |= SDL_WINDOW_RESIZABLE;
    if (options_.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  }
  if (placed) {
    // Fitted again once the frame the window system puts around it is known.
    if (dataFolder_) {
      std::string problem;
      savedPlace_ = LoadWindowPlace(*dataFolder_ / kWindowPlaceFile, &problem);
      // Logged once the game's log is there; the place is rewritten when the game ends.
      if (!problem.empty()) earlyLog_.push_back("window: " + problem);
    }
    const WindowRect r = ChooseWindowPlace(savedPlace_, UsableAreas(), FrameBorders{});
    x = r.x;
    y = r.y;
    w = r.width;
    h = r.height;
  }
  auto open = [&](int samples, Uint32 windowFlags) {
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
    window_ = SDL_CreateWindow("Hex Harbor", x, y, w, h, windowFlags);
    if (window_) context_ = SDL_GL_CreateContext(window_);
    if (context_) return true;
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
    return false;
  };
  // First without multisampling, hidden: the renderer says whether 4x is worth its memory and time.
  if (!open(0, flags | SDL_WINDOW_HIDDEN)) {
    error = std::string("cannot open an OpenGL 3.3 window: ") + SDL_GetError();
    return false;
  }
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  samples_ = AntialiasSamples(renderer ? renderer : "");
  if (!offscreen && samples_ > 0) {
    SDL_GL_DeleteContext(context_);
    context_ = nullptr;
    SDL_DestroyWindow(window_);
    window_ = nullptr;
    // Hidden again while placed: shown below once its frame is known.
    const Uint32 shownFlags = placed ? flags | SDL_WINDOW_HIDDEN : flags;
    if (!open(samples_, shownFlags) && !open(0, shownFlags)) {
      error = std::string("cannot open an OpenGL 3.3 window: ") + SDL_GetError();
      return false;
    }
  }
  SDL_SetWindowMinimumSize(window_, kMinWindowWidth, kMinWindowHeight);
  if (placed) ShowPlacedWindow();
  else if (!offscreen) SDL_ShowWindow(window_);
  if (!offscreen) SetWindowIcon();
  return true;
}

bool GameApp::StartGame(bool offscreen, std::string& error) {
  GameHostOptions options;
  options.levelsDir = options_.levelsDir;
  options.today = render::LocalToday();
  // Problems reach the terminal while playing; the ad network's chatter only with --verbose, and
  // every line goes to the log file. Offscreen runs keep quiet unless asked.
  options.echoLog = !offscreen || options_.verbose;
  options.echoNotes = options_.verbose;
  // Pictures and timings start from a fresh game unless a data folder is asked for.
  if (options_.dataDir || !offscreen) {
    if (!FindDataFolder(error)) return false;
    options.dataDir = dataFolder_;
  }
  if (!offscreen && dataFolder_) {
    logFile_ = std::make_unique<LogFile>();
    std::string why;
    if (!logFile_->Open(*dataFolder_, why)) {
      std::fprintf(stderr, "hexharbor: %s\n", why.c_str());
      logFile_.reset();
    } else {
      logFile_->Write(StartLine());
    }
  }
  // No frame waits for the disk or for another program's lock: writes go through a worker.
  options.openSettings = [this](const std::filesystem::path& dir, Log& log) {
    auto store = std::make_unique<QueuedSettingsStore>(
        [dir](Log& storeLog) { return OpenSettingsStore(dir, storeLog); }, log);
    settings_ = store.get();
    return std::unique_ptr<SettingsStore>(std::move(store));
  };
  ads_ = std::make_unique<OfflineAdsNetwork>();
  options.ads = ads_.get();
  host_ = std::make_unique<GameHost>(options);
  if (logFile_) {
    for (const std::string& line : host_->log.lines) logFile_->Write(line);
    host_->log.Line.Add([file = logFile_.get()](const std::string& line) { file->Write(line); });
  }
  for (const std::string& line : earlyLog_) host_->log.Write(line);
  earlyLog_.clear();
  // On the terminal and in the log file alike.
  if (!audioProblem_.empty()) host_->log.Write(audioProblem_ + "; playing without sound");
  if (!host_->world || !host_->scene) {
    error = "the game could not be built";
    return false;
  }
  driver_ = std::make_unique<GameDriver>(*host_);
  controls_ = std::make_unique<PlayerControls>(*host_, ads_.get());
  return true;
}

bool GameApp::FindDataFolder(std::string& error) {
  if (dataFolderLooked_) return dataFolder_ || (!options_.dataDir && !lockRefused_);
  dataFolderLooked_ = true;
  std::string why;
  dataFolder_ = ResolveDataFolder(options_.dataDir, why);
  if (dataFolder_) {
    // Before anything is read from it: a second copy must not play on an older view of the progress.
    if (folderLock_.Take(*dataFolder_, error)) return true;
    dataFolder_.reset();
    lockRefused_ = true;
    return false;
  }
  if (options_.dataDir) {
    error = why;
    return false;
  }
  std::fprintf(stderr, "hexharbor: %s; progress will not be kept this time\n", why.c_str());
  return true;
}

void GameApp::StepWorld(float realDelta) {
  if (settings_) settings_->Deliver();
  // Past midnight the daily puzzle is the next day's.
  host_->scene->dailyPuzzle->today = render::LocalToday();
  host_->world->RunRealTime(realDelta);
  realTime_ += realDelta;
  if (audio_) audio_->Pump();
}

void GameApp::Render(int pixelWidth, int pixelHeight) {
  view_.Draw(*host_->world, pixelWidth, pixelHeight, realTime_, controls_->router().pressed(), ads_.get());
}

int GameApp::Run() {
  view_.StartPreparing();
  if (options_.screenshot) return RunScreenshot();
  if (options_.benchmarkFrames > 0) return RunBenchmark();
  return RunInteractive();
}

// ---- Offscreen modes -----------------------------------------------------------------------------

int GameApp::RunScreenshot() {
  std::string error;
  if (!InitVideo(true, error) || !view_.InitGraphics(error)) {
    std::fprintf(stderr, "hexharbor: %s\n", error.c_str());
    return 1;
  }
  if (!StartGame(true, error)) {
    std::fprintf(stderr, "hexharbor: %s\n", error.c_str());
    return 1;
  }
  offscreen_ = std::make_unique<Framebuffer>();
  if (!(samples_ > 0 && offscreen_->Create(options_.width, options_.height, samples_)) &&
      !offscreen_->Create(options_.width, options_.height, 0)) {
    std::fprintf(stderr, "hexharbor: cannot make an offscreen picture of %dx%d\n", options_.width, options_.height);
    return 1;
  }
  // Every frame the game runs is drawn, so the picture shows the state as a player would see it
  // (the renderer eases walkers round from frame to frame). Nothing is ever shown, so nothing would
  // wait for the driver: without the finish each frame's commands and buffers pile up behind the
  // next, gigabytes over a few thousand frames with software GL.
  auto draw = [this] {
    if (settings_) settings_->Deliver();
    if (StopRequested()) throw StopNow{};
    realTime_ += kFixedFrame;
    offscreen_->Bind();
    Render(options_.width, options_.height);
    glFinish();
  };
  int status = 0;
  if (options_.script) {
    const std::string scriptName = options_.script->string();
    std::string text, problem;
    if (!ReadScriptFile(scriptName, text, problem)) {
      std::fprintf(stderr, "hexharbor: %s\n", problem.c_str());
      return 2;
    }
    // The scenario driver's own runner plays it; only its complaints are shown here.
    ScriptRunner runner(*host_, [&scriptName](const ScriptRunner::Json& j) {
      if (j.value("event", std::string()) != "error") return;
      std::fprintf(stderr, "hexharbor: %s line %d: %s\n", scriptName.c_str(), j.value("line", 0),
                   j.value("message", std::string()).c_str());
    });
    runner.afterFrame = draw;
    try {
      runner.Run(text);
      runner.driver().Frames(options_.frames);
    } catch (const StopNow&) {
      return StopStatus();
    }
    status = runner.ExitStatus();
  } else {
    driver_->afterFrame = draw;
    try {
      driver_->Frames(options_.frames);
    } catch (const StopNow&) {
      driver_->afterFrame = nullptr;
      return StopStatus();
    }
    driver_->afterFrame = nullptr;
  }
  glFinish();
  const Image image = offscreen_->Read();
  if (!stbi_write_png(options_.screenshot->string().c_str(), image.width, image.height, 4, image.pixels.data(),
                      image.width * 4)) {
    std::fprintf(stderr, "hexharbor: cannot write the picture to %s\n", options_.screenshot->string().c_str());
    return 1;
  }
  return status;
}

int GameApp::RunBenchmark() {
  std::string error;
  if (!InitVideo(true, error) || !view_.InitGraphics(error) || !StartGame(true, error)) {
    std::fprintf(stderr, "hexharbor: %s\n", error.c_str());
    return 1;
  }
  offscreen_ = std::make_unique<Framebuffer>();
  const int samples = samples_ > 0 && offscreen_->Create(options_.width, options_.height, samples_) ? samples_ : 0;
  if (samples == 0 && !offscreen_->Create(options_.width, options_.height, 0)) {
    std::fprintf(stderr, "hexharbor: cannot make an offscreen picture\n");
    return 1;
  }
  std::vector<double> times;
  times.reserve(static_cast<size_t>(options_.benchmarkFrames));
  double firstFrame = 0;
  bool preparedAll = false;
  for (int i = 0; i < options_.benchmarkFrames; ++i) {
    if (StopRequested()) return StopStatus();
    const auto t0 = std::chrono::steady_clock::now();
    StepWorld(kFixedFrame);
    offscreen_->Bind();
    Render(options_.width, options_.height);
    // What the first frame did not need, a piece a frame after it, timed with its frame.
    if (i > 0 && !preparedAll) preparedAll = !view_.PrepareAhead();
    glFinish();
    const auto t1 = std::chrono::steady_clock::now();
    if (i == 0) {
      firstFrame = SecondsSinceStart();
      // The rest of the run plays: rings to throw, the water rising.
      driver_->Click("Play");
    } else {
      times.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }
  }
  const FrameSummary s = Summarise(times);
  const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::printf("frames %zu at %dx%d (%d samples) on %s\n", s.count + 1, options_.width, options_.height, samples,
              renderer ? renderer : "?");
  std::printf("frame time: median %.2f ms, 99th percentile %.2f ms, worst %.2f ms\n", s.median, s.p99, s.worst);
  std::printf("first frame: %.0f ms after start\n", firstFrame * 1000.0);
  const SceneRenderer::Stats& drawn = view_.scene().stats();
  std::printf("last frame: %d meshes (%d figures), %d sprites, %d labels, %d screen elements; %d draw calls in all\n",
              drawn.meshes, drawn.characters, drawn.sprites, drawn.labels, view_.ui().drawnElements(),
              view_.drawCalls());
  std::printf("peak resident memory: %.1f MB\n", static_cast<double>(ResidentPeakKiB()) / 1024.0);
  return 0;
}

// ---- The game window -----------------------------------------------------------------------------

namespace {

// What the window system says of the frame; nothing while it has put none round the window yet.
FrameBorders FrameOf(SDL_Window* window) {
  FrameBorders frame;
  if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) frame = {};
  return frame;
}

bool Framed(const FrameBorders& f) { return f.top != 0 || f.left != 0 || f.bottom != 0 || f.right != 0; }

// How long after showing the window a frame may still come; a window manager frames a new window
// within a few frames, and later the player may be moving the window by hand.
constexpr std::chrono::seconds kFrameWait{2};

}  // namespace

void GameApp::ShowPlacedWindow() {
  SDL_ShowWindow(window_);
  // A window manager frames the window while mapping it; its word on the frame is among the events
  // waiting now (they stay queued for the loop).
  SDL_PumpEvents();
  FitPlacedWindow();
  framePending_ = !Framed(fittedFrame_);
  frameWaitEnd_ = std::chrono::steady_clock::now() + kFrameWait;
}

void GameApp::FitPlacedWindow() {
  const FrameBorders frame = FrameOf(window_);
  // Positions are the client area's, as the window system reports them once the frame is known; so
  // the saved place is where the client area was, and a restart puts it back there.
  const WindowRect want = ChooseWindowPlace(savedPlace_, UsableAreas(), frame);
  if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) {
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    if (w != want.width || h != want.height) SDL_SetWindowSize(window_, want.width, want.height);
    if (x != want.x || y != want.y) SDL_SetWindowPosition(window_, want.x, want.y);
  }
  fittedFrame_ = frame;
  place_ = want;
  placeKnown_ = true;
}

void GameApp::FitWhenFramed() {
  if (!framePending_) return;
  if (std::chrono::steady_clock::now() > frameWaitEnd_) {
    framePending_ = false;  // no window manager: the window stands as placed
    return;
  }
  if (!Framed(FrameOf(window_))) return;
  framePending_ = false;
  FitPlacedWindow();
  if (host_) {
    host_->log.Note("window fitted to its frame: " + std::to_string(place_.width) + "x" + std::to_string(place_.height) +
                    " at " + std::to_string(place_.x) + "," + std::to_string(place_.y));
  }
}

void GameApp::NoteWindowPlace() {
  const Uint32 away = SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_MAXIMIZED |
                      SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN;
  if (!window_ || (SDL_GetWindowFlags(window_) & away) != 0) return;
  WindowRect r;
  SDL_GetWindowPosition(window_, &r.x, &r.y);
  SDL_GetWindowSize(window_, &r.width, &r.height);
  place_ = r;
  placeKnown_ = true;
}

std::string GameApp::StartLine() const {
  std::string line = std::string("hexharbor ") + HH_VERSION + " started; data folder " +
                     (dataFolder_ ? dataFolder_->string() : std::string("none"));
  if (window_) {
    int x = 0, y = 0, w = 0, h = 0, pw = 0, ph = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &w, &h);
    SDL_GL_GetDrawableSize(window_, &pw, &ph);
    const FrameBorders frame = FrameOf(window_);
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    line += "; window " + std::to_string(w) + "x" + std::to_string(h) + " at " + std::to_string(x) + "," +
            std::to_string(y) + " (" + std::to_string(pw) + "x" + std::to_string(ph) + " pixels)" +
            ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0 ? " full screen" : "") +
            ", frame top " + std::to_string(frame.top) + " left " + std::to_string(frame.left) + " bottom " +
            std::to_string(frame.bottom) + " right " + std::to_string(frame.right) + ", " + (driver ? driver : "?") +
            ", " + (renderer ? renderer : "?") + ", " +
            (samples_ > 0 ? std::to_string(samples_) + "x multisampling" : "no multisampling");
  }
  line += "; audio " + (audio_ ? audio_->Describe() : "none (" + audioProblem_ + ")");
  return line;
}

Vec2 GameApp::ToReference(float windowX, float windowY) const {
  int w = 1, h = 1;
  SDL_GetWindowSize(window_, &w, &h);
  return view_.fit().WindowToReference({windowX, windowY}, w, h);
}

void GameApp::PointerDown(Vec2 point, PointerKind kind) { controls_->Down(point, kind); }

void GameApp::PointerMove(Vec2 point) { controls_->Move(point); }

void GameApp::PointerUp(Vec2 point) { controls_->Up(point, view_.fit()); }

void GameApp::ToggleFullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

void GameApp::LoseFocus() {
  unfocused_ = true;
  controls_->Away(true);
}

void GameApp::HandleEvent(const SDL_Event& e, bool& quit) {
  switch (e.type) {
    case SDL_QUIT:
      quit = true;
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          minimised_ = true;
          break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
          minimised_ = false;
          break;
        case SDL_WINDOWEVENT_MOVED:
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          NoteWindowPlace();
          FitWhenFramed();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          LoseFocus();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          unfocused_ = false;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      if (e.key.repeat) break;
      if (e.key.keysym.sym == SDLK_ESCAPE || e.key.keysym.sym == SDLK_AC_BACK) {
        controls_->Escape();
      } else if (e.key.keysym.sym == SDLK_F11 ||
                 ((e.key.keysym.sym == SDLK_RETURN || e.key.keysym.sym == SDLK_KP_ENTER) &&
                  (e.key.keysym.mod & KMOD_ALT))) {
        ToggleFullscreen();
      }
      break;
    case SDL_MOUSEBUTTONDOWN:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        PointerDown(ToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)), PointerKind::Mouse);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which != SDL_TOUCH_MOUSEID)
        PointerMove(ToReference(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONUP:
      if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
        PointerUp(ToReference(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
      break;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // The shared controls keep to the first finger.
      int w = 1, h = 1;
      SDL_GetWindowSize(window_, &w, &h);
      const Vec2 p = ToReference(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
      const auto finger = static_cast<long>(e.tfinger.fingerId);
      if (e.type == SDL_FINGERDOWN) controls_->TouchDown(finger, p);
      else if (e.type == SDL_FINGERMOTION) controls_->TouchMove(finger, p);
      else controls_->TouchUp(finger, p, view_.fit());
      break;
    }
    default:
      break;
  }
}

void GameApp::DrawFrame() {
  FitWhenFramed();
  int pw = 1, ph = 1;
  SDL_GL_GetDrawableSize(window_, &pw, &ph);
  Render(pw, ph);
  if (!startSteps_.empty()) Mark("first frame drawn");
  SDL_GL_SwapWindow(window_);
}

void GameApp::Frame(float seconds) {
  StepWorld(seconds);
  if (!startSteps_.empty()) Mark("first step");
  DrawFrame();
}

bool GameApp::Open(std::string& error) {
  // Without a display SDL would open its offscreen stand-in and the game would run on unseen (and
  // its probing prints lines of its own), so nothing is started, not even the data folder. A video
  // driver chosen by hand is left to SDL.
  if (!DisplayNamed() && !std::getenv("SDL_VIDEODRIVER")) {
    error = NoDisplayMessage(kNoDisplayNamed);
    return false;
  }
  if (!view_.preparing()) view_.StartPreparing();
  Mark("preparing");
  // The data folder first: the window opens where the player left it.
  if (!FindDataFolder(error)) return false;
  Mark("data folder");
  if (!InitVideo(false, error)) return false;
  Mark("window");
  if (!view_.InitGraphics(error)) return false;
  Mark("graphics");
  // Vsync where the driver has it; otherwise the loop waits out the display's frame time itself.
  vsync_ = SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0;
  int refresh = 60;
  SDL_DisplayMode mode;
  if (SDL_GetCurrentDisplayMode(std::max(0, SDL_GetWindowDisplayIndex(window_)), &mode) == 0 && mode.refresh_rate > 0)
    refresh = mode.refresh_rate;
  minFrame_ = 1.0 / refresh;

  audio_ = std::make_unique<AudioPlayer>();
  if (!audio_->Open(audioProblem_)) audio_.reset();
  Mark("audio");
  if (!StartGame(false, error)) return false;
  if (audio_) audio_->Follow(*host_->world);
  Mark("game");
  return true;
}

int GameApp::RunInteractive() {
  std::string error;
  if (!Open(error)) {
    std::fprintf(stderr, "hexharbor: %s\n", error.c_str());
    return 1;
  }
  const double minFrame = minFrame_;
  auto last = std::chrono::steady_clock::now();
  double recentFrames = minFrame;  // running mean, to notice a swap that does not wait
  bool quit = false;
  bool wasPaused = false;
  bool firstShown = false;
  bool preparedAll = false;
  while (!quit && !StopRequested()) {
    const bool paused = minimised_ || unfocused_;
    SDL_Event e;
    if (paused) {
      // Nothing runs while the window is away; wake now and then for its events.
      if (SDL_WaitEventTimeout(&e, 200)) HandleEvent(e, quit);
    }
    while (SDL_PollEvent(&e)) HandleEvent(e, quit);
    const bool nowPaused = minimised_ || unfocused_;
    if (audio_) audio_->SetPaused(nowPaused);
    if (nowPaused) {
      wasPaused = true;
      // Still visible: keep the picture of the paused game on the screen (a window that opens
      // without the focus still shows the started game: its first frame takes no time).
      if (!minimised_) {
        if (host_->world->frameCount() < 0) StepWorld(0.0f);
        DrawFrame();
      }
      continue;
    }
    auto now = std::chrono::steady_clock::now();
    if (wasPaused) {
      last = now;  // the pause does not count as game time
      wasPaused = false;
    }
    const float dt = GameFrameSeconds(std::chrono::duration<float>(now - last).count());
    last = now;
    Frame(dt);
    if (!firstShown) {
      Mark("first frame shown");
      LogStartSteps();
    }
    // What the first frame did not need, a piece a frame after it.
    if (firstShown && !preparedAll) {
      preparedAll = !view_.PrepareAhead();
      if (preparedAll) GiveBackFreedMemory();
    }
    // The first frame's program compiles leave much of the heap free in pieces.
    if (!firstShown) GiveBackFreedMemory();
    firstShown = true;
    const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - now).count();
    recentFrames = recentFrames * 0.9 + std::max(spent, static_cast<double>(dt)) * 0.1;
    if (!vsync_ || recentFrames < minFrame * 0.7) {
      const double wait = minFrame - spent;
      if (wait > 0.0005) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
    }
  }
  return 0;
}

}  // namespace hh::app
