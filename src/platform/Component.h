#pragma once
// Base of every scene component. The world calls Awake once after the object is built (all objects of
// the scene before any Start), Start in the first frame the object is active, Update each frame while
// it is active (only for components that ask for it), OnEnable/OnDisable when the object is shown or
// hidden, and OnDestroy when the world goes away.
namespace hh {

class GameObject;
class Transform;
class World;
class Sequence;

class Component {
 public:
  explicit Component(GameObject* owner) : gameObject(owner) {}
  virtual ~Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject* const gameObject;
  Transform& transform() const;
  World& world() const;

  virtual void Awake() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

  // Starts a timed sequence owned by this component; it has already run up to its first wait.
  void StartSequence(Sequence sequence);
  // Stops every running timed sequence of this component.
  void StopAllSequences();
  int RunningSequenceCount() const;

  bool started = false;
  bool wantsUpdate = false;  // set in the constructor by components with per-frame work
};

}  // namespace hh
