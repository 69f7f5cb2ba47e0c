#pragma once
// Pointer input: one tracked touch or the mouse. Events queued by the front end (or a test) are
// delivered at the start of the next frame. A press goes to the components of the first collider
// under the pointer (camera ray, skipping trigger volumes and the ignore-raycast layer); the release
// goes to the object that took the press, wherever the pointer then is; a click follows a press and
// a release on the same object.
#include <deque>
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class SceneObject;
class World;

struct PointerData {
  Vec2 position{0};
  SceneObject* pressed = nullptr;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void PointerPressed(const PointerData*) {}
  virtual void PointerReleased(const PointerData*) {}
  virtual void PointerClicked(const PointerData*) {}
};

class Input {
 public:
  enum class Kind { Down, Move, Up };
  struct Event {
    Kind kind;
    Vec2 position;
  };

  void PointerDown(Vec2 screen) { queue_.push_back({Kind::Down, screen}); }
  void PointerMove(Vec2 screen) { queue_.push_back({Kind::Move, screen}); }
  void PointerUp(Vec2 screen) { queue_.push_back({Kind::Up, screen}); }

  Vec2 pointerPosition() const { return position_; }
  bool pointerHeld() const { return held_; }
  bool multiTouchEnabled = true;

  // Object under a screen point for pointer picking, or nullptr.
  static SceneObject* Pick(World& world, Vec2 screen);
  // Input step of one frame.
  void Deliver(World& world);

 private:
  std::deque<Event> queue_;
  Vec2 position_{0};
  bool held_ = false;
  SceneObject* pressed_ = nullptr;
};

}  // namespace hh
