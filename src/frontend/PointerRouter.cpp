/*
 * Decides whether a press belongs to a screen button or to the world, and keeps that choice until
 * release or cancel. Down sets at most one of pressed_ and worldHeld_, and Up and Cancel clear
 * them.
 */
#include "frontend/PointerRouter.h"

#include <algorithm>

#include "render/UiRenderer.h"
#include "platform/world/World.h"
#include "platform/media/UI.h"

namespace hh::render {

Button* PointerRouter::ButtonAt(World& world, Vec2 point) {
  // The scan runs to the end without stopping, so of overlapping buttons the last in the object
  // list wins.
  Button* top = nullptr;
  for (const auto& owned : world.objects()) {
    auto* button = owned->Find<Button>();
    if (!button || !button->interactable || !owned->shownInTree()) continue;
    const ScreenRect* rect = UiRenderer::RectOf(*owned);
    if (rect && rect->Contains(point)) top = button;
  }
  return top;
}

bool PointerRouter::BlockedByModal(World& world, Vec2 point) {
  for (const auto& owned : world.objects()) {
    const auto* image = owned->Find<ScreenPicture>();
    if (!image || image->color.a <= 0.0f) continue;
    const auto* rect = owned->Find<ScreenRect>();
    if (!rect || rect->size.x < 1079.0f || rect->size.y < 1919.0f) continue;
    if (owned->shownInTree() && rect->Contains(point)) return true;
  }
  return false;
}

void PointerRouter::Down(World& world, Vec2 point, PointerKind kind) {
  if (pressed_ || worldHeld_) return;  // one pointer at a time
  if (Button* b = ButtonAt(world, point)) {
    pressed_ = b;
    return;
  }
  if (BlockedByModal(world, point)) return;
  world.input().PointerDown(point, kind);
  worldHeld_ = true;
}

void PointerRouter::Move(World& world, Vec2 point) {
  // With nothing held, moves still reach the world's input.
  if (pressed_) return;
  world.input().PointerMove(point);
}

void PointerRouter::Up(World& world, Vec2 point) {
  if (pressed_) {
    Button* b = pressed_;
    // Cleared before Click, so a click that leads back here finds no button held. A button hidden,
    // disabled or covered since the press is not clicked.
    pressed_ = nullptr;
    if (ButtonAt(world, point) == b) b->Click();
    return;
  }
  if (worldHeld_) {
    worldHeld_ = false;
    world.input().PointerUp(point);
  }
}

void PointerRouter::Cancel(World& world) {
  pressed_ = nullptr;
  if (worldHeld_) {
    worldHeld_ = false;
    world.input().PointerCancel();
  }
}

}  // namespace hh::render
