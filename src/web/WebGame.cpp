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
#include "driver/GameDriver.h"
#include "frontend/FrontEnd.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/navigation/WebNavSurface.h"
#include "platform/outside/AnalyticsEvents.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "presentation/UIManager.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"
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
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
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
  FitCanvas();
  Mark("fitted");
  if (!view_.InitGraphics(error)) return false;
  Mark("graphics");

  GameHostOptions options;
  options.echoLog = true;  // problems reach the console
  options.openStore = [](Log& log) {
    return std::unique_ptr<SettingsStore>(std::make_unique<LocalStorageSettingsStore>(BrowserStorage(), log));
  };
  options.navSurface = [](Log* log) { return MakeWebNavSurface(log); };
  options.ads = &ads_;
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
  Mark("game");
  lastNow_ = emscripten_get_now();
  return true;
}

void WebGame::FitCanvas() {
  double w = 0, h = 0;
  emscripten_get_element_css_size(kCanvas, &w, &h);
  const double ratio = render::DrawingPixelRatio(renderer_, emscripten_get_device_pixel_ratio());
  cssWidth_ = std::max(1.0, w);
  cssHeight_ = std::max(1.0, h);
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
  if (hidden_) return;  // nothing runs while the page is away
  FitCanvas();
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

Vec2 WebGame::ToReference(float x, float y) const {
  return view_.fit().WindowToReference({x, y}, static_cast<int>(cssWidth_), static_cast<int>(cssHeight_));
}

void WebGame::PointerDown(float x, float y, PointerKind kind) { controls_->Down(ToReference(x, y), kind); }

void WebGame::PointerMove(float x, float y) { controls_->Move(ToReference(x, y)); }

void WebGame::PointerUp(float x, float y) { controls_->Up(ToReference(x, y), view_.fit()); }

void WebGame::TouchDown(long finger, float x, float y) { controls_->TouchDown(finger, ToReference(x, y)); }

void WebGame::TouchMove(long finger, float x, float y) { controls_->TouchMove(finger, ToReference(x, y)); }

void WebGame::TouchUp(long finger, float x, float y) { controls_->TouchUp(finger, ToReference(x, y), view_.fit()); }

void WebGame::TouchCancel(long finger) { controls_->TouchCancel(finger); }

void WebGame::Escape() { controls_->Escape(); }

void WebGame::Gesture() { audio_.Unlock(); }

void WebGame::SetHidden(bool hidden) {
  if (hidden == hidden_) return;
  hidden_ = hidden;
  audio_.SetPaused(hidden);
  if (hidden) {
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

std::string WebGame::TilePoint(int index) const {
  if (index < 0 || index >= board::kTileCount) return PointJson({0, 0}, false);
  const auto& tiles = host_->scene->hexagonController->Hexagons;
  const bool shown = static_cast<size_t>(index) < tiles.size() && tiles[static_cast<size_t>(index)]->object->shownInTree();
  return PointJson(driver_->ScreenPoint(board::TileCentre(index)), shown);
}

std::string WebGame::RingPoint(int index) const {
  SimitScript* ring = driver_->Ring(index);
  if (!ring) return PointJson({0, 0}, false);
  Vec3 at = ring->placement().position();
  const DragDrop& drag = *ring->dragDrop;
  const bool taken = ring == host_->scene->simitController->dragingSimit;
  // A held ring is given by where it would drop: the point on the tiles' top under it, so that a
  // ring steered onto a tile's point lands on that tile.
  if (taken) at.y = board::TileCentre(0).y;
  auto point = nlohmann::json::parse(PointJson(driver_->ScreenPoint(at), ring->object->shownInTree()));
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
  return nlohmann::json{{"level", level},
                        {"shownLevel", scene.uiManager->LevelDataCount},
                        {"coins", scene.uiManager->NumberOfCoin},
                        {"screen", Screen()}}
      .dump();
}

}  // namespace hh::web
