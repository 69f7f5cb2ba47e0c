/*
 * Turns player-like actions into pointer events and frames of the headless world. Whatever runs a
 * frame goes through Step, so the afterFrame hook sees each one. Press, Drag and Release share the
 * held ring and the last pointer position, and must come in that order; Throw chains them. Aiming
 * works on screen points taken from the camera as it stands at that moment.
 */
#include "driver/GameDriver.h"

#include <cmath>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "platform/world/StateDigest.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "presentation/ScreenButtons.h"
#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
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
void GameDriver::Seconds(double s) {
  // Adding 0.5 before the cast rounds to the nearest frame: at 60 frames a second, 0.11 s is 6.6
  // frames, 7.1 after the addition, so 7 are run.
  const long frames = static_cast<long>(s / World::kHeadlessFrameTime + 0.5);
  for (long i = 0; i < frames; ++i) Step();
}

uint64_t GameDriver::Digest() const { return StateDigest(world); }

int GameDriver::CurrentScreen() const { return CurrentScreenIndex(*scene.uiManager); }

Button* GameDriver::FindButton(const std::string& name) const { return FindScreenButton(*scene.uiManager, name); }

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

bool GameDriver::Press(int index) {
  SimitScript* ring = Ring(index);
  if (!ring) return false;
  pointer_ = ScreenPoint(ring->placement().position());
  world.input().PointerDown(pointer_);
  held_ = ring;
  Step();
  return true;
}

Vec3 GameDriver::SeenOver(Vec3 p) const {
  const Vec3 eye = world.mainCamera()->object->placement.position();
  // A point level with the eye or above it has no line down to the island, and the division below
  // would blow up, so it is returned unchanged.
  if (eye.y - p.y < 1e-4f) return p;
  // Extends the line from the eye through p to the walkable height. With the eye 10 above that
  // height and p 2 above it, the factor is 10 / 8 = 1.25, a quarter of the way beyond p.
  return glm::mix(eye, p, (eye.y - board::kWalkableHeight) / (eye.y - p.y));
}

Vec3 GameDriver::DrawnTop(int tile) {
  const Vec3 c = board::TileCentre(tile);
  return {c.x, board::kWalkableHeight, c.z};
}

bool GameDriver::Drag(int tile) {
  if (!held_ || tile < 0 || tile >= board::kTileCount) return false;
  const Vec3 target = DrawnTop(tile);
  bool arrived = false;
  // Feedback on where the ring is seen: the pointer moves by the screen distance left between the
  // ring as drawn and the middle of the tile's drawn top.
  for (int i = 0; i < 120 && !arrived; ++i) {
    const Vec3 at = held_->placement().position();
    // Arrival is not tested on the first pass, so at least one pointer move and one frame happen
    // even when the ring starts over the tile.
    if (i > 0 && glm::distance(SeenOver(at), target) < 0.03f) {
      arrived = true;
      break;
    }
    const Vec2 step = ScreenPoint(target) - ScreenPoint(at);
    // The first pass puts the pointer straight on the target; later passes add only the ring's
    // remaining error, which makes up for a ring drawn away from the pointer.
    pointer_ += (i == 0 ? ScreenPoint(target) - pointer_ : step);
    world.input().PointerMove(pointer_);
    Step();
  }
  Frames(3);
  return arrived;
}

bool GameDriver::InTutorialFlight(int index) const {
  const SimitScript* ring = Ring(index);
  return ring && ring->object->shownInTree() && ring->dragDrop->IsTutorialActive;
}

bool GameDriver::WaitTutorialFlight(int index, double seconds) {
  const long frames = static_cast<long>(seconds / World::kHeadlessFrameTime + 0.5);
  for (long i = 0; i < frames && InTutorialFlight(index); ++i) Step();
  return !InTutorialFlight(index);
}

void GameDriver::Release() {
  world.input().PointerUp(pointer_);
  held_ = nullptr;
  Step();
}

bool GameDriver::Throw(int ring, int tile) {
  if (!Press(ring)) return false;
  const bool ok = Drag(tile);
  // Released even when the drag fell short, so no ring stays held for the next action.
  Release();
  Step();
  return ok;
}

void GameDriver::Tap(int tile) {
  // The middle of the tile's top as drawn, where a player's finger goes.
  TapAt(ScreenPoint(DrawnTop(tile)));
}

void GameDriver::TapAt(Vec2 screen) {
  pointer_ = screen;
  world.input().PointerDown(pointer_);
  world.input().PointerUp(pointer_);
  Step();
}

}  // namespace hh
