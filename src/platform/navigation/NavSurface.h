#pragma once
// Walkable surface and crowd of agents, as the engine sees them. The surface is the union of
// pointy-top hexagons lying at one height; hexagons that share an edge are connected.
// Agent ids stay valid across rebuilds: agents are carried over to the new surface (snapped to it) and
// keep their destination and stopped flag.
// Implementations live beside the front end that links them (DetourNavSurface for the native ones);
// whoever builds the scene hands one to Navigation.
#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace hh {

// Distances in world units, times in seconds.
struct NavAgentParams {
  // World units; clamped to [NavSurface::kMinAgentRadius, NavSurface::kMaxAgentRadius].
  float radius = 0.12f;
  // World units.
  float height = 0.6f;
  // Units per second.
  float maxSpeed = 1.5f;
  // Units per second squared.
  float maxAcceleration = 20.0f;
};

class NavSurface {
 public:
  // Agents one surface holds, counting those waiting off it for the next build; AddAgent refuses more.
  static constexpr int kMaxAgents = 128;
  // Agent radius is clamped into this range; the crowd plans its neighbour searches for the largest.
  static constexpr float kMinAgentRadius = 0.01f;
  static constexpr float kMaxAgentRadius = 0.3f;
  // Hexagons in one surface (after repeats are dropped); Build refuses more.
  static constexpr int kMaxHexagons = 8192;
  // The crowd advances in fixed steps of this many seconds whatever the frame time, so a run does
  // not depend on how frames are sliced.
  static constexpr double kStepSeconds = 1.0 / 60.0;
  // Time owed beyond this is dropped rather than simulated, so a stall cannot snowball.
  static constexpr double kMaxCatchUpSeconds = 1.0;
  // Half size of the box in which positions and destinations are snapped onto the surface: generous,
  // so an agent enabled anywhere over the board finds it.
  static constexpr float kSearchReach = 20.0f;
  static constexpr float kSearchDepth = 5.0f;

  virtual ~NavSurface() = default;

  // Hexagon centres (x, z); circumradius r (flat-to-flat width is r * sqrt(3)); all at `height`.
  // Centres that are not numbers or repeat another are dropped. An empty list leaves no surface:
  // agents then are off the surface until the next build. A refused build (size not a positive
  // number, height not a number, more than kMaxHexagons, spread too wide for one mesh) also leaves
  // no surface and says why in one log line.
  virtual void Build(const std::vector<glm::vec2>& hexCentres, float circumradius, float height) = 0;
  virtual bool HasSurface() const = 0;
  virtual int PolygonCount() const = 0;

  // Adds an agent at the walkable point nearest to `position`, searched within the search box
  // (kSearchReach units each way sideways, kSearchDepth up and down); returns its id, or -1 when
  // there is no surface near it or kMaxAgents are already there.
  // Ids are never handed out twice.
  virtual int AddAgent(glm::vec3 position, const NavAgentParams& params) = 0;
  virtual void RemoveAgent(int id) = 0;
  virtual bool IsValid(int id) const = 0;

  // Destination snapped to the surface; returns false when nothing walkable is near it.
  virtual bool SetDestination(int id, glm::vec3 target) = 0;
  // Forgets the path and the destination; the agent stays where it is.
  virtual void ClearPath(int id) = 0;
  // A stopped agent keeps its path and stands still.
  virtual void SetStopped(int id, bool stopped) = 0;
  virtual bool IsStopped(int id) const = 0;
  virtual bool HasPath(int id) const = 0;
  // Units per second.
  virtual void SetSpeed(int id, float speed) = 0;
  // Moves the agent to the walkable point nearest to `position` (remove and add again); keeps
  // its speed, forgets its path.
  virtual bool Teleport(int id, glm::vec3 position) = 0;

  virtual glm::vec3 Position(int id) const = 0;
  // Units per second.
  virtual glm::vec3 Velocity(int id) const = 0;
  virtual bool OnSurface(int id) const = 0;
  // Corner points of the current path (straight path), from the agent onward.
  virtual std::vector<glm::vec3> Corners(int id) const = 0;

  // Advances the crowd by dt seconds, in steps of kStepSeconds; the remainder is carried to the
  // next call, at most kMaxCatchUpSeconds of it.
  virtual void Step(float dt) = 0;

  // Walkable point nearest to p within the search box, if any.
  virtual std::optional<glm::vec3> NearestPoint(glm::vec3 p) const = 0;
};

}  // namespace hh
