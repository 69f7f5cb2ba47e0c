#pragma once
// One step of a Detour crowd walked by our own loop over the crowd's parts (corridors, local
// boundaries, path queue), in the order and with the arithmetic of the crowd's own update, so every
// agent ends the step on the same bits. Three parts are our own copies with the same arithmetic:
// the corridor's corners (its straight path), the neighbour lists (the proximity grid's order, from
// our own filing of the agents under its cells) and the obstacle avoidance's adaptive sampling. It
// leaves out what cannot matter on our surfaces: the checks that the agents' polygons still exist
// (the surface never changes under its agents: a rebuild takes every agent off and puts it back),
// the links between polygons that are not shared edges (our meshes have none), and the loops over
// the crowd's unused slots.
//
// A step in which an agent still waits for its path (a destination set since the last step, or a
// long path being searched) is left to the crowd's own update: Step then returns false and does
// nothing.
#include <DetourCrowd.h>
#include <DetourObstacleAvoidance.h>

#include <memory>
#include <vector>

namespace hh {

// floorf(v) as an int, for the crowd's grid cell numbers (v within the range of an int).
inline int GridCell(float v) {
  const int i = static_cast<int>(v);
  return v < static_cast<float>(i) ? i - 1 : i;
}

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
  class Avoidance;
  std::unique_ptr<Avoidance> ownAvoidance_;
  std::vector<dtCrowdAgent*> list_;
  // The grid cells each listed agent is filed under.
  struct Cells {
    int x0, z0, x1, z1;
  };
  std::vector<Cells> cells_;
  std::vector<dtPolyRef> scratch_;
  // With more than a few agents, our own filing of them under the grid's cells (the cells of the
  // box around them all, each with its agents in the order filed), searched as the grid searches.
  struct Filing {
    int x0 = 0, z0 = 0, width = 0, height = 0;
    std::vector<int> start;  // each cell's first filing, and one past the last cell's last
    std::vector<int> fill;
    std::vector<unsigned short> items;
    std::vector<unsigned> seen;  // the search in which each agent was last listed
    unsigned stamp = 0;
  };
  static constexpr long kFilingCellsMost = 1 << 16;
  // Files the first n listed agents under their cells; false (nothing filed) when the crowd's grid
  // could file them otherwise (more filings than it holds, cells beyond its numbers) or the box of
  // cells is too large.
  bool File(int n);
  // The filed agents under the cells x0..x1, z0..z1 in the grid's order, at most `most`.
  int Search(int x0, int z0, int x1, int z1, unsigned short* ids, int most);
  int maxAgents_;
  Filing filing_;
};

}  // namespace hh
