#include "frontend/PlayerControls.h"

#include <cmath>

#include "platform/outside/OfflineAds.h"
#include "presentation/ScreenButtons.h"
#include "presentation/UIManager.h"
#include "render/UiRenderer.h"
#include "scene/GameHost.h"
#include "model/Enums.h"

namespace hh::render {

bool PlayerControls::FullScreenAdShowing() const {
  return ads_ && ads_->ShowingFullScreenAd() != OfflineAdsNetwork::FullScreen::None;
}

void PlayerControls::Down(Vec2 point, PointerKind kind) {
  if (FullScreenAdShowing()) return;
  router_.Down(*host_.world, point, kind);
}

void PlayerControls::Move(Vec2 point) {
  if (FullScreenAdShowing()) return;
  router_.Move(*host_.world, point);
}

void PlayerControls::Up(Vec2 point, const ScreenFit& fit) {
  if (FullScreenAdShowing()) {
    const glm::vec4 c = UiRenderer::AdCloseButton(fit);
    if (std::abs(point.x - c.x) <= c.z * 0.5f && std::abs(point.y - c.y) <= c.w * 0.5f) ads_->CloseFullScreenAd();
    return;
  }
  router_.Up(*host_.world, point);
}

void PlayerControls::Cancel() {
  router_.Cancel(*host_.world);
  fingerHeld_ = false;  // the finger that held the pointer no longer does; the next one down will
}

void PlayerControls::TouchDown(long finger, Vec2 point) {
  if (fingerHeld_) return;
  fingerHeld_ = true;
  finger_ = finger;
  Down(point, PointerKind::Touch);
}

void PlayerControls::TouchMove(long finger, Vec2 point) {
  if (fingerHeld_ && finger == finger_) Move(point);
}

void PlayerControls::TouchUp(long finger, Vec2 point, const ScreenFit& fit) {
  if (!fingerHeld_ || finger != finger_) return;
  fingerHeld_ = false;
  Up(point, fit);
}

void PlayerControls::TouchCancel(long finger) {
  if (!fingerHeld_ || finger != finger_) return;
  fingerHeld_ = false;
  Cancel();
}

void PlayerControls::Escape() {
  if (FullScreenAdShowing()) {
    ads_->CloseFullScreenAd();
    return;
  }
  // Esc first lets go of what the pointer holds: a dragged ring goes back to wait.
  if (router_.holding()) {
    router_.Cancel(*host_.world);
    return;
  }
  if (Button* b = EscapeButton(*host_.scene->uiManager)) b->Click();
}

void PlayerControls::Away(bool fromStartScreen) {
  router_.Cancel(*host_.world);
  fingerHeld_ = false;
  // The player comes back to the settings screen of a paused game and resumes on purpose.
  if (FullScreenAdShowing()) return;
  if (!fromStartScreen && CurrentScreenIndex(*host_.scene->uiManager) == ScreenIndex(ScreenEnum::Start)) return;
  if (Button* settings = FindScreenButton(*host_.scene->uiManager, "Settings")) settings->Click();
}

}  // namespace hh::render
