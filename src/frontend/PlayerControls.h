#pragma once
// What the player's pointer and keys do in either front end: the pointer goes through the router
// (screen buttons, then the world), a full-screen ad takes every press for its close button, Esc
// lets go of what is held before it presses the screen's way back, and when the game goes out of
// sight the held ring goes back and the settings screen opens where it may.
#include "platform/core/Math.h"
#include "platform/media/Input.h"
#include "frontend/PointerRouter.h"
#include "render/ScreenFit.h"

namespace hh {
class GameHost;
class OfflineAdsNetwork;
}  // namespace hh

namespace hh::render {

class PlayerControls {
 public:
  // `ads` may be null (no ads network).
  PlayerControls(GameHost& host, OfflineAdsNetwork* ads) : host_(host), ads_(ads) {}

  // Points are reference pixels.
  void Down(Vec2 point, PointerKind kind);
  void Move(Vec2 point);
  // `fit`: the last frame's, where the ad's close button was drawn.
  void Up(Vec2 point, const ScreenFit& fit);
  // The pointer is taken away without a release (a cancelled touch): what it held goes back.
  void Cancel();
  // Touches by finger id: the first finger down is the pointer, the others are ignored until it
  // lifts (or the game goes out of sight, which forgets it).
  void TouchDown(long finger, Vec2 point);
  void TouchMove(long finger, Vec2 point);
  void TouchUp(long finger, Vec2 point, const ScreenFit& fit);
  void TouchCancel(long finger);
  void Escape();
  // The game went out of sight (the window lost focus, the page was hidden): a held ring goes back,
  // the finger that was the pointer is forgotten, and where the screen has the settings button the settings screen opens; on the start screen
  // only when `fromStartScreen` (the desktop game does; the page leaves its start screen alone).
  void Away(bool fromStartScreen);

  bool FullScreenAdShowing() const;
  const PointerRouter& router() const { return router_; }

 private:
  GameHost& host_;
  OfflineAdsNetwork* ads_;
  PointerRouter router_;
  bool fingerHeld_ = false;  // the finger that is the pointer
  long finger_ = 0;
};

}  // namespace hh::render
