#include "web/WebGame.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "daily/DailyPuzzle.h"
#include "model/GameConstants.h"
#include "driver/GameDriver.h"
#include "frontend/FrontEnd.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/navigation/WebNavSurface.h"
#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "presentation/UIManager.h"
#include "frontend/LocalDate.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"
#include "scene/TileDrawnShape.h"
#include "web/LocalStorageSettingsStore.h"

namespace hh::web {

namespace {

// How often writes that did not land are tried again, in seconds.
constexpr double kRetrySeconds = 2.0;

constexpr const char* kCanvas = "#canvas";

void ConsoleLine(const std::string& line) { emscripten_log(EM_LOG_CONSOLE, "%s", line.c_str()); }

// The module tells the page it has drawn: window.hexHarbor with the read-only test hook.
EM_JS(void, hh_publish_hook, (double firstFrameMs, const char* startSteps, int firstScreen), {
  var call = function(name, arg) {
    var f = Module['_' + name];
    var ptr = (typeof arg === 'string') ? f(allocateUTF8(arg)) : f(arg | 0);
    var text = UTF8ToString(ptr);
    _free(ptr);
    return JSON.parse(text);
  };
  var hook = window.hexHarbor || {};
  hook.tileScreenPoint = function(i) { return call('hh_hook_tile', i); };
  hook.ringScreenPoint = function(i) { return call('hh_hook_ring', i); };
  hook.buttonScreenPoint = function(name) { return call('hh_hook_button', String(name)); };
  hook.screen = function() { return Module['_hh_hook_screen'](); };
  hook.state = function() { return call('hh_hook_state', 0); };
  hook.frameWork = function() { return call('hh_hook_frame_work', 0); };
  hook.firstFrameMs = firstFrameMs;
  hook.firstScreen = firstScreen;  // what the first drawn frame showed: the start screen, never nothing
  hook.startSteps = JSON.parse(UTF8ToString(startSteps));
  hook.ready = true;
  window.hexHarbor = hook;
  if (Module['canvas']) Module['canvas'].style.visibility = 'visible';  // the page hides it until now
});

// Tells the module when the canvas's size on the page changes, so that a frame need not ask the
// page's layout for it (at CPU x4 that was a tenth of the frame's work); 0 where the browser cannot.
EM_JS(int, hh_watch_canvas_size, (), {
  var canvas = Module['canvas'];
  if (!canvas || typeof ResizeObserver !== 'function') return 0;
  new ResizeObserver(function() { Module['_hh_canvas_resized'](); }).observe(canvas);
  return 1;
});

// Tells the page why the game stopped (index.html shows it): calls Module.onGameStopped(what).
EM_JS(void, hh_tell_page_stopped, (const char* what), {
  var f = Module['onGameStopped'];
  if (typeof f === 'function') f(UTF8ToString(what));
});

// Another tab's writes to the stored settings (the storage event reaches every other tab of the
// origin, never the one that wrote); a clear of the whole storage has no key.
EM_JS(void, hh_listen_for_storage, (const char* recordKey), {
  var key = UTF8ToString(recordKey);
  window.addEventListener('storage', function(e) {
    if (e.key === null || e.key === key) Module['_hh_storage_changed']();
  });
});

// Where the canvas lies on the page, for points in page CSS pixels.
EM_JS(double, hh_canvas_left, (), {
  var c = Module['canvas'];
  return c ? c.getBoundingClientRect().left + window.scrollX : 0;
});
EM_JS(double, hh_canvas_top, (), {
  var c = Module['canvas'];
  return c ? c.getBoundingClientRect().top + window.scrollY : 0;
});

// The name of what draws: the real one where the browser tells it (a software rasteriser, say).
EM_JS(char*, hh_gl_renderer, (), {
  var gl = GLctx;
  if (!gl) return allocateUTF8("");
  var info = gl.getExtension('WEBGL_debug_renderer_info');
  return allocateUTF8(String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER)));
});

}  // namespace

WebGame::WebGame() = default;

WebGame::~WebGame() {
  controls_.reset();
  driver_.reset();
  host_.reset();
}

void WebGame::Mark(const char* step) { startSteps_[step] = emscripten_get_now(); }

bool WebGame::Start(std::string& error) {
  Mark("main");
  view_.StartPreparing();
  Mark("prepared");
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  // The game draws with WebGL 2 alone: asking the browser for each of its extensions, one round
  // trip to the drawing process apiece, would only slow the start.
  attributes.enableExtensionsByDefault = false;
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  attributes.alpha = false;
  attributes.depth = true;
  attributes.stencil = false;
  attributes.antialias = false;
  attributes.premultipliedAlpha = false;  // the page asks for its first context with these too (index.html)
  const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(kCanvas, &attributes);
  if (context <= 0) {
    error = "this browser cannot draw the game (no WebGL2)";
    return false;
  }
  contextHandle_ = static_cast<int>(context);
  emscripten_webgl_make_context_current(context);
  Mark("context");
  char* renderer = hh_gl_renderer();
  renderer_ = renderer ? renderer : "";
  std::free(renderer);
  emscripten_log(EM_LOG_CONSOLE, "hexharbor: drawing with %s at %.2f pixels per CSS pixel", renderer_.c_str(),
                 render::DrawingPixelRatio(renderer_, emscripten_get_device_pixel_ratio()));
  sizeWatched_ = hh_watch_canvas_size() != 0;
  FitCanvas();
  Mark("fitted");
  if (!view_.InitGraphics(error)) return false;
  Mark("graphics");

  GameHostOptions options;
  options.echoLog = true;  // problems reach the console
  options.openStore = [this](Log& log) {
    auto store = std::make_unique<LocalStorageSettingsStore>(BrowserStorage(), log);
    store_ = store.get();
    return std::unique_ptr<SettingsStore>(std::move(store));
  };
  options.navSurface = [](Log* log) { return MakeWebNavSurface(log); };
  options.ads = &ads_;
  options.today = render::LocalToday();
  host_ = std::make_unique<GameHost>(options);
  if (!host_->world || !host_->scene) {
    error = "the game could not be built";
    return false;
  }
  // The analytics outbox: nothing is sent anywhere, each event is shown on the console.
  if (host_->recordedAnalytics)
    host_->recordedAnalytics->Recorded.Add([](const AnalyticsEvent& e) {
      if (e.kind != AnalyticsEvent::Kind::Initialize) ConsoleLine("analytics " + ToJsonLine(ToJson(e)));
    });
  if (host_->recordedPublisher)
    host_->recordedPublisher->Recorded.Add(
        [](const PublisherEvent& e) { ConsoleLine("publisher " + ToJsonLine(ToJson(e))); });
  driver_ = std::make_unique<GameDriver>(*host_);
  controls_ = std::make_unique<render::PlayerControls>(*host_, &ads_);
  audio_.Follow(*host_->world);
  hh_listen_for_storage(LocalStorageSettingsStore::kRecordKey);
  Mark("game");
  lastNow_ = emscripten_get_now();
  return true;
}

void WebGame::FitCanvas() {
  if (sizeChanged_ || !sizeWatched_) {
    sizeChanged_ = false;
    double w = 0, h = 0;
    emscripten_get_element_css_size(kCanvas, &w, &h);
    cssWidth_ = std::max(1.0, w);
    cssHeight_ = std::max(1.0, h);
  }
  const double ratio = render::DrawingPixelRatio(renderer_, emscripten_get_device_pixel_ratio());
  const int pw = std::max(1, static_cast<int>(std::lround(cssWidth_ * ratio)));
  const int ph = std::max(1, static_cast<int>(std::lround(cssHeight_ * ratio)));
  // The canvas's own size, not the one last set: the page sizes it too before the game starts.
  int cw = 0, ch = 0;
  emscripten_get_canvas_element_size(kCanvas, &cw, &ch);
  if (pw != cw || ph != ch) emscripten_set_canvas_element_size(kCanvas, pw, ph);
  pixelWidth_ = pw;
  pixelHeight_ = ph;
}

void WebGame::Frame() {
  const double now = emscripten_get_now();
  struct Timed {  // the module's own share of the frame, for the figures
    WebGame& game;
    double start;
    ~Timed() { game.frameWork_[game.frameWorkCount_++ % game.frameWork_.size()] = emscripten_get_now() - start; }
  } timed{*this, now};
  const float dt = render::GameFrameSeconds(static_cast<float>((now - lastNow_) / 1000.0));
  lastNow_ = now;
  // Whatever this frame stored lands at its end, in one write.
  struct Flushed {
    WebGame& game;
    ~Flushed() { game.FlushSettings(); }
  } flushed{*this};
  // Nothing runs while the page is away, while there is nothing to draw with, or once stopped.
  if (hidden_ || contextLost_ || stopped_) return;
  FitCanvas();
  // Past midnight the daily puzzle is the next day's.
  host_->scene->dailyPuzzle->today = render::LocalToday();
  host_->world->RunRealTime(dt);
  if (!firstDrawn_) Mark("firstStep");
  realTime_ += dt;
  audio_.Pump();
  if (!host_->settings->SaveProblem().empty() && now - lastRetry_ > kRetrySeconds * 1000.0) {
    lastRetry_ = now;
    host_->settings->RetryWrites();
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  view_.Draw(*host_->world, pixelWidth_, pixelHeight_, realTime_, controls_->router().pressed(), &ads_);
  if (!firstDrawn_) {
    firstDrawn_ = true;
    Mark("firstDraw");
    hh_publish_hook(emscripten_get_now(), startSteps_.dump().c_str(), Screen());
  } else if (!preparedAll_) {
    // What the first frame did not need, a piece a frame, so that no frame waits for all of it.
    preparedAll_ = !view_.PrepareAhead();
  }
}

void WebGame::FlushSettings() {
  if (!host_) return;
  if (store_) store_->Flush();
  CheckOutdated();
}

void WebGame::CheckOutdated() {
  if (store_ && store_->Outdated()) Stop("outdated");
}

void WebGame::Stop(const char* what) {
  if (stopped_) return;
  stopped_ = true;
  audio_.SetPaused(true);
  if (controls_) controls_->Cancel();
  hh_tell_page_stopped(what);
}

void WebGame::StorageChanged() {
  if (!store_ || stopped_) return;
  store_->CheckStored();
  CheckOutdated();
}

void WebGame::ContextLost() {
  if (contextLost_) return;
  contextLost_ = true;
  // Deleting GL objects of a lost context does nothing and is no error: the handles go now, so
  // nothing of the old context is used once it comes back.
  view_.ReleaseGraphics();
  audio_.SetPaused(true);
  if (controls_) controls_->Cancel();
  FlushSettings();  // the page may offer a reload
  emscripten_log(EM_LOG_CONSOLE | EM_LOG_WARN, "hexharbor: the drawing context was lost; waiting for it to come back");
}

void WebGame::ContextRestored() {
  if (!contextLost_) return;
  contextLost_ = false;
  emscripten_webgl_make_context_current(contextHandle_);
  std::string error;
  if (!view_.RebuildGraphics(error)) {
    emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR, "hexharbor: the drawing could not be made again: %s", error.c_str());
    Stop("graphics");
    return;
  }
  preparedAll_ = false;
  lastNow_ = emscripten_get_now();  // the time without a picture is not game time
  if (!hidden_ && !stopped_) audio_.SetPaused(false);
  emscripten_log(EM_LOG_CONSOLE, "hexharbor: the drawing context is back; the game goes on");
}

Vec2 WebGame::ToReference(float x, float y) const {
  return view_.fit().WindowToReference({x, y}, static_cast<int>(cssWidth_), static_cast<int>(cssHeight_));
}

void WebGame::PointerDown(float x, float y, PointerKind kind) {
  if (contextLost_ || stopped_) return;
  controls_->Down(ToReference(x, y), kind);
}

void WebGame::PointerMove(float x, float y) {
  if (contextLost_ || stopped_) return;
  controls_->Move(ToReference(x, y));
}

void WebGame::PointerUp(float x, float y) {
  if (contextLost_ || stopped_) return;
  controls_->Up(ToReference(x, y), view_.fit());
}

void WebGame::TouchDown(long finger, float x, float y) {
  if (contextLost_ || stopped_) return;
  controls_->TouchDown(finger, ToReference(x, y));
}

void WebGame::TouchMove(long finger, float x, float y) {
  if (contextLost_ || stopped_) return;
  controls_->TouchMove(finger, ToReference(x, y));
}

void WebGame::TouchUp(long finger, float x, float y) {
  if (contextLost_ || stopped_) return;
  controls_->TouchUp(finger, ToReference(x, y), view_.fit());
}

void WebGame::TouchCancel(long finger) { controls_->TouchCancel(finger); }

void WebGame::Escape() {
  if (contextLost_ || stopped_) return;
  controls_->Escape();
}

void WebGame::Gesture() { audio_.Unlock(); }

void WebGame::SetHidden(bool hidden) {
  pageHidden_ = hidden;
  SetAway(pageHidden_ || covered_);
}

void WebGame::SetCovered(bool covered) {
  covered_ = covered;
  SetAway(pageHidden_ || covered_);
}

void WebGame::SetAway(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  if (!contextLost_ && !stopped_) audio_.SetPaused(hidden);
  if (hidden) {
    // A hidden page may be closed or discarded without another frame.
    FlushSettings();
    // As the desktop game on losing focus: while placing, decided or sunk the settings screen opens;
    // the start and result screens and an ad stay as they are, only the sound stops.
    controls_->Away(false);
  } else {
    lastNow_ = emscripten_get_now();  // the time away is not game time
  }
}

std::string WebGame::PointJson(Vec2 reference, bool shown) const {
  const Vec2 p = view_.fit().ReferenceToWindow(reference, static_cast<int>(cssWidth_), static_cast<int>(cssHeight_));
  const double x = p.x + hh_canvas_left(), y = p.y + hh_canvas_top();
  const bool inside = p.x >= 0 && p.y >= 0 && p.x <= cssWidth_ && p.y <= cssHeight_;
  return nlohmann::json{{"x", x}, {"y", y}, {"shown", shown && inside}}.dump();
}

nlohmann::json WebGame::PagePoint(Vec3 world) const {
  const Vec2 p = view_.fit().ReferenceToWindow(driver_->ScreenPoint(world), static_cast<int>(cssWidth_),
                                               static_cast<int>(cssHeight_));
  return {{"x", p.x + hh_canvas_left()}, {"y", p.y + hh_canvas_top()}};
}

std::string WebGame::TilePoint(int index) const {
  if (index < 0 || index >= board::kTileCount) return PointJson({0, 0}, false);
  const auto& tiles = host_->scene->hexagonController->Hexagons;
  if (static_cast<size_t>(index) >= tiles.size()) return PointJson({0, 0}, false);
  const HexagonScript* tile = tiles[static_cast<size_t>(index)];
  // The middle of the tile's top as drawn, the corners of that top, and whether it is lit (a held
  // ring is over it) and holds a ring.
  const Vec3 top = tile->placement().position() + Vec3(0, TileDrawnShape::TopHeight(), 0);
  auto point = nlohmann::json::parse(PointJson(driver_->ScreenPoint(top), tile->Hexagon && tile->Hexagon->shownInTree()));
  nlohmann::json corners = nlohmann::json::array();
  for (int k = 0; k < 6; ++k) {
    const float a = (90.0f + 60.0f * static_cast<float>(k)) * kDegToRad;
    const float r = TileDrawnShape::TopCircumradius();
    corners.push_back(PagePoint(top + Vec3(r * std::cos(a), 0, r * std::sin(a))));
  }
  point["corners"] = corners;
  point["lit"] = tile->HighlightRenderer && tile->HighlightRenderer->object->shownInTree();
  int ring = -1;
  const auto& rings = host_->scene->simitController->createdSimits;
  for (size_t i = 0; i < rings.size(); ++i)
    if (rings[i] == tile->ThrownSimit && !tile->ShellCharactersThatTheHexagonHas.empty()) ring = static_cast<int>(i);
  point["ring"] = ring;
  return point.dump();
}

std::string WebGame::RingPoint(int index) const {
  SimitScript* ring = driver_->Ring(index);
  if (!ring) return PointJson({0, 0}, false);
  const Vec3 at = ring->placement().position();
  const DragDrop& drag = *ring->dragDrop;
  const bool taken = ring == host_->scene->simitController->dragingSimit;
  // Where the ring is drawn: a held ring is seen over the point it would drop on.
  auto point = nlohmann::json::parse(PointJson(driver_->ScreenPoint(at), ring->object->shownInTree()));
  // The box around the ring as drawn, its figures included, in page CSS pixels.
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * (360.0f / 16.0f) * kDegToRad;
    for (const float h : {kRingLookBottom, kRingLookTop}) {
      const nlohmann::json p = PagePoint(at + Vec3(kRingLookRadius * std::cos(a), h, kRingLookRadius * std::sin(a)));
      left = std::min(left, p["x"].get<float>());
      right = std::max(right, p["x"].get<float>());
      top = std::min(top, p["y"].get<float>());
      bottom = std::max(bottom, p["y"].get<float>());
    }
  }
  point["box"] = {{"left", left}, {"top", top}, {"right", right}, {"bottom", bottom}};
  // Whether the finger carries it, and the tile it would be let go on now (what its probe found
  // last, as the release takes it), -1 over water or when it is not carried.
  point["held"] = taken && drag.Dragging && !drag.IsTutorialActive;
  int over = -1;
  if (drag.Dragging && drag.lastHit) {
    const auto& tiles = host_->scene->hexagonController->Hexagons;
    for (size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i]->object == drag.lastHit.object()) over = static_cast<int>(i);
  }
  point["over"] = over;
  return point.dump();
}

std::string WebGame::ButtonPoint(const std::string& name) const {
  Button* b = driver_->FindButton(name);
  const ScreenRect* rect = b ? render::UiRenderer::RectOf(*b->object) : nullptr;
  if (!rect) return PointJson({0, 0}, false);
  return PointJson(rect->position, b->interactable && b->object->shownInTree());
}

int WebGame::Screen() const { return driver_->CurrentScreen(); }

std::string WebGame::FrameWork() const {
  nlohmann::json out = nlohmann::json::array();
  const size_t n = std::min(frameWorkCount_, frameWork_.size());
  for (size_t i = frameWorkCount_ - n; i < frameWorkCount_; ++i) out.push_back(frameWork_[i % frameWork_.size()]);
  return out.dump();
}

std::string WebGame::State() const {
  const GameScene& scene = *host_->scene;
  // The level is the player's progress: after a win, the next level, as it is stored.
  const int level = host_->settings->GetInt("LevelDataCount", scene.gameManager->levelDataCount);
  const DailyPuzzle& daily = *scene.dailyPuzzle;
  const UIManager& ui = *scene.uiManager;
  return nlohmann::json{{"level", level},
                        {"shownLevel", ui.LevelDataCount},
                        {"coins", ui.NumberOfCoin},
                        {"screen", Screen()},
                        {"daily",
                         {{"today", daily.today ? daily.today->ToString() : ""},
                          {"playing", daily.playing() ? daily.playing()->ToString() : ""},
                          {"caption", ui.SideLevelCaption},
                          {"result", ui.SideLevelResult},
                          {"status", ui.DailyStatus},
                          {"notice", ui.Notice}}}}
      .dump();
}

}  // namespace hh::web
