#pragma once
// Base of every scene component. The world calls WakeUp once after the object is built (all objects of
// the scene before any start-up), StartUp in the first frame the object is shown, EveryFrame each frame
// while it is shown (only for components that ask for it), OnShown/OnHidden when the object is shown
// or hidden, and OnRemoved when the world goes away.
namespace hh {

class SceneObject;
class Placement;
class World;
class Sequence;

class Component {
 public:
  explicit Component(SceneObject* owner) : object(owner) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  SceneObject* const object;
  Placement& placement() const;
  World& world() const;

  virtual void WakeUp() {}
  virtual void StartUp() {}
  virtual void EveryFrame() {}
  virtual void OnShown() {}
  virtual void OnHidden() {}
  virtual void OnRemoved() {}

  // Starts a timed sequence owned by this component; it has already run up to its first wait.
  void StartSequence(Sequence sequence);
  // Stops every running timed sequence of this component.
  void StopAllSequences();
  int RunningSequenceCount() const;

  bool started = false;
  bool wantsEveryFrame = false;  // set in the constructor by components with per-frame work
};

}  // namespace hh
