/*
 * Owns the scene objects and drives their components through each frame. A new component enters
 * two queues: AwakePending empties the first and registers those that want updates, StartPending
 * starts those whose object is active, and UpdateAll calls just the started ones. RunFrame fixes
 * the order: input, physics, starts, updates, then sequences, tweens and navigation.
 */
#include "platform/World.h"

#include <algorithm>

#include "platform/Navigation.h"

namespace hh {

Transform& Component::transform() const { return gameObject->transform; }
World& Component::world() const { return gameObject->world(); }
void Component::StartSequence(Sequence sequence) { world().sequences().Start(this, std::move(sequence)); }
void Component::StopAllSequences() { world().sequences().StopAll(this); }
int Component::RunningSequenceCount() const { return world().sequences().CountOf(this); }

GameObject::GameObject(World* world, std::string n) : name(std::move(n)), world_(world) {}

bool GameObject::activeInHierarchy() const {
  for (const Transform* t = &transform; t; t = t->parent())
    if (!t->gameObject->activeSelf_) return false;
  return true;
}

void GameObject::SetActive(bool active) {
  if (active == activeSelf_) return;
  // Taken before the flag flips, so the two states can be compared; under a hidden parent both are
  // false and no hook runs.
  const bool wasActive = activeInHierarchy();
  activeSelf_ = active;
  PropagateActiveChange(wasActive);
}

void GameObject::PropagateActiveChange(bool wasActive) {
  const bool isActive = activeInHierarchy();
  if (wasActive == isActive) return;
  if (isActive) world_->startCheckNeeded_ = true;
  // Children whose own flag is on follow their parent.
  std::vector<GameObject*> stack{this};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    // A child switched off itself was hidden before and still is, so its whole subtree is skipped.
    // This object is exempt because its own flag is already false while it is being hidden.
    if (g != this && !g->activeSelf_) continue;
    for (const auto& c : g->components_) {
      if (isActive) c->OnEnable();
      else c->OnDisable();
    }
    for (Transform* child : g->transform.children()) stack.push_back(child->gameObject);
  }
}

GameObject* GameObject::FindChild(const std::string& childName) const {
  for (Transform* child : transform.children()) {
    // Depth first: a match deep under the first child wins over a later direct child.
    if (child->gameObject->name == childName) return child->gameObject;
    if (GameObject* deeper = child->gameObject->FindChild(childName)) return deeper;
  }
  return nullptr;
}

void GameObject::RegisterComponent(Component* c) { world_->OnComponentAdded(c); }

World::World(WorldServices services) : services_(services) {}

World::~World() {
  destroying_ = true;
  sequences_.StopEverything();
  tweens_.KillAll();
  for (const auto& o : objects_)
    for (const auto& c : o->components()) c->OnDestroy();
  // Objects go first: their colliders unregister from the physics world, which must still exist.
  objects_.clear();
}

void World::SetNavigation(std::unique_ptr<Navigation> nav) { navigation_ = std::move(nav); }

GameObject* World::CreateObject(const std::string& name, Transform* parent) {
  objects_.push_back(std::make_unique<GameObject>(this, name));
  GameObject* g = objects_.back().get();
  if (parent) g->transform.SetParent(parent, false);
  return g;
}

void World::OnComponentAdded(Component* c) {
  awakePending_.push_back(c);
  startPending_.push_back(c);
  startCheckNeeded_ = true;
}

void World::AwakePending() {
  // Awake may make further objects; they are woken in the same call.
  for (size_t i = 0; i < awakePending_.size(); ++i) {
    Component* c = awakePending_[i];
    // Read before Awake runs, so wantsUpdate must be set earlier, for example in the constructor.
    if (c->wantsUpdate) updaters_.push_back(c);
    c->Awake();
  }
  awakePending_.clear();
}

void World::StartPending() {
  // Pooled objects wait hidden for a long time; look at them again only after something was shown.
  if (!startCheckNeeded_) return;
  // Cleared before the Start calls, so that a component added or an object shown by one of them
  // raises it again for the next frame.
  startCheckNeeded_ = false;
  std::vector<Component*> ready;
  std::vector<Component*> waiting;
  for (Component* c : startPending_) {
    if (c->gameObject->activeInHierarchy()) ready.push_back(c);
    else waiting.push_back(c);
  }
  startPending_ = std::move(waiting);
  for (Component* c : ready) {
    c->started = true;
    c->Start();
  }
}

void World::UpdateAll() {
  // Count taken up front: updaters added during the pass wait for the next frame, and indexing
  // still works if the vector grows.
  const size_t n = updaters_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = updaters_[i];
    if (c->started && c->gameObject->activeInHierarchy()) c->Update();
  }
}

void World::RunFrame(float realDeltaTime) {
  AwakePending();
  ++frameCount_;
  unscaledDeltaTime_ = frameCount_ == 0 ? 0.0f : realDeltaTime;
  // A timeScale of 0 stops time_, physics and tweens, while Update still runs with a zero delta.
  deltaTime_ = unscaledDeltaTime_ * timeScale;
  time_ += deltaTime_;

  input_.Deliver(*this);

  physicsAccumulator_ += deltaTime_;
  // Runs whole steps and carries the rest: 2.5 steps of time give two now and leave half a step.
  // The small tolerance keeps rounding from delaying a step that is due.
  while (physicsAccumulator_ >= PhysicsWorld::kFixedStep - 1e-9) {
    physicsAccumulator_ -= PhysicsWorld::kFixedStep;
    physics_.StepContacts();
  }

  StartPending();
  UpdateAll();
  // Wakes what Start and Update created; its own Start comes in the next frame at the earliest.
  AwakePending();
  sequences_.Step();
  tweens_.Step(deltaTime_);
  if (navigation_) navigation_->Step(deltaTime_);
}

void World::RunSeconds(double realSeconds, float realDeltaTime) {
  const long frames = static_cast<long>(realSeconds / realDeltaTime + 0.5);
  for (long i = 0; i < frames; ++i) RunFrame(realDeltaTime);
}

}  // namespace hh
