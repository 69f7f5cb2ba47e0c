/*
 * Keeps a walkable surface in step with the obstacles and moves agents over it. An obstacle that
 * is switched off opens its place; switching one only marks the surface dirty, and the rebuild
 * waits for the next Step or agent placement. Step then advances the crowd and copies positions
 * back to the agents' transforms. An agent holds an id into the surface, -1 while it is not
 * placed.
 */
#include "platform/Navigation.h"

#include "platform/GameObject.h"
#include "platform/World.h"

namespace hh {

Navigation::Navigation(float hexCircumradius, float walkableHeight)
    : radius_(hexCircumradius), height_(walkableHeight) {}
Navigation::~Navigation() = default;

void Navigation::RebuildIfDirty() {
  if (!dirty_) return;
  // Cleared before the work, because Refresh on the agents below can call this method again and
  // must find nothing to do.
  dirty_ = false;
  std::vector<glm::vec2> centres;
  for (NavMeshObstacle* o : obstacles_) {
    if (o->enabled()) continue;
    const Vec3 p = o->transform().position();
    centres.emplace_back(p.x, p.z);
  }
  surface_.Build(centres, radius_, height_);
  ++rebuilds_;
  // Agents that could not be carried over (no surface before) are placed now.
  for (NavMeshAgent* a : agents_) a->Refresh();
}

void Navigation::Step(float dt) {
  // Comes before the time check, so a frame with no elapsed time still gets a current surface.
  RebuildIfDirty();
  if (dt <= 0) return;
  surface_.Update(dt);
  for (NavMeshAgent* a : agents_) a->SyncFromCrowd();
}

NavMeshObstacle::NavMeshObstacle(GameObject* owner) : Component(owner) {
  if (Navigation* n = world().navigation()) n->Register(this);
}

void NavMeshObstacle::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (Navigation* n = world().navigation()) n->MarkDirty();
}

// The world must have its navigation before an agent is created, since nav() dereferences the
// pointer.
NavMeshAgent::NavMeshAgent(GameObject* owner) : Component(owner) { nav().Register(this); }

Navigation& NavMeshAgent::nav() const { return *world().navigation(); }

void NavMeshAgent::Refresh() {
  const bool want = enabled_ && gameObject->activeInHierarchy();
  NavSurface& s = nav().surface();
  if (!want) {
    if (id_ >= 0) s.RemoveAgent(id_);
    id_ = -1;
    return;
  }
  if (id_ >= 0 && s.IsValid(id_)) return;
  // The surface follows the obstacles; make sure it is current before placing the agent.
  nav().RebuildIfDirty();
  // The rebuild may have placed this agent already; without this second test it would enter the
  // crowd twice.
  if (id_ >= 0 && s.IsValid(id_)) return;
  id_ = s.AddAgent(transform().position(), params);
  if (id_ >= 0) transform().SetPosition(s.Position(id_));
}

void NavMeshAgent::SetEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (id_ >= 0) {
    nav().surface().RemoveAgent(id_);
    id_ = -1;
  }
  Refresh();
}

void NavMeshAgent::SetSpeed(float sp) {
  // Kept here as well, so an agent placed later starts with this speed.
  params.maxSpeed = sp;
  if (id_ >= 0) nav().surface().SetSpeed(id_, sp);
}

bool NavMeshAgent::SetDestination(Vec3 target) {
  if (id_ < 0) return false;
  return nav().surface().SetDestination(id_, target);
}

void NavMeshAgent::Warp(Vec3 position) {
  if (id_ < 0) {
    transform().SetPosition(position);
    Refresh();
    return;
  }
  // If the teleport fails the transform stays put; on success it takes the position the surface
  // reports, not the one asked for.
  if (nav().surface().Teleport(id_, position)) transform().SetPosition(nav().surface().Position(id_));
}

bool NavMeshAgent::isStopped() const { return id_ >= 0 && nav().surface().IsStopped(id_); }
void NavMeshAgent::SetStopped(bool stopped) {
  if (id_ >= 0) nav().surface().SetStopped(id_, stopped);
}
void NavMeshAgent::ResetPath() {
  if (id_ >= 0) nav().surface().ResetPath(id_);
}
bool NavMeshAgent::hasPath() const { return id_ >= 0 && nav().surface().HasPath(id_); }
std::vector<Vec3> NavMeshAgent::Corners() const {
  return id_ >= 0 ? nav().surface().Corners(id_) : std::vector<Vec3>{};
}
bool NavMeshAgent::isOnNavMesh() const { return id_ >= 0 && nav().surface().OnSurface(id_); }
Vec3 NavMeshAgent::velocity() const { return id_ >= 0 ? nav().surface().Velocity(id_) : Vec3(0); }

void NavMeshAgent::SyncFromCrowd() {
  if (id_ < 0 || !nav().surface().IsValid(id_)) return;
  transform().SetPosition(nav().surface().Position(id_));
}

}  // namespace hh
