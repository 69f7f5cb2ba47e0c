#include "platform/world/World.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <exception>

#include "platform/navigation/Navigation.h"

namespace hh {

Placement& Component::placement() const { return object->placement; }
World& Component::world() const { return object->world(); }
void Component::StartSequence(Sequence sequence) { world().sequences().Start(this, std::move(sequence)); }
void Component::StopAllSequences() { world().sequences().StopAll(this); }
int Component::RunningSequenceCount() const { return world().sequences().CountOf(this); }

SceneObject::SceneObject(World* world, std::string n) : name(std::move(n)), world_(world) {}

bool SceneObject::shownInTree() const {
  for (const Placement* t = &placement; t; t = t->parent())
    if (!t->object->shown_) return false;
  return true;
}

void SceneObject::SetShown(bool on) {
  if (on == shown_) return;
  const bool wasShown = shownInTree();
  shown_ = on;
  PropagateShownChange(wasShown);
}

void SceneObject::PropagateShownChange(bool wasShown) {
  const bool isShown = shownInTree();
  if (wasShown == isShown) return;
  if (isShown) world_->startCheckNeeded_ = true;
  // Children whose own flag is on follow their parent.
  std::vector<SceneObject*> stack{this};
  while (!stack.empty()) {
    SceneObject* g = stack.back();
    stack.pop_back();
    if (g != this && !g->shown_) continue;
    for (const auto& c : g->components_) {
      if (isShown) c->OnShown();
      else c->OnHidden();
    }
    for (Placement* child : g->placement.children()) stack.push_back(child->object);
  }
}

SceneObject* SceneObject::FindChild(const std::string& childName) const {
  for (Placement* child : placement.children()) {
    if (child->object->name == childName) return child->object;
    if (SceneObject* deeper = child->object->FindChild(childName)) return deeper;
  }
  return nullptr;
}

void SceneObject::RegisterComponent(Component* c) { world_->OnComponentAdded(c); }

World::World(WorldServices services) : services_(services) {
  MadeUpAnew();
  serial_ = makeUpVersion_;
}

void World::MadeUpAnew() {
  // One count over every world of the program, so that two worlds never share a version.
  static std::atomic<uint64_t> versions{0};
  makeUpVersion_ = ++versions;
}

WritesTogether::WritesTogether(World& world)
    : world_(world), store_(world.services_.settings), batch_(*store_), exceptions_(std::uncaught_exceptions()) {
  world_.services_.settings = &batch_;
}

WritesTogether::~WritesTogether() {
  world_.services_.settings = store_;
  if (std::uncaught_exceptions() > exceptions_) batch_.Drop();
  else batch_.Land();
}

World::~World() {
  removing_ = true;
  sequences_.StopEverything();
  tweens_.KillAll();
  for (const auto& o : objects_)
    for (const auto& c : o->components()) c->OnRemoved();
  // Objects go first: their colliders unregister from the physics world, which must still exist.
  objects_.clear();
}

void World::SetNavigation(std::unique_ptr<Navigation> nav) { navigation_ = std::move(nav); }

SceneObject* World::CreateObject(const std::string& name, Placement* parent) {
  objects_.push_back(std::make_unique<SceneObject>(this, name));
  MadeUpAnew();
  SceneObject* g = objects_.back().get();
  if (parent) g->placement.SetParent(parent, false);
  return g;
}

void World::OnComponentAdded(Component* c) {
  MadeUpAnew();
  ++componentsAdded_;
  wakeUpPending_.push_back(c);
  startUpPending_.push_back(c);
  startCheckNeeded_ = true;
}

void World::WakeUpPending() {
  // WakeUp may make further objects; they are woken in the same call.
  for (size_t i = 0; i < wakeUpPending_.size(); ++i) {
    Component* c = wakeUpPending_[i];
    if (c->wantsEveryFrame) everyFrame_.push_back(c);
    c->WakeUp();
  }
  wakeUpPending_.clear();
}

void World::StartUpPending() {
  // Pooled objects wait hidden for a long time; look at them again only after something was shown.
  if (!startCheckNeeded_) return;
  startCheckNeeded_ = false;
  std::vector<Component*> ready;
  std::vector<Component*> waiting;
  for (Component* c : startUpPending_) {
    if (c->object->shownInTree()) ready.push_back(c);
    else waiting.push_back(c);
  }
  startUpPending_ = std::move(waiting);
  for (Component* c : ready) {
    c->started = true;
    c->StartUp();
  }
}

void World::RunEveryFrame() {
  const size_t n = everyFrame_.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = everyFrame_[i];
    if (c->started && c->object->shownInTree()) c->EveryFrame();
  }
}

void World::RunFrame(float realFrameSeconds) {
  WakeUpPending();
  ++frameCount_;
  realFrameSeconds_ = frameCount_ == 0 ? 0.0f : realFrameSeconds;
  frameSeconds_ = realFrameSeconds_ * timeScale;
  time_ += frameSeconds_;

  input_.Deliver(*this);

  physicsAccumulator_ += frameSeconds_;
  while (physicsAccumulator_ >= PhysicsWorld::kFixedStep - 1e-9) {
    physicsAccumulator_ -= PhysicsWorld::kFixedStep;
    physics_.StepContacts();
  }

  StartUpPending();
  RunEveryFrame();
  WakeUpPending();
  sequences_.Step();
  tweens_.Step(frameSeconds_);
  if (navigation_) navigation_->Step(frameSeconds_);
}

void World::RunRealTime(float realSeconds) {
  // The first frame of a run takes no time (as in the headless loop) and builds the level and the
  // screens, so the first picture a front end draws is the started game however soon it comes.
  if (frameCount_ < 0) RunFrame(kHeadlessFrameTime);
  realTimeCarried_ += std::max(realSeconds, 0.0f);
  // Within a quarter step of a whole number of steps plays that number, so the small jitter of a
  // display's frames at 60 a second never makes a frame of none or of two.
  const int steps = static_cast<int>(std::floor(realTimeCarried_ / kHeadlessFrameTime + 0.25f));
  realTimeCarried_ -= static_cast<float>(steps) * kHeadlessFrameTime;
  for (int i = 0; i < steps; ++i) RunFrame(kHeadlessFrameTime);
}

void World::RunSeconds(double realSeconds, float realFrameSeconds) {
  const long frames = static_cast<long>(realSeconds / realFrameSeconds + 0.5);
  for (long i = 0; i < frames; ++i) RunFrame(realFrameSeconds);
}

}  // namespace hh
