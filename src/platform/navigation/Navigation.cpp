/*
 * Keeps scene objects and the surface's crowd agents in step. Obstacles that are switched off
 * supply the hexagon centres the surface is built from, and after each surface step the agents'
 * positions are copied back to their objects. An obstacle change only sets the dirty flag; the
 * rebuild waits for the next Step or for an agent that needs placing. Agent calls go to the
 * surface by id_, where -1 means there is no crowd agent and the call falls back to a plain
 * default.
 */
#include "platform/navigation/Navigation.h"

#include <utility>

#include "platform/core/SceneObject.h"
#include "platform/world/World.h"

namespace hh {

Navigation::Navigation(std::unique_ptr<NavSurface> surface, float hexCircumradius, float walkableHeight)
    : surface_(std::move(surface)), radius_(hexCircumradius), height_(walkableHeight) {}
Navigation::~Navigation() = default;

void Navigation::RebuildIfDirty() {
  if (!dirty_) return;
  // Cleared before the work: Refresh below can call back into this method, and a flag still set
  // would make it rebuild again without end.
  dirty_ = false;
  std::vector<glm::vec2> centres;
  for (NavObstacle* o : obstacles_) {
    // An enabled obstacle blocks its tile, so only disabled ones add a hexagon.
    if (o->enabled()) continue;
    const Vec3 p = o->placement().position();
    centres.emplace_back(p.x, p.z);
  }
  surface_->Build(centres, radius_, height_);
  ++rebuilds_;
  // Agents that could not be carried over (no surface before) are placed now.
  for (NavAgent* a : agents_) a->Refresh();
}

void Navigation::Step(float dt) {
  // Comes before the dt test, so obstacle changes take effect even in a frame where no time
  // passes.
  RebuildIfDirty();
  if (dt <= 0) return;
  surface_->Step(dt);
  for (NavAgent* a : agents_) a->SyncFromCrowd();
}

NavObstacle::NavObstacle(SceneObject* owner) : Component(owner) {
  if (Navigation* n = world().navigation()) n->Register(this);
}

void NavObstacle::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (Navigation* n = world().navigation()) n->MarkDirty();
}

NavAgent::NavAgent(SceneObject* owner) : Component(owner) { nav().Register(this); }

Navigation& NavAgent::nav() const { return *world().navigation(); }

void NavAgent::Refresh() {
  const bool want = enabled_ && object->shownInTree();
  NavSurface& s = nav().surface();
  if (!want) {
    if (id_ >= 0) s.RemoveAgent(id_);
    id_ = -1;
    return;
  }
  if (id_ >= 0 && s.IsValid(id_)) return;
  // The surface follows the obstacles; make sure it is current before placing the agent.
  nav().RebuildIfDirty();
  // The rebuild refreshes every registered agent, perhaps this one too; adding it again would
  // overwrite its id and strand the first crowd agent.
  if (id_ >= 0 && s.IsValid(id_)) return;
  id_ = s.AddAgent(placement().position(), params);
  // The object moves to where the surface put the agent. If none was made, it stays put and the
  // next rebuild tries again.
  if (id_ >= 0) placement().SetPosition(s.Position(id_));
}

void NavAgent::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (id_ >= 0) {
    nav().surface().RemoveAgent(id_);
    id_ = -1;
  }
  Refresh();
}

void NavAgent::SetSpeed(float sp) {
  // Kept in params as well, so an agent made later starts with this speed.
  params.maxSpeed = sp;
  if (id_ >= 0) nav().surface().SetSpeed(id_, sp);
}

bool NavAgent::SetDestination(Vec3 target) {
  if (id_ < 0) return false;
  return nav().surface().SetDestination(id_, target);
}

void NavAgent::Teleport(Vec3 position) {
  if (id_ < 0) {
    // Moved first, because Refresh places the new agent from the object's own position.
    placement().SetPosition(position);
    Refresh();
    return;
  }
  if (nav().surface().Teleport(id_, position)) placement().SetPosition(nav().surface().Position(id_));
}

bool NavAgent::IsStopped() const { return id_ >= 0 && nav().surface().IsStopped(id_); }
void NavAgent::SetStopped(bool stopped) {
  if (id_ >= 0) nav().surface().SetStopped(id_, stopped);
}
void NavAgent::ClearPath() {
  if (id_ >= 0) nav().surface().ClearPath(id_);
}
bool NavAgent::hasPath() const { return id_ >= 0 && nav().surface().HasPath(id_); }
std::vector<Vec3> NavAgent::Corners() const {
  return id_ >= 0 ? nav().surface().Corners(id_) : std::vector<Vec3>{};
}
bool NavAgent::OnSurface() const { return id_ >= 0 && nav().surface().OnSurface(id_); }
Vec3 NavAgent::velocity() const { return id_ >= 0 ? nav().surface().Velocity(id_) : Vec3(0); }

void NavAgent::SyncFromCrowd() {
  if (id_ < 0 || !nav().surface().IsValid(id_)) return;
  placement().SetPosition(nav().surface().Position(id_));
}

}  // namespace hh
