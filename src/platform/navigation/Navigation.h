#pragma once
// Navigation in the scene: agents that walk the characters and obstacles on the tiles. The walkable
// surface is the union of the hexagons of every tile whose obstacle is off; it is rebuilt, before the
// next agent update, whenever that set changes. The surface itself comes from whoever builds the
// scene (DetourNavSurface in the native builds); its limits and units are those of NavSurface.
#include <memory>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/navigation/NavSurface.h"

namespace hh {

class NavAgent;
class NavObstacle;

class Navigation {
 public:
  // `surface` must not be null; hexagons have circumradius `hexCircumradius` (world units) and the
  // surface lies at `walkableHeight`.
  Navigation(std::unique_ptr<NavSurface> surface, float hexCircumradius, float walkableHeight);
  ~Navigation();

  void Step(float dt);
  void MarkDirty() { dirty_ = true; }
  // Rebuilds now if the obstacle set changed.
  void RebuildIfDirty();
  NavSurface& surface() { return *surface_; }
  float walkableHeight() const { return height_; }

  void Register(NavAgent* a) { agents_.push_back(a); }
  void Register(NavObstacle* o) { obstacles_.push_back(o); }
  const std::vector<NavAgent*>& agents() const { return agents_; }
  int RebuildCount() const { return rebuilds_; }

 private:
  std::unique_ptr<NavSurface> surface_;
  float radius_;
  float height_;
  bool dirty_ = true;
  int rebuilds_ = 0;
  std::vector<NavAgent*> agents_;
  std::vector<NavObstacle*> obstacles_;
};

class NavObstacle : public Component {
 public:
  explicit NavObstacle(SceneObject* owner);
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);

 private:
  bool enabled_ = true;
};

class NavAgent : public Component {
 public:
  explicit NavAgent(SceneObject* owner);

  NavAgentParams params;
  bool enabled() const { return enabled_; }
  // Enabling makes a fresh agent at the walkable point nearest to the object: not stopped, no path.
  void SetEnabled(bool on);
  float speed() const { return params.maxSpeed; }
  void SetSpeed(float s);
  bool SetDestination(Vec3 target);
  void Teleport(Vec3 position);
  bool IsStopped() const;
  void SetStopped(bool stopped);
  void ClearPath();
  bool hasPath() const;
  std::vector<Vec3> Corners() const;
  bool OnSurface() const;
  Vec3 velocity() const;

  void OnShown() override { Refresh(); }
  void OnHidden() override { Refresh(); }

 private:
  friend class Navigation;
  void Refresh();     // makes or drops the crowd agent to match enabled and shown
  void SyncFromCrowd();
  Navigation& nav() const;
  bool enabled_ = true;
  int id_ = -1;
};

}  // namespace hh
