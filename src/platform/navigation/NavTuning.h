#pragma once
// The numbers of the walkable surface that every build shares (the native one on Detour, the browser
// one on the page's navigation module), so both make the same mesh and walk their crowds alike.
#include "platform/navigation/NavSurface.h"

namespace hh::navtuning {

// Distance to the end of the path at which a walking agent counts as arrived and is stopped.
constexpr float kArriveDistance = 0.02f;
// An agent this slow for this many steps near the end of its path cannot get any closer.
constexpr float kBlockedSpeed = 0.05f;
constexpr int kBlockedSteps = 6;
// The search box of NavSurface; the crowd takes it as half extents.
constexpr float kWideExtents[3] = {NavSurface::kSearchReach, NavSurface::kSearchDepth,
                                   NavSurface::kSearchReach};
// Cheap first try; its answer is only kept when nothing outside it could be nearer.
constexpr float kNarrowExtents[3] = {0.3f, 5.0f, 0.3f};

// Mesh: one hexagon per polygon, all walkable, on one tile wide enough for any board.
constexpr unsigned short kNoIndex = 0xffff;
constexpr unsigned short kWalkFlag = 1;
constexpr unsigned char kWalkArea = 0;
constexpr int kVertsPerPolygon = 6;
constexpr float kWalkableHeight = 0.6f;
constexpr float kWalkableRadius = 0.0f;
constexpr float kWalkableClimb = 0.1f;
constexpr float kCellHeight = 0.01f;
constexpr float kTileOrigin = -500000.0f;  // x and z; y is 0
constexpr float kTileSize = 1000000.0f;
constexpr int kQueryNodes = 512;

// Modest avoidance: enough for a stream of passengers to reach one boat, and cheap. One round of
// sampling (no refinement) is most of the crowd's cost saved with the same outcomes.
constexpr float kAvoidVelocityBias = 0.5f;
constexpr int kAvoidDivisions = 5;
constexpr int kAvoidRings = 2;
constexpr int kAvoidDepth = 1;

// Agents: ranges in agent radii.
constexpr float kCollisionRangeRadii = 8.0f;
constexpr float kPathOptimizationRadii = 30.0f;
constexpr float kSeparationWeight = 0.5f;
// Anticipate turns, avoid obstacles, keep apart, shortcut by sight and by topology (the crowd's
// update flags 1, 2, 4, 8 and 16).
constexpr unsigned char kUpdateFlags = 1 | 2 | 4 | 8 | 16;

// The arrival rule for an agent whose path ends at its last corner: `distance` from the agent to that
// end (on the ground plane), `radius` the crowd's radius of the agent, `speed` its current speed.
// Counts the steps spent blocked in `blockedSteps`; true when the agent has arrived.
inline bool ReachedEnd(float distance, float radius, float speed, int& blockedSteps) {
  const bool atEnd = distance <= kArriveDistance;
  // Avoidance keeps an agent its radius away from the surface's rim and from others, so an end on
  // the rim or taken by another agent is reached as near as it gets: standing still within a radius
  // of it.
  const bool blocked = distance <= radius + kArriveDistance && speed < kBlockedSpeed;
  blockedSteps = blocked ? blockedSteps + 1 : 0;
  return atEnd || blockedSteps >= kBlockedSteps;
}

}  // namespace hh::navtuning
