/*
 * Plays the game from tool code by feeding pointer input to the world and running its frames.
 * Frames run here go through Step, which then calls the afterFrame hook. A ring is moved by Press,
 * Drag and Release in that order, sharing the pointer position and the held ring; Throw chains
 * them. World points become pointer positions through the main camera, so input takes the same
 * route as a player's.
 */
#include "tools/common/GameDriver.h"

#include <cmath>

#include "board/HexagonController.h"
#include "platform/Camera.h"
#include "platform/UI.h"
#include "platform/World.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/BoardLayout.h"
#include "scene/GameHost.h"

namespace hh {

GameDriver::GameDriver(GameHost& host) : world(*host.world), scene(*host.scene) {}

void GameDriver::Step() {
  world.RunFrame();
  if (afterFrame) afterFrame();
}

void GameDriver::Start() { Step(); }
void GameDriver::Frames(int n) {
  for (int i = 0; i < n; ++i) Step();
}
// Rounds to the nearest whole frame: a time worth 2.6 frames runs 3, one worth 2.4 runs 2.
void GameDriver::Seconds(double s) {
  const long frames = static_cast<long>(s / World::kHeadlessFrameTime + 0.5);
  for (long i = 0; i < frames; ++i) Step();
}

int GameDriver::CurrentScreen() const {
  const UIManager* ui = scene.uiManager;
  for (size_t i = 0; i < ui->UIFrameControllers.size(); ++i)
    if (ui->UIFrameControllers[i] == ui->currentUIFrameController) return static_cast<int>(i);
  return -1;
}

Button* GameDriver::FindButton(const std::string& name) const {
  const int screen = CurrentScreen();
  const UIFrameController* f = scene.uiManager->currentUIFrameController;
  if (!f) return nullptr;
  // The same member means different things per screen: Button1 is Play on 0, Settings on 1, Music
  // on 2. Names repeat too, so both are matched.
  struct Slot {
    int screen;
    const char* name;
    Button* UIFrameController::*button;
  } slots[] = {
      {0, "Play", &UIFrameController::Button1},     {0, "Settings", &UIFrameController::Button2},
      {1, "Settings", &UIFrameController::Button1}, {2, "Music", &UIFrameController::Button1},
      {2, "Haptic", &UIFrameController::Button2},   {2, "Sound", &UIFrameController::Button3},
      {2, "Resume", &UIFrameController::Button4},   {2, "Restart", &UIFrameController::Button5},
      {3, "NextLevel", &UIFrameController::Button1}, {4, "Restart", &UIFrameController::Button1},
  };
  for (const Slot& s : slots)
    if (s.screen == screen && name == s.name) return f->*(s.button);
  return nullptr;
}

bool GameDriver::Click(const std::string& name) {
  Button* b = FindButton(name);
  return b && b->Click();
}

Vec2 GameDriver::ScreenPoint(Vec3 p) const {
  const Vec3 s = world.mainCamera()->ToScreen(p);
  return {s.x, s.y};
}

SimitScript* GameDriver::Ring(int index) const {
  const auto& rings = scene.simitController->createdSimits;
  if (index < 0 || index >= static_cast<int>(rings.size())) return nullptr;
  return rings[static_cast<size_t>(index)];
}

// True means that the ring exists and was pressed at, not that the game picked it up.
bool GameDriver::Press(int index) {
  SimitScript* ring = Ring(index);
  if (!ring) return false;
  pointer_ = ScreenPoint(ring->placement().position());
  world.input().PointerDown(pointer_);
  held_ = ring;
  Step();
  return true;
}

bool GameDriver::Drag(int tile) {
  if (!held_ || tile < 0 || tile >= board::kTileCount) return false;
  const Vec3 c = board::TileCentre(tile);
  // Target and ring are compared at one height, so a lifted ring adds no error.
  const Vec3 target(c.x, 1.0f, c.z);
  bool arrived = false;
  // Feedback on the ring's real position: the pointer moves by the screen distance that is left.
  for (int i = 0; i < 120 && !arrived; ++i) {
    const Vec3 at = held_->placement().position();
    const Vec3 flatAt(at.x, 1.0f, at.z);
    // The first pass always moves the pointer, even for a ring already on the target.
    if (i > 0 && glm::distance(flatAt, target) < 0.03f) {
      arrived = true;
      break;
    }
    const Vec2 step = ScreenPoint(target) - ScreenPoint(flatAt);
    // The first move jumps to the target; later ones add what the ring still lacks. If it hangs 10
    // pixels left, the pointer goes 10 further right.
    pointer_ += (i == 0 ? ScreenPoint(target) - pointer_ : step);
    world.input().PointerMove(pointer_);
    Step();
  }
  Frames(3);
  return arrived;
}

void GameDriver::Release() {
  world.input().PointerUp(pointer_);
  held_ = nullptr;
  Step();
}

// Releases even when Drag gave up, so the pointer is not left down.
bool GameDriver::Throw(int ring, int tile) {
  if (!Press(ring)) return false;
  const bool ok = Drag(tile);
  Release();
  Step();
  return ok;
}

void GameDriver::Tap(int tile) {
  const Vec3 c = board::TileCentre(tile);
  pointer_ = ScreenPoint({c.x, 0.6f, c.z});
  world.input().PointerDown(pointer_);
  world.input().PointerUp(pointer_);
  Step();
}

}  // namespace hh
