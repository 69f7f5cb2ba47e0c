#pragma once
// The browser front end: a WebGL2 canvas at the device pixel ratio (one on a software rasteriser),
// the frame loop the browser drives, touch and mouse through the shared controls, Esc, sound from
// the first touch, settings in localStorage, pausing while the page is hidden, the analytics outbox
// on the console and the offline ads network, as the desktop game has them. Also what a page in a
// browser meets and a desktop window does not: the drawing context taken away and given back, and a
// second tab of the game storing progress.
#include <array>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/media/Input.h"
#include "platform/outside/OfflineAds.h"
#include "render/GameView.h"
#include "frontend/PlayerControls.h"
#include "web/LocalStorageSettingsStore.h"
#include "web/WebAudio.h"

namespace hh {
class GameHost;
class GameDriver;
}  // namespace hh

namespace hh::web {

class WebGame {
 public:
  WebGame();
  ~WebGame();
  WebGame(const WebGame&) = delete;
  WebGame& operator=(const WebGame&) = delete;

  // Opens the canvas's context and builds the game; false (with a reason) when it cannot run.
  bool Start(std::string& error);
  // One frame of the browser's loop.
  void Frame();

  // Events, in the canvas's CSS pixels: the mouse, and touches by finger (the shared controls keep
  // to the first finger).
  void PointerDown(float x, float y, PointerKind kind);
  void PointerMove(float x, float y);
  void PointerUp(float x, float y);
  void TouchDown(long finger, float x, float y);
  void TouchMove(long finger, float x, float y);
  void TouchUp(long finger, float x, float y);
  void TouchCancel(long finger);
  void Escape();
  void Gesture();  // a touch, click or key: the browser lets sound start now
  void SetHidden(bool hidden);
  // The page shows its own screen over the game (a phone held sideways): the game waits as when
  // the page is hidden.
  void SetCovered(bool covered);
  // The browser took the drawing context away (memory pressure, the app in the background): the game
  // stands still until it is given back, then everything the GPU held is made again.
  void ContextLost();
  void ContextRestored();
  // Another tab of the game changed the stored settings.
  void StorageChanged();
  // The canvas's size on the page changed (or was first seen): the next frame reads it.
  void CanvasResized() { sizeChanged_ = true; }
  // Lands what was set and not yet written (the end of a frame, the page going away).
  void FlushSettings();

  // The test hook's answers, as JSON.
  std::string TilePoint(int index) const;
  std::string RingPoint(int index) const;
  std::string ButtonPoint(const std::string& name) const;
  std::string State() const;
  // How long the module itself took over each of the last frames, in ms, oldest first.
  std::string FrameWork() const;
  int Screen() const;

 private:
  void FitCanvas();
  void SetAway(bool away);
  // The game stops and the page says why (`what`: "outdated" when another tab stored progress since,
  // "graphics" when the drawing could not be made again).
  void Stop(const char* what);
  void CheckOutdated();
  Vec2 ToReference(float x, float y) const;
  void Mark(const char* step);
  std::string PointJson(Vec2 reference, bool shown) const;
  // A point of the world as drawn, in page CSS pixels.
  nlohmann::json PagePoint(Vec3 world) const;

  render::GameView view_;
  OfflineAdsNetwork ads_;
  std::unique_ptr<GameHost> host_;
  std::unique_ptr<GameDriver> driver_;  // finds screen buttons and screen points for the hook
  std::unique_ptr<render::PlayerControls> controls_;
  WebAudio audio_;
  int contextHandle_ = 0;
  std::string renderer_;  // what draws, as the browser names it
  double cssWidth_ = 1, cssHeight_ = 1;
  bool sizeWatched_ = false;  // the page tells when the canvas's size changes
  bool sizeChanged_ = true;
  int pixelWidth_ = 1, pixelHeight_ = 1;
  double lastNow_ = 0;
  double lastRetry_ = 0;
  float realTime_ = 0;
  bool hidden_ = false;  // hidden or covered: the game waits
  bool pageHidden_ = false;
  bool covered_ = false;
  bool contextLost_ = false;
  bool stopped_ = false;  // the page shows a message over the game: nothing runs
  LocalStorageSettingsStore* store_ = nullptr;  // the host's settings, when they are the browser's
  bool firstDrawn_ = false;
  std::array<double, 600> frameWork_{};
  size_t frameWorkCount_ = 0;
  bool preparedAll_ = false;  // every program compiled and every picture drawn
  nlohmann::json startSteps_ = nlohmann::json::object();  // when each step of the start ended, ms from navigation
};

}  // namespace hh::web
