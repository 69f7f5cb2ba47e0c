// The browser build's entry: builds the game on the page's canvas, hands the frame loop to the
// browser and wires the page's events to the game; exports the test hook and the scenario runner.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "driver/ScenarioRun.h"
#include "platform/navigation/WebNavSurface.h"
#include "web/WebGame.h"

using namespace hh;
using hh::web::WebGame;

namespace {

std::unique_ptr<WebGame> game;

char* NewText(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

EM_JS(void, hh_console_log, (const char* line), { console.log(UTF8ToString(line)); });

void RunFrame() {
  if (game) game->Frame();
}

// Touch: every changed finger goes to the shared controls, which keep to the first one.
EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void*) {
  if (!game) return EM_TRUE;
  if (type == EMSCRIPTEN_EVENT_TOUCHEND) game->Gesture();
  for (int i = 0; i < e->numTouches; ++i) {
    const EmscriptenTouchPoint& t = e->touches[i];
    if (!t.isChanged) continue;
    const auto x = static_cast<float>(t.targetX), y = static_cast<float>(t.targetY);
    if (type == EMSCRIPTEN_EVENT_TOUCHSTART) game->TouchDown(t.identifier, x, y);
    else if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) game->TouchMove(t.identifier, x, y);
    else if (type == EMSCRIPTEN_EVENT_TOUCHEND) game->TouchUp(t.identifier, x, y);
    else game->TouchCancel(t.identifier);
  }
  return EM_TRUE;  // no scrolling, zooming or mouse events made of the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
  if (!game || e->button != 0) return EM_FALSE;
  const auto x = static_cast<float>(e->targetX), y = static_cast<float>(e->targetY);
  if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
    game->Gesture();
    game->PointerDown(x, y, PointerKind::Mouse);
  } else if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
    game->PointerMove(x, y);
  } else {
    game->PointerUp(x, y);
  }
  return EM_TRUE;
}

EM_BOOL OnKey(int, const EmscriptenKeyboardEvent* e, void*) {
  if (!game) return EM_FALSE;
  game->Gesture();
  if (e->repeat) return EM_FALSE;
  if (std::strcmp(e->key, "Escape") == 0) {
    game->Escape();
    return EM_TRUE;
  }
  return EM_FALSE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  if (game) game->SetHidden(e->hidden != 0);
  return EM_FALSE;
}

// The canvas's drawing context: true asks the browser to give it back.
EM_BOOL OnContextLost(int, const void*, void*) {
  if (game) game->ContextLost();
  return EM_TRUE;
}

EM_BOOL OnContextRestored(int, const void*, void*) {
  if (game) game->ContextRestored();
  return EM_TRUE;
}

}  // namespace

extern "C" {

// The page's storage listener: another tab changed the stored settings.
EMSCRIPTEN_KEEPALIVE void hh_storage_changed() {
  if (game) game->StorageChanged();
}

// The canvas's size on the page changed.
EMSCRIPTEN_KEEPALIVE void hh_canvas_resized() {
  if (game) game->CanvasResized();
}

// The read-only test hook (window.hexHarbor); each returns JSON made with malloc.
EMSCRIPTEN_KEEPALIVE char* hh_hook_tile(int index) { return NewText(game ? game->TilePoint(index) : "null"); }
EMSCRIPTEN_KEEPALIVE char* hh_hook_ring(int index) { return NewText(game ? game->RingPoint(index) : "null"); }
EMSCRIPTEN_KEEPALIVE char* hh_hook_button(char* name) {
  char* out = NewText(game ? game->ButtonPoint(name) : "null");
  std::free(name);
  return out;
}
EMSCRIPTEN_KEEPALIVE char* hh_hook_state(int) { return NewText(game ? game->State() : "null"); }
EMSCRIPTEN_KEEPALIVE char* hh_hook_frame_work(int) { return NewText(game ? game->FrameWork() : "null"); }
EMSCRIPTEN_KEEPALIVE int hh_hook_screen() { return game ? game->Screen() : -1; }
// The page covers the game (a phone held sideways): it pauses as when the page is hidden.
EMSCRIPTEN_KEEPALIVE void hh_set_covered(int covered) {
  if (game) game->SetCovered(covered != 0);
}

// Plays a scenario script on a headless game of its own, the run hexharbor-script makes
// (driver/ScenarioRun.h) on the page's walking surface, printing each event line on the console,
// then "SCRIPT DONE <exit status>". Returns the exit status.
EMSCRIPTEN_KEEPALIVE int hh_run_script(const char* text) {
  GameHostOptions options;
  options.navSurface = [](Log* log) { return MakeWebNavSurface(log); };
  ScenarioRun run(options, [](const ScriptRunner::Json& j) { hh_console_log(ScenarioRun::Line(j).c_str()); });
  run.runner().Run(text ? text : "");
  const int status = run.runner().ExitStatus();
  hh_console_log(("SCRIPT DONE " + std::to_string(status)).c_str());
  return status;
}

}  // extern "C"

int main() {
  game = std::make_unique<WebGame>();
  std::string error;
  if (!game->Start(error)) {
    emscripten_log(EM_LOG_CONSOLE | EM_LOG_ERROR, "hexharbor: %s", error.c_str());
    game.reset();
    return 1;
  }
  const char* canvas = "#canvas";
  emscripten_set_touchstart_callback(canvas, nullptr, false, OnTouch);
  emscripten_set_touchmove_callback(canvas, nullptr, false, OnTouch);
  emscripten_set_touchend_callback(canvas, nullptr, false, OnTouch);
  emscripten_set_touchcancel_callback(canvas, nullptr, false, OnTouch);
  emscripten_set_mousedown_callback(canvas, nullptr, false, OnMouse);
  emscripten_set_mousemove_callback(canvas, nullptr, false, OnMouse);
  emscripten_set_mouseup_callback(canvas, nullptr, false, OnMouse);
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, OnKey);
  emscripten_set_visibilitychange_callback(nullptr, false, OnVisibility);
  emscripten_set_webglcontextlost_callback(canvas, nullptr, false, OnContextLost);
  emscripten_set_webglcontextrestored_callback(canvas, nullptr, false, OnContextRestored);
  // The browser calls the frame at its display rate; the game keeps running after main returns.
  emscripten_set_main_loop(RunFrame, 0, false);
  return 0;
}
