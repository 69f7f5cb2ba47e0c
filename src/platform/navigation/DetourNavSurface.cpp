#include "platform/navigation/DetourNavSurface.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "platform/navigation/DetourCrowdStep.h"
#include "platform/navigation/NavHexMesh.h"
#include "platform/navigation/NavTuning.h"

namespace hh {
namespace {

using navmesh::Hexagons;
using navmesh::Report;
using namespace navtuning;

static_assert(kUpdateFlags == (DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                               DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO),
              "the shared update flags are the crowd's");

glm::vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

bool AllZeroBits(const float* v, int n) {
  for (int i = 0; i < n; ++i) {
    uint32_t bits;
    std::memcpy(&bits, &v[i], sizeof bits);
    if (bits != 0) return false;
  }
  return true;
}

// The cells of the crowd's proximity grid that a box around a point covers, worked out as the grid
// does: it files an agent under the cells of its radius and asks for those of its query range.
struct CellRect {
  int x0, z0, x1, z1;
  bool Meets(const CellRect& o) const { return x0 <= o.x1 && o.x0 <= x1 && z0 <= o.z1 && o.z0 <= z1; }
};
CellRect Cells(const float* p, float reach, float invCell) {
  return {GridCell((p[0] - reach) * invCell), GridCell((p[2] - reach) * invCell), GridCell((p[0] + reach) * invCell),
          GridCell((p[2] + reach) * invCell)};
}

// Detour's create params for the hexagons; they point into h.
dtNavMeshCreateParams CreateParams(Hexagons& h) {
  dtNavMeshCreateParams p{};
  p.verts = h.verts.data();
  p.vertCount = h.vertCount;
  p.polys = h.polys.data();
  p.polyFlags = h.flags.data();
  p.polyAreas = h.areas.data();
  p.polyCount = h.polyCount;
  p.nvp = kVertsPerPolygon;
  p.walkableHeight = kWalkableHeight;
  p.walkableRadius = kWalkableRadius;
  p.walkableClimb = kWalkableClimb;
  dtVcopy(p.bmin, h.bmin);
  dtVcopy(p.bmax, h.bmax);
  p.cs = h.cs;
  p.ch = h.ch;
  p.buildBvTree = true;
  return p;
}

}  // namespace

struct DetourNavSurface::Impl {
  struct Agent {
    NavAgentParams params;
    int crowdIdx = -1;       // -1 while there is no surface to stand on
    glm::vec3 pos{0.0f};     // last known position, used to carry the agent over a rebuild
    bool hasTarget = false;
    bool arrived = false;
    glm::vec3 target{0.0f};  // as requested, snapped again after a rebuild
    bool stopped = false;
    int blockedSteps = 0;
    // The last resting place found to be a fixed point of the crowd's surface move (see Settled).
    float settledPos[3] = {0, 0, 0};
    dtPolyRef settledPoly = 0;
  };

  // One agent's share of a step, while the resting ones are sorted out.
  struct Entry {
    Agent* agent;
    dtCrowdAgent* ag;
    CellRect filed, asks;
    bool out;  // sits this step out
  };

  dtNavMesh* mesh = nullptr;
  dtNavMeshQuery* query = nullptr;
  dtCrowd* crowd = nullptr;
  dtQueryFilter filter;
  dtTileRef tile = 0;
  int polyCount = 0;
  std::map<int, Agent> agents;
  int nextId = 0;
  double acc = 0.0;
  bool spareResting = true;
  bool ownStep = true;
  DetourCrowdStep walker{kMaxAgents};
  long spared = 0, ran = 0, ownSteps = 0;
  std::vector<Entry> entries;
  std::vector<size_t> reach, resting;
  std::vector<dtCrowdAgent*> active = std::vector<dtCrowdAgent*>(kMaxAgents);

  Impl() {
    mesh = dtAllocNavMesh();
    dtNavMeshParams mp{};
    // One tile wide enough for any board, so every query lands in it.
    mp.orig[0] = kTileOrigin;
    mp.orig[1] = 0.0f;
    mp.orig[2] = kTileOrigin;
    mp.tileWidth = kTileSize;
    mp.tileHeight = kTileSize;
    mp.maxTiles = 1;
    mp.maxPolys = kMaxHexagons;
    mesh->init(&mp);
    query = dtAllocNavMeshQuery();
    query->init(mesh, kQueryNodes);
    crowd = dtAllocCrowd();
    crowd->init(kMaxAgents, kMaxAgentRadius, mesh);
    dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
    op.velBias = kAvoidVelocityBias;
    op.adaptiveDivs = kAvoidDivisions;
    op.adaptiveRings = kAvoidRings;
    op.adaptiveDepth = kAvoidDepth;
    crowd->setObstacleAvoidanceParams(0, &op);
  }

  ~Impl() {
    dtFreeCrowd(crowd);
    dtFreeNavMeshQuery(query);
    dtFreeNavMesh(mesh);
  }

  Agent* Find(int id) {
    auto it = agents.find(id);
    return it == agents.end() ? nullptr : &it->second;
  }
  const Agent* Find(int id) const {
    auto it = agents.find(id);
    return it == agents.end() ? nullptr : &it->second;
  }

  // Nearest walkable point: a small box first, the generous one when the small box cannot prove
  // its answer is the nearest.
  bool Snap(glm::vec3 p, dtPolyRef& ref, glm::vec3& out) const {
    if (!tile || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    const float c[3] = {p.x, p.y, p.z};
    float nearest[3];
    ref = 0;
    query->findNearestPoly(c, kNarrowExtents, &filter, &ref, nearest);
    if (ref) {
      const float dx = nearest[0] - c[0], dz = nearest[2] - c[2];
      if (std::sqrt(dx * dx + dz * dz) > kNarrowExtents[0]) ref = 0;
    }
    if (!ref) query->findNearestPoly(c, kWideExtents, &filter, &ref, nearest);
    if (!ref) return false;
    // The tile's box query clamps the search box into the tile, so it also answers for boxes
    // that miss the surface entirely: keep only points inside the box.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(nearest[i] - c[i]) > kWideExtents[i]) return false;
    out = ToVec(nearest);
    return true;
  }

  dtCrowdAgentParams CrowdParams(const Agent& a) const {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(a.params.radius, kMinAgentRadius, kMaxAgentRadius);
    p.height = a.params.height;
    p.maxAcceleration = a.params.maxAcceleration;
    p.maxSpeed = a.stopped ? 0.0f : a.params.maxSpeed;
    p.collisionQueryRange = p.radius * kCollisionRangeRadii;
    p.pathOptimizationRange = p.radius * kPathOptimizationRadii;
    p.separationWeight = kSeparationWeight;
    p.updateFlags = kUpdateFlags;
    p.obstacleAvoidanceType = 0;
    p.queryFilterType = 0;
    p.userData = nullptr;
    return p;
  }

  // The crowd keeps steering with the last desired velocity of an agent without a target, so
  // an agent that should stand still has its motion cleared here.
  static void Still(dtCrowdAgent* ag) {
    dtVset(ag->dvel, 0, 0, 0);
    dtVset(ag->nvel, 0, 0, 0);
    dtVset(ag->vel, 0, 0, 0);
    ag->desiredSpeed = 0.0f;
  }

  void DropTarget(Agent& a) {
    if (a.crowdIdx < 0) return;
    crowd->resetMoveTarget(a.crowdIdx);
    dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIdx);
    Still(ag);
    ag->ncorners = 0;
  }

  bool RequestTarget(Agent& a) {
    dtPolyRef ref;
    glm::vec3 snapped;
    if (a.crowdIdx < 0 || !Snap(a.target, ref, snapped)) return false;
    const float t[3] = {snapped.x, snapped.y, snapped.z};
    if (!crowd->requestMoveTarget(a.crowdIdx, ref, t)) return false;
    // Old corners would describe the previous path until the next update plans this one.
    crowd->getEditableAgent(a.crowdIdx)->ncorners = 0;
    return true;
  }

  // Puts an agent record on the current surface at the walkable point nearest to p.
  bool Place(Agent& a, glm::vec3 p) {
    dtPolyRef ref;
    glm::vec3 snapped;
    if (!Snap(p, ref, snapped)) return false;
    const float at[3] = {snapped.x, snapped.y, snapped.z};
    const dtCrowdAgentParams cp = CrowdParams(a);
    const int idx = crowd->addAgent(at, &cp);
    if (idx < 0) return false;
    a.crowdIdx = idx;
    a.pos = ToVec(crowd->getAgent(idx)->npos);
    return true;
  }

  void TakeOff(Agent& a) {
    if (a.crowdIdx < 0) return;
    a.pos = ToVec(crowd->getAgent(a.crowdIdx)->npos);
    crowd->removeAgent(a.crowdIdx);
    a.crowdIdx = -1;
  }

  // An agent that will want no speed this step gets a zero velocity from the avoidance sampling
  // anyway (every sample is the zero velocity), so it is spared the sampling; others still avoid it.
  // An agent whose corridor is the single polygon of its target has no shortcut by sight to find
  // (a shortcut only ever drops polygons before the last one it sees), so it is spared the look.
  static void SkipWorkWithoutEffect(dtCrowdAgent* ag) {
    const bool onePolygon = ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() == 1 &&
                            ag->corridor.getLastPoly() == ag->targetRef;
    if (onePolygon)
      ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OPTIMIZE_VIS);
    else
      ag->params.updateFlags |= DT_CROWD_OPTIMIZE_VIS;
    const bool noTarget = ag->targetState == DT_CROWDAGENT_TARGET_NONE;
    const bool still = noTarget ? ag->desiredSpeed == 0.0f && ag->dvel[0] == 0.0f &&
                                      ag->dvel[1] == 0.0f && ag->dvel[2] == 0.0f
                                : ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY &&
                                      ag->params.maxSpeed == 0.0f;
    if (still)
      ag->params.updateFlags &= static_cast<unsigned char>(~DT_CROWD_OBSTACLE_AVOIDANCE);
    else
      ag->params.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
  }

  // True when the crowd's move along the surface leaves this agent exactly where it stands: it is
  // inside its polygon (the move then ends at the point asked for) and at that polygon's height.
  // The answer is kept for as long as the agent stays on the same bits of the same polygon.
  bool Settled(Agent& a, const dtCrowdAgent* ag) {
    const dtPolyRef ref = ag->corridor.getFirstPoly();
    if (ref && ref == a.settledPoly && std::memcmp(a.settledPos, ag->npos, sizeof a.settledPos) == 0) return true;
    const dtMeshTile* t = nullptr;
    const dtPoly* poly = nullptr;
    if (dtStatusFailed(mesh->getTileAndPolyByRef(ref, &t, &poly))) return false;
    float verts[DT_VERTS_PER_POLYGON * 3];
    for (int i = 0; i < poly->vertCount; ++i) dtVcopy(&verts[i * 3], &t->verts[poly->verts[i] * 3]);
    if (!dtPointInPolygon(ag->npos, verts, poly->vertCount)) return false;
    float h = ag->npos[1];
    if (dtStatusSucceed(query->getPolyHeight(ref, ag->npos, &h)) && std::memcmp(&h, &ag->npos[1], sizeof h) != 0)
      return false;
    a.settledPoly = ref;
    dtVcopy(a.settledPos, ag->npos);
    return true;
  }

  // Standing with no target, no speed and no wish to move, on a fixed point of the surface move.
  // Such an agent's own step changes nothing about it unless another agent pushes it.
  bool AtRest(Agent& a, const dtCrowdAgent* ag) {
    return ag->state == DT_CROWDAGENT_STATE_WALKING && ag->targetState == DT_CROWDAGENT_TARGET_NONE &&
           !(ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE) && ag->desiredSpeed == 0.0f &&
           AllZeroBits(ag->vel, 3) && AllZeroBits(ag->dvel, 3) && AllZeroBits(ag->nvel, 3) &&
           ag->corridor.getPathCount() == 1 && std::memcmp(ag->corridor.getPos(), ag->npos, 3 * sizeof(float)) == 0 &&
           Settled(a, ag);
  }

  // Agents at rest that no moving agent can come near this step are taken out of the crowd's update
  // and put back after it. Whether two agents can meet is read from the crowd's own proximity grid
  // cells (an agent only ever sees those filed under the cells it asks for), so the others' searches,
  // pushes and avoidance find exactly what they would have; a group of resting agents that touch
  // nobody, each other included, would not move in the update, so leaving them out changes nothing.
  // Returns the number set aside.
  // Every agent is spared the work without effect; with `spare`, the active ones are listed in
  // `entries`, those at rest marked. Returns whether any is at rest.
  bool SortOutAgents(bool spare) {
    entries.clear();
    bool anyAtRest = false;
    dtCrowdAgent* const base = crowd->getEditableAgent(0);
    for (auto& [id, a] : agents) {
      if (a.crowdIdx < 0) continue;
      dtCrowdAgent* ag = base + a.crowdIdx;
      SkipWorkWithoutEffect(ag);
      if (!spare || !ag->active) continue;
      const bool atRest = AtRest(a, ag);
      anyAtRest |= atRest;
      entries.push_back({&a, ag, {}, {}, atRest});
    }
    return anyAtRest;
  }

  int SetAsideResting(bool anyAtRest) {
    if (!anyAtRest) {
      entries.clear();
      return 0;
    }
    const float invCell = 1.0f / crowd->getGrid()->getCellSize();
    for (Entry& e : entries) {
      e.filed = Cells(e.ag->npos, e.ag->params.radius, invCell);
      e.asks = Cells(e.ag->npos, e.ag->params.collisionQueryRange, invCell);
    }
    resting.clear();
    reach.clear();
    for (size_t i = 0; i < entries.size(); ++i) (entries[i].out ? resting : reach).push_back(i);
    if (resting.empty()) return 0;
    const auto meet = [](const Entry& x, const Entry& y) { return x.asks.Meets(y.filed) || y.asks.Meets(x.filed); };
    // Resting agents that touch (the crowd pushes apart those within their two radii) take part.
    for (size_t i = 0; i < resting.size(); ++i)
      for (size_t j = i + 1; j < resting.size(); ++j) {
        Entry& x = entries[resting[i]];
        Entry& y = entries[resting[j]];
        if (!meet(x, y)) continue;
        const float dx = x.ag->npos[0] - y.ag->npos[0], dz = x.ag->npos[2] - y.ag->npos[2];
        const float r = (x.ag->params.radius + y.ag->params.radius) * 1.01f;
        if (dx * dx + dz * dz <= r * r) x.out = y.out = false;
      }
    // Every agent that takes part brings in the resting ones it can meet, and they theirs.
    for (size_t i = 0; i < resting.size();)
      if (!entries[resting[i]].out) {
        reach.push_back(resting[i]);
        resting[i] = resting.back();
        resting.pop_back();
      } else {
        ++i;
      }
    while (!reach.empty() && !resting.empty()) {
      const Entry& x = entries[reach.back()];
      reach.pop_back();
      for (size_t i = 0; i < resting.size();)
        if (meet(x, entries[resting[i]])) {
          entries[resting[i]].out = false;
          reach.push_back(resting[i]);
          resting[i] = resting.back();
          resting.pop_back();
        } else {
          ++i;
        }
    }
    int n = 0;
    for (Entry& e : entries)
      if (e.out) {
        e.ag->active = false;
        ++n;
      }
    return n;
  }

  void BringBackResting() {
    for (Entry& e : entries)
      if (e.out) e.ag->active = true;
    entries.clear();
  }

  void Step() {
    const bool anyAtRest = SortOutAgents(spareResting);
    const int out = spareResting ? SetAsideResting(anyAtRest) : 0;
    spared += out;
    const float dt = static_cast<float>(kStepSeconds);
    if (ownStep && walker.Step(*crowd, dt)) {
      ran += out + walker.AgentCount();
      ++ownSteps;
    } else {
      ran += out + crowd->getActiveAgents(active.data(), static_cast<int>(active.size()));
      crowd->update(dt, nullptr);
    }
    BringBackResting();
    dtCrowdAgent* const base = crowd->getEditableAgent(0);
    for (auto& [id, a] : agents) {
      if (a.crowdIdx < 0 || !a.hasTarget || a.arrived) continue;
      dtCrowdAgent* ag = base + a.crowdIdx;
      if (ag->targetState == DT_CROWDAGENT_TARGET_FAILED) {
        RequestTarget(a);
        continue;
      }
      if (a.stopped || ag->targetState != DT_CROWDAGENT_TARGET_VALID) continue;
      // The corridor drops the final corner once the agent is within a centimetre of it.
      bool atEnd = ag->ncorners == 0;
      if (!atEnd && (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)) {
        const float d = dtVdist2D(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]);
        atEnd = ReachedEnd(d, ag->params.radius, dtVlen(ag->vel), a.blockedSteps);
      }
      if (atEnd) {
        DropTarget(a);
        a.arrived = true;
        a.blockedSteps = 0;
      }
    }
  }
};

DetourNavSurface::DetourNavSurface(Log* log) : impl_(std::make_unique<Impl>()), log_(log) {}
DetourNavSurface::~DetourNavSurface() = default;

void DetourNavSurface::Build(const std::vector<glm::vec2>& hexCentres, float circumradius, float height) {
  Impl& s = *impl_;
  for (auto& [id, a] : s.agents) s.TakeOff(a);
  if (s.tile) {
    s.mesh->removeTile(s.tile, nullptr, nullptr);
    s.tile = 0;
    s.polyCount = 0;
  }

  Hexagons h;
  if (!navmesh::BuildHexagons(hexCentres, circumradius, height, log_, h)) return;
  dtNavMeshCreateParams p = CreateParams(h);

  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    Report(log_, "walkable surface: mesh data for %d hexagons could not be made", h.polyCount);
    return;
  }
  if (dtStatusFailed(s.mesh->addTile(data, size, DT_TILE_FREE_DATA, 0, &s.tile))) {
    dtFree(data);
    s.tile = 0;
    Report(log_, "walkable surface: mesh tile for %d hexagons was refused", h.polyCount);
    return;
  }
  s.polyCount = h.polyCount;

  for (auto& [id, a] : s.agents) {
    if (!s.Place(a, a.pos)) continue;
    if (a.hasTarget && !a.arrived && !s.RequestTarget(a)) a.hasTarget = false;
  }
}

bool DetourNavSurface::HasSurface() const { return impl_->tile != 0; }
int DetourNavSurface::PolygonCount() const { return impl_->polyCount; }

int DetourNavSurface::AddAgent(glm::vec3 position, const NavAgentParams& params) {
  Impl& s = *impl_;
  // Off-surface agents keep their crowd slot in reserve, so a rebuild can always carry all over.
  if (!s.tile || static_cast<int>(s.agents.size()) >= kMaxAgents) return -1;
  Impl::Agent a;
  a.params = params;
  if (!s.Place(a, position)) return -1;
  const int id = s.nextId++;
  s.agents.emplace(id, a);
  return id;
}

void DetourNavSurface::RemoveAgent(int id) {
  Impl& s = *impl_;
  if (Impl::Agent* a = s.Find(id)) {
    s.TakeOff(*a);
    s.agents.erase(id);
  }
}

bool DetourNavSurface::IsValid(int id) const { return impl_->Find(id) != nullptr; }

bool DetourNavSurface::SetDestination(int id, glm::vec3 target) {
  Impl& s = *impl_;
  Impl::Agent* a = s.Find(id);
  if (!a || a->crowdIdx < 0) return false;
  const glm::vec3 previous = a->target;
  a->target = target;
  if (!s.RequestTarget(*a)) {
    a->target = previous;
    return false;
  }
  a->hasTarget = true;
  a->arrived = false;
  return true;
}

void DetourNavSurface::ClearPath(int id) {
  Impl& s = *impl_;
  if (Impl::Agent* a = s.Find(id)) {
    s.DropTarget(*a);
    a->hasTarget = false;
    a->arrived = false;
  }
}

void DetourNavSurface::SetStopped(int id, bool stopped) {
  Impl& s = *impl_;
  Impl::Agent* a = s.Find(id);
  if (!a) return;
  a->stopped = stopped;
  if (a->crowdIdx < 0) return;
  // A stopped agent keeps its target and corridor; it just may not move.
  const dtCrowdAgentParams cp = s.CrowdParams(*a);
  s.crowd->updateAgentParameters(a->crowdIdx, &cp);
  if (stopped) Impl::Still(s.crowd->getEditableAgent(a->crowdIdx));
}

bool DetourNavSurface::IsStopped(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->stopped;
}

bool DetourNavSurface::HasPath(int id) const {
  const Impl::Agent* a = impl_->Find(id);
  return a && a->crowdIdx >= 0 && a->hasTarget && !a->arrived;
}

void DetourNavSurface::SetSpeed(int id, float speed) {
  Impl& s = *impl_;
  Impl::Agent* a = s.Find(id);
  if (!a) return;
  a->params.maxSpeed = speed;
  if (a->crowdIdx >= 0) {
    const dtCrowdAgentParams cp = s.CrowdParams(*a);
    s.crowd->updateAgentParameters(a->crowdIdx, &cp);
  }
}

bool DetourNavSurface::Teleport(int id, glm::vec3 position) {
  Impl& s = *impl_;
  Impl::Agent* a = s.Find(id);
  if (!a) return false;
  if (a->crowdIdx < 0) {
    // No surface now: the next build places the agent here.
    if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
      a->pos = position;
    a->hasTarget = false;
    a->arrived = false;
    return false;
  }
  dtPolyRef ref;
  glm::vec3 snapped;
  if (!s.Snap(position, ref, snapped)) return false;
  s.TakeOff(*a);
  a->hasTarget = false;
  a->arrived = false;
  if (!s.Place(*a, snapped)) return false;
  return true;
}

glm::vec3 DetourNavSurface::Position(int id) const {
  const Impl& s = *impl_;
  const Impl::Agent* a = s.Find(id);
  if (!a) return glm::vec3(0.0f);
  if (a->crowdIdx < 0) return a->pos;
  return ToVec(s.crowd->getAgent(a->crowdIdx)->npos);
}

glm::vec3 DetourNavSurface::Velocity(int id) const {
  const Impl& s = *impl_;
  const Impl::Agent* a = s.Find(id);
  if (!a || a->crowdIdx < 0) return glm::vec3(0.0f);
  return ToVec(s.crowd->getAgent(a->crowdIdx)->vel);
}

bool DetourNavSurface::OnSurface(int id) const {
  const Impl& s = *impl_;
  const Impl::Agent* a = s.Find(id);
  return a && a->crowdIdx >= 0 &&
         s.crowd->getAgent(a->crowdIdx)->state == DT_CROWDAGENT_STATE_WALKING;
}

std::vector<glm::vec3> DetourNavSurface::Corners(int id) const {
  const Impl& s = *impl_;
  std::vector<glm::vec3> out;
  if (!HasPath(id)) return out;
  const dtCrowdAgent* ag = s.crowd->getAgent(s.Find(id)->crowdIdx);
  out.reserve(ag->ncorners + 1);
  out.push_back(ToVec(ag->npos));
  for (int i = 0; i < ag->ncorners; ++i) out.push_back(ToVec(&ag->cornerVerts[i * 3]));
  return out;
}

void DetourNavSurface::Step(float dt) {
  Impl& s = *impl_;
  if (!(dt > 0.0f)) return;
  s.acc = std::min(s.acc + static_cast<double>(dt), kMaxCatchUpSeconds);
  // A hair of slack so a frame of exactly one step is never split by rounding.
  while (s.acc >= kStepSeconds * (1.0 - 1e-6)) {
    s.acc -= kStepSeconds;
    if (s.tile && !s.agents.empty()) s.Step();
  }
  if (s.acc < 0.0) s.acc = 0.0;
}

void DetourNavSurface::SpareRestingAgents(bool on) { impl_->spareResting = on; }
void DetourNavSurface::UseOwnCrowdStep(bool on) { impl_->ownStep = on; }
long DetourNavSurface::OwnCrowdSteps() const { return impl_->ownSteps; }
long DetourNavSurface::SparedAgentSteps() const { return impl_->spared; }
long DetourNavSurface::AgentSteps() const { return impl_->ran; }

std::optional<glm::vec3> DetourNavSurface::NearestPoint(glm::vec3 p) const {
  dtPolyRef ref;
  glm::vec3 out;
  if (!impl_->Snap(p, ref, out)) return std::nullopt;
  return out;
}

}  // namespace hh
