#pragma once
// The walkable surface on Detour and DetourCrowd (library hh_nav_detour). Each hexagon is one navmesh
// polygon and polygons that share an edge are linked directly, so building costs microseconds (no
// voxelisation). Limits and units are those of NavSurface.
#include <memory>

#include "platform/navigation/NavSurface.h"

namespace hh {

class Log;

class DetourNavSurface : public NavSurface {
 public:
  // Refused builds are reported to `log`, one line each; without a log they pass in silence.
  explicit DetourNavSurface(Log* log = nullptr);
  ~DetourNavSurface() override;
  DetourNavSurface(const DetourNavSurface&) = delete;
  DetourNavSurface& operator=(const DetourNavSurface&) = delete;

  void Build(const std::vector<glm::vec2>& hexCentres, float circumradius, float height) override;
  bool HasSurface() const override;
  int PolygonCount() const override;

  int AddAgent(glm::vec3 position, const NavAgentParams& params) override;
  void RemoveAgent(int id) override;
  bool IsValid(int id) const override;

  bool SetDestination(int id, glm::vec3 target) override;
  void ClearPath(int id) override;
  void SetStopped(int id, bool stopped) override;
  bool IsStopped(int id) const override;
  bool HasPath(int id) const override;
  void SetSpeed(int id, float speed) override;
  bool Teleport(int id, glm::vec3 position) override;

  glm::vec3 Position(int id) const override;
  glm::vec3 Velocity(int id) const override;
  bool OnSurface(int id) const override;
  std::vector<glm::vec3> Corners(int id) const override;

  void Step(float dt) override;

  std::optional<glm::vec3> NearestPoint(glm::vec3 p) const override;

  // Agents standing at rest out of every moving agent's reach sit out the crowd's update (on by
  // default). It changes no position, speed or path; off is for comparing against the full update.
  void SpareRestingAgents(bool on);
  // The crowd stepped by our own loop over its parts (DetourCrowdStep, on by default) instead of its
  // full update: the same positions, speeds and paths to the bit, for less work. Off is for comparing.
  void UseOwnCrowdStep(bool on);
  // Steps taken by our own loop (the others went through the crowd's update: a path was awaited).
  long OwnCrowdSteps() const;
  // How many agent updates the crowd has been spared that way, and how many there were in all.
  long SparedAgentSteps() const;
  long AgentSteps() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Log* log_;
};

}  // namespace hh
