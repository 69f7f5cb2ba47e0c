#include "platform/navigation/DetourNavSurface.h"

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <DetourNavMeshQuery.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

#include "platform/services/Services.h"

namespace hh {
namespace {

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
constexpr unsigned short kNoIndex = 0xffff;
constexpr unsigned short kWalkFlag = 1;

glm::vec3 ToVec(const float* v) { return {v[0], v[1], v[2]}; }

[[gnu::format(printf, 2, 3)]] void Report(Log* log, const char* format, ...) {
  if (!log) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log->Write(line);
}

struct Hexagons {
  std::vector<unsigned short> verts;  // quantised x, y, z
  std::vector<unsigned short> polys;  // 6 vertex indices then 6 neighbour entries per polygon
  std::vector<unsigned short> flags;  // per polygon
  std::vector<unsigned char> areas;   // per polygon
  int vertCount = 0;
  int polyCount = 0;
  float bmin[3] = {};
  float bmax[3] = {};
  float cs = 0.001f;
  float ch = 0.01f;
};

// Stage 1: a usable size and height, and the centres that are numbers, once each, sorted by x.
bool CheckInput(const std::vector<glm::vec2>& centresIn, float r, float height, Log* log,
                std::vector<glm::vec2>& centres) {
  if (!std::isfinite(r) || r <= 0.0f || !std::isfinite(height)) {
    Report(log, "walkable surface: bad hexagon size %g or height %g, no surface built", r, height);
    return false;
  }
  const float tol = r * 1e-3f;
  centres.clear();
  centres.reserve(centresIn.size());
  for (const glm::vec2& c : centresIn)
    if (std::isfinite(c.x) && std::isfinite(c.y)) centres.push_back(c);
  std::sort(centres.begin(), centres.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<glm::vec2> unique;
  unique.reserve(centres.size());
  for (const glm::vec2& c : centres) {
    bool dup = false;
    for (size_t k = unique.size(); k-- > 0 && c.x - unique[k].x <= tol;)
      if (std::fabs(c.y - unique[k].y) <= tol) {
        dup = true;
        break;
      }
    if (!dup) unique.push_back(c);
  }
  centres.swap(unique);
  if (centres.empty()) return false;
  if (static_cast<int>(centres.size()) > NavSurface::kMaxHexagons) {
    // Detour indexes vertices with 16 bits and the mesh reserves room for this many polygons.
    Report(log, "walkable surface: %zu hexagons exceed the limit of %d, no surface built",
           centres.size(), NavSurface::kMaxHexagons);
    return false;
  }
  return true;
}

// Stage 2: the hexagons' corners, quantised, with corners that coincide welded into one vertex;
// vertOf[i * 6 + k] is the vertex of corner k of hexagon i.
bool WeldVertices(const std::vector<glm::vec2>& centres, float r, float height, Log* log, Hexagons& out,
                  std::vector<int>& vertOf) {
  const float tol = r * 1e-3f;
  // Pointy-top corners, walked clockwise seen from above (the winding Detour expects).
  static const float kAngles[6] = {30, -30, -90, -150, 150, 90};
  float cx[6], cz[6];
  for (int k = 0; k < 6; ++k) {
    const double a = kAngles[k] * 3.14159265358979323846 / 180.0;
    cx[k] = static_cast<float>(r * std::cos(a));
    cz[k] = static_cast<float>(r * std::sin(a));
  }
  const int n = static_cast<int>(centres.size());
  std::vector<glm::vec2> corner(static_cast<size_t>(n) * 6);
  float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 6; ++k) {
      glm::vec2 p(centres[i].x + cx[k], centres[i].y + cz[k]);
      corner[i * 6 + k] = p;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.y);
      maxZ = std::max(maxZ, p.y);
    }

  // Quantisation step: fine, but coarse enough for the extent to fit in 16 bits.
  const float extent = std::max(maxX - minX, maxZ - minZ);
  float cs = std::min(0.001f, r * 0.01f);
  if (extent / cs > 60000.0f) cs = extent / 60000.0f;
  if (cs > r * 0.05f || !std::isfinite(extent)) {
    Report(log, "walkable surface: hexagons spread over %g units, too far for one mesh", extent);
    return false;
  }
  out.cs = cs;
  out.ch = 0.01f;
  out.bmin[0] = minX - cs;
  out.bmin[1] = height;
  out.bmin[2] = minZ - cs;
  out.bmax[0] = maxX + cs;
  out.bmax[1] = height + out.ch;
  out.bmax[2] = maxZ + cs;

  // Sweep the corners in x order against the ones just behind.
  const int m = n * 6;
  std::vector<int> order(m);
  for (int i = 0; i < m; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return corner[a].x < corner[b].x; });
  vertOf.assign(m, -1);
  std::vector<int> firstCorner;  // a corner standing for each welded vertex
  firstCorner.reserve(m / 2);
  for (int p = 0; p < m; ++p) {
    const int a = order[p];
    for (int q = p - 1; q >= 0 && corner[a].x - corner[order[q]].x <= tol; --q) {
      const int b = order[q];
      if (std::fabs(corner[a].y - corner[b].y) <= tol) {
        vertOf[a] = vertOf[b];
        break;
      }
    }
    if (vertOf[a] < 0) {
      vertOf[a] = static_cast<int>(firstCorner.size());
      firstCorner.push_back(a);
    }
  }
  out.vertCount = static_cast<int>(firstCorner.size());
  // Cannot happen under the hexagon cap (6 corners each at most).
  if (out.vertCount >= 0xffff) return false;
  out.verts.resize(static_cast<size_t>(out.vertCount) * 3);
  for (int v = 0; v < out.vertCount; ++v) {
    const glm::vec2 p = corner[firstCorner[v]];
    out.verts[v * 3 + 0] = static_cast<unsigned short>(std::lround((p.x - out.bmin[0]) / cs));
    out.verts[v * 3 + 1] = 0;
    out.verts[v * 3 + 2] = static_cast<unsigned short>(std::lround((p.y - out.bmin[2]) / cs));
  }
  return true;
}

// Stage 3: one polygon per hexagon, linked to the polygon across each edge the two share.
void LinkNeighbours(const std::vector<int>& vertOf, Hexagons& out) {
  const int n = static_cast<int>(vertOf.size() / 6);
  out.polyCount = n;
  out.polys.assign(static_cast<size_t>(n) * 12, kNoIndex);
  // Edges keyed by their unordered vertex pair; a pair seen twice is a shared edge.
  std::vector<std::pair<uint64_t, int>> edges;
  edges.reserve(vertOf.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 6; ++k) {
      const uint32_t va = static_cast<uint32_t>(vertOf[i * 6 + k]);
      const uint32_t vb = static_cast<uint32_t>(vertOf[i * 6 + (k + 1) % 6]);
      out.polys[i * 12 + k] = static_cast<unsigned short>(va);
      const uint64_t key = (static_cast<uint64_t>(std::min(va, vb)) << 32) | std::max(va, vb);
      edges.emplace_back(key, i * 6 + k);
    }
  std::sort(edges.begin(), edges.end());
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    if (edges[e].first != edges[e + 1].first) continue;
    // Exactly two polygons on an edge make a link; more would be overlapping input, left unlinked.
    const bool more = e + 2 < edges.size() && edges[e + 2].first == edges[e].first;
    if (!more) {
      const int a = edges[e].second, b = edges[e + 1].second;
      out.polys[(a / 6) * 12 + 6 + a % 6] = static_cast<unsigned short>(b / 6);
      out.polys[(b / 6) * 12 + 6 + b % 6] = static_cast<unsigned short>(a / 6);
    }
    while (e + 1 < edges.size() && edges[e + 1].first == edges[e].first) ++e;
  }
}

// Stage 4: Detour's create params for the hexagons, all walkable; they point into h.
dtNavMeshCreateParams CreateParams(Hexagons& h) {
  h.flags.assign(h.polyCount, kWalkFlag);
  h.areas.assign(h.polyCount, 0);
  dtNavMeshCreateParams p{};
  p.verts = h.verts.data();
  p.vertCount = h.vertCount;
  p.polys = h.polys.data();
  p.polyFlags = h.flags.data();
  p.polyAreas = h.areas.data();
  p.polyCount = h.polyCount;
  p.nvp = 6;
  p.walkableHeight = 0.6f;
  p.walkableRadius = 0.0f;
  p.walkableClimb = 0.1f;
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
    mp.orig[0] = -500000.0f;
    mp.orig[1] = 0.0f;
    mp.orig[2] = -500000.0f;
    mp.tileWidth = 1000000.0f;
    mp.tileHeight = 1000000.0f;
    mp.maxTiles = 1;
    mp.maxPolys = kMaxHexagons;
    mesh->init(&mp);
    query = dtAllocNavMeshQuery();
    query->init(mesh, 512);
    crowd = dtAllocCrowd();
    crowd->init(kMaxAgents, kMaxAgentRadius, mesh);
    // Modest avoidance: enough for a stream of passengers to reach one boat, and cheap. One round of
    // sampling (no refinement) is most of the crowd's cost saved with the same outcomes.
    dtObstacleAvoidanceParams op = *crowd->getObstacleAvoidanceParams(0);
    op.velBias = 0.5f;
    op.adaptiveDivs = 5;
    op.adaptiveRings = 2;
    op.adaptiveDepth = 1;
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
    p.collisionQueryRange = p.radius * 8.0f;
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 0.5f;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION |
                    DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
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
  void SkipAvoidanceWhenStill() {
    for (auto& [id, a] : agents) {
      if (a.crowdIdx < 0) continue;
      dtCrowdAgent* ag = crowd->getEditableAgent(a.crowdIdx);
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
    SkipAvoidanceWhenStill();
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
        atEnd = d <= kArriveDistance;
        // Avoidance keeps an agent its radius away from the surface's rim and from others, so an
        // end on the rim or taken by another agent is reached as near as it gets: standing still
        // within a radius of it.
        const bool blocked = d <= ag->params.radius + kArriveDistance &&
                             dtVlen(ag->vel) < kBlockedSpeed;
        a.blockedSteps = blocked ? a.blockedSteps + 1 : 0;
        atEnd = atEnd || a.blockedSteps >= kBlockedSteps;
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

  std::vector<glm::vec2> centres;
  Hexagons h;
  std::vector<int> vertOf;
  if (hexCentres.empty() || !CheckInput(hexCentres, circumradius, height, log_, centres) ||
      !WeldVertices(centres, circumradius, height, log_, h, vertOf))
    return;
  LinkNeighbours(vertOf, h);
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
