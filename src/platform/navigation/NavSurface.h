#pragma once
// Walkable surface and crowd of agents, on Detour and DetourCrowd. The surface is the union of
// pointy-top hexagons lying at one height; each hexagon is one navmesh polygon, and polygons that share
// an edge are linked, so building costs microseconds (no voxelisation).
// Agent ids stay valid across rebuilds: agents are carried over to the new surface (snapped to it) and
// keep their destination and stopped flag.
#include <memory>
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace hh {

struct NavAgentParams {
  float radius = 0.12f;
  float height = 0.6f;
  float maxSpeed = 1.5f;
  float maxAcceleration = 20.0f;
};

class NavSurface {
 public:
  NavSurface();
  ~NavSurface();
  NavSurface(const NavSurface&) = delete;
  NavSurface& operator=(const NavSurface&) = delete;

  // Hexagon centres (x, z); circumradius r (flat-to-flat width is r * sqrt(3)); all at `height`.
  // An empty list leaves no surface: agents then are off the surface until the next build.
  void Build(const std::vector<glm::vec2>& hexCentres, float circumradius, float height);
  bool HasSurface() const;
  int PolygonCount() const;

  // Adds an agent at the walkable point nearest to `position` (searched within a generous box);
  // returns its id, or -1 when there is no surface near it.
  int AddAgent(glm::vec3 position, const NavAgentParams& params);
  void RemoveAgent(int id);
  bool IsValid(int id) const;

  // Destination snapped to the surface; returns false when nothing walkable is near it.
  bool SetDestination(int id, glm::vec3 target);
  // Forgets the path and the destination; the agent stays where it is.
  void ClearPath(int id);
  // A stopped agent keeps its path and stands still.
  void SetStopped(int id, bool stopped);
  bool IsStopped(int id) const;
  bool HasPath(int id) const;
  void SetSpeed(int id, float speed);
  // Moves the agent to the walkable point nearest to `position` (remove and add again); keeps
  // its speed, forgets its path.
  bool Teleport(int id, glm::vec3 position);

  glm::vec3 Position(int id) const;
  glm::vec3 Velocity(int id) const;
  bool OnSurface(int id) const;
  // Corner points of the current path (straight path), from the agent onward.
  std::vector<glm::vec3> Corners(int id) const;

  // Advances the crowd by dt seconds (in fixed internal steps).
  void Step(float dt);

  // Walkable point nearest to p within the search box, if any.
  std::optional<glm::vec3> NearestPoint(glm::vec3 p) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace hh
