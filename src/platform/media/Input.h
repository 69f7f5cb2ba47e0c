#pragma once
// Pointer input: one tracked touch or the mouse. Events queued by the front end (or a test) are
// delivered at the start of the next frame. A press goes to the components of the first collider
// under the pointer (camera ray, skipping trigger volumes and the ignore-raycast layer); the release
// goes to the object that took the press, wherever the pointer then is; a click follows a press and
// a release on the same object. The front end says whether a mouse or a finger presses; a
// cancel lets go of the press without a release (the pointer was taken away from the game).
#include <deque>
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class SceneObject;
class World;

// A finger covers what it holds; a mouse cursor does not.
enum class PointerKind { Touch, Mouse };

struct PointerData {
  Vec2 position{0};
  SceneObject* pressed = nullptr;
  PointerKind kind = PointerKind::Touch;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void PointerPressed(const PointerData*) {}
  virtual void PointerReleased(const PointerData*) {}
  virtual void PointerClicked(const PointerData*) {}
  // The press ends with no release: nothing was let go anywhere.
  virtual void PointerCancelled(const PointerData*) {}
};

class Input {
 public:
  enum class Kind { Down, Move, Up, Cancel };
  struct Event {
    Kind kind;
    Vec2 position;
    PointerKind pointer = PointerKind::Touch;
  };

  void PointerDown(Vec2 screen, PointerKind pointer = PointerKind::Touch) {
    queue_.push_back({Kind::Down, screen, pointer});
  }
  void PointerMove(Vec2 screen) { queue_.push_back({Kind::Move, screen}); }
  void PointerUp(Vec2 screen) { queue_.push_back({Kind::Up, screen}); }
  // Ends the press where the pointer is, without a release or a click.
  void PointerCancel() { queue_.push_back({Kind::Cancel, Vec2(0)}); }

  Vec2 pointerPosition() const { return position_; }
  bool pointerHeld() const { return held_; }
  // What presses now (or pressed last).
  PointerKind pointerKind() const { return kind_; }
  bool multiTouchEnabled = true;

  // Object under a screen point for pointer picking, or nullptr.
  static SceneObject* Pick(World& world, Vec2 screen);
  // Input step of one frame.
  void Deliver(World& world);

 private:
  std::deque<Event> queue_;
  Vec2 position_{0};
  bool held_ = false;
  PointerKind kind_ = PointerKind::Touch;
  SceneObject* pressed_ = nullptr;
};

}  // namespace hh
