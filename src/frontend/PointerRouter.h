#pragma once
// One pointer (mouse or first finger) for the whole game: screen buttons first, then the 3D world.
// A press on a shown button is held by that button and clicks it when released over it; a press
// anywhere else goes to the core's pointer input (picking 3D colliders). A modal layer (a dimmed
// full-screen panel) keeps presses from reaching the world under it. Points are reference pixels.
#include "platform/core/Math.h"
#include "platform/media/Input.h"

namespace hh {
class World;
class Button;

}  // namespace hh

namespace hh::render {

class PointerRouter {
 public:
  // The topmost shown, interactable button containing `point` (objects made later lie on top).
  static Button* ButtonAt(World& world, Vec2 point);
  // True when a shown full-screen picture covers the point (a dimmed screen over the island).
  static bool BlockedByModal(World& world, Vec2 point);

  // `kind`: a mouse or a finger, which the core's drag rule tells apart.
  void Down(World& world, Vec2 point, PointerKind kind);
  void Move(World& world, Vec2 point);
  void Up(World& world, Vec2 point);
  // The pointer is taken away (Esc, the window lost): a held button is let go without a click, and a
  // held world pointer is cancelled, so a ring being dragged goes back instead of landing where it
  // hovered. The real release that follows changes nothing.
  void Cancel(World& world);

  // The button held under the pointer (drawn pressed).
  const Button* pressed() const { return pressed_; }
  bool worldHeld() const { return worldHeld_; }
  bool holding() const { return pressed_ || worldHeld_; }

 private:
  Button* pressed_ = nullptr;
  bool worldHeld_ = false;
};

}  // namespace hh::render
