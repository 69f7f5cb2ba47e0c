#pragma once
// One step of a Detour crowd walked by our own loop over the crowd's parts (corridors, local
// boundaries, proximity grid, avoidance sampling), in the order and with the arithmetic of the crowd's
// own update, so every agent ends the step on the same bits. It leaves out what cannot matter on our
// surfaces: the checks that the agents' polygons still exist (the surface never changes under its
// agents: a rebuild takes every agent off and puts it back), the links between polygons that are not
// shared edges (our meshes have none), and the loops over the crowd's unused slots.
//
// A step in which an agent still waits for its path (a destination set since the last step, or a
// long path being searched) is left to the crowd's own update: Step then returns false and does
// nothing.
#include <DetourCrowd.h>
#include <DetourObstacleAvoidance.h>

#include <vector>

namespace hh {

class DetourCrowdStep {
 public:
  explicit DetourCrowdStep(int maxAgents);
  ~DetourCrowdStep();
  DetourCrowdStep(const DetourCrowdStep&) = delete;
  DetourCrowdStep& operator=(const DetourCrowdStep&) = delete;

  // Steps the crowd's active agents by dt seconds; false (and nothing done) when the crowd's own
  // update must take this step.
  bool Step(dtCrowd& crowd, float dt);
  // Agents the last step walked (active ones).
  int AgentCount() const { return static_cast<int>(list_.size()); }

 private:
  dtObstacleAvoidanceQuery* avoidance_ = nullptr;
  std::vector<dtCrowdAgent*> list_;
  // The grid cells each listed agent is filed under.
  struct Cells {
    int x0, z0, x1, z1;
  };
  std::vector<Cells> cells_;
  std::vector<dtPolyRef> scratch_;
};

}  // namespace hh
