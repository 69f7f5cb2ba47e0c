#include "platform/navigation/DetourNavSurface.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <map>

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
  void SkipWorkWithoutEffect() {
    for (auto& [id, a] : agents) {
      if (a.crowdIdx < 0) continue;
      dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIdx);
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
  }

  void Step() {
    SkipWorkWithoutEffect();
    crowd->update(static_cast<float>(kStepSeconds), nullptr);
    for (auto& [id, a] : agents) {
      if (a.crowdIdx < 0 || !a.hasTarget || a.arrived) continue;
      dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIdx);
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

std::optional<glm::vec3> DetourNavSurface::NearestPoint(glm::vec3 p) const {
  dtPolyRef ref;
  glm::vec3 out;
  if (!impl_->Snap(p, ref, out)) return std::nullopt;
  return out;
}

}  // namespace hh
