#include "platform/navigation/DetourCrowdStep.h"

#include <DetourCommon.h>
#include <DetourLocalBoundary.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>
#include <DetourPathCorridor.h>
#include <DetourPathQueue.h>
#include <DetourProximityGrid.h>

#include <algorithm>
#include <cmath>
#include <cfloat>
#include <cstring>
#include <memory>

namespace hh {
namespace {

// The crowd's own constants, as its update uses them.
constexpr int kPathIterationsPerStep = 10;  // path search work per step, shared by every waiting agent
constexpr float kReplanDelay = 1.0f;        // seconds on a path that stops short before asking again
constexpr int kReplanLookAhead = 10;        // polygons of a corridor counted as "near its end"
constexpr float kTopologyEvery = 0.5f;      // seconds between corridor clean-ups of one agent
constexpr int kGridQueryMost = 32;          // agents one neighbour search looks at
constexpr float kCollisionResolve = 0.7f;   // share of an overlap pushed apart per round
constexpr int kCollisionRounds = 4;
constexpr int kShortcutPolygons = 32;       // polygons one shortcut by sight keeps of its ray
constexpr int kCorridorMost = 256;          // polygons in an agent's corridor
// Up to this many agents, neighbours are found without the proximity grid (see Step); never more
// than one search lists.
constexpr int kFewAgents = 24;
static_assert(kFewAgents <= kGridQueryMost);

bool Walking(const dtCrowdAgent* ag) { return ag->state == DT_CROWDAGENT_STATE_WALKING; }
bool FollowsPath(const dtCrowdAgent* ag) {
  return ag->targetState != DT_CROWDAGENT_TARGET_NONE && ag->targetState != DT_CROWDAGENT_TARGET_VELOCITY;
}
bool WaitsForPath(const dtCrowdAgent* ag) {
  return ag->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
         ag->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}

// Steering towards the first corner, bent towards the second (turns anticipated).
void SmoothSteer(const dtCrowdAgent* ag, float* dir) {
  if (!ag->ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  const float* p0 = &ag->cornerVerts[0];
  const float* p1 = &ag->cornerVerts[dtMin(1, ag->ncorners - 1) * 3];
  float dir0[3], dir1[3];
  dtVsub(dir0, p0, ag->npos);
  dtVsub(dir1, p1, ag->npos);
  dir0[1] = 0;
  dir1[1] = 0;
  const float len0 = dtVlen(dir0);
  const float len1 = dtVlen(dir1);
  if (len1 > 0.001f) dtVscale(dir1, dir1, 1.0f / len1);
  dir[0] = dir0[0] - dir1[0] * len0 * 0.5f;
  dir[1] = 0;
  dir[2] = dir0[2] - dir1[2] * len0 * 0.5f;
  dtVnormalize(dir);
}

void StraightSteer(const dtCrowdAgent* ag, float* dir) {
  if (!ag->ncorners) {
    dtVset(dir, 0, 0, 0);
    return;
  }
  dtVsub(dir, &ag->cornerVerts[0], ag->npos);
  dir[1] = 0;
  dtVnormalize(dir);
}

// Distance to the end of the path when the last corner is its end, at most `range`.
float DistanceToGoal(const dtCrowdAgent* ag, float range) {
  if (!ag->ncorners) return range;
  if (ag->cornerFlags[ag->ncorners - 1] & DT_STRAIGHTPATH_END)
    return dtMin(dtVdist2D(ag->npos, &ag->cornerVerts[(ag->ncorners - 1) * 3]), range);
  return range;
}

void Integrate(dtCrowdAgent* ag, float dt) {
  const float maxDelta = ag->params.maxAcceleration * dt;
  float dv[3];
  dtVsub(dv, ag->nvel, ag->vel);
  const float ds = dtVlen(dv);
  if (ds > maxDelta) dtVscale(dv, dv, maxDelta / ds);
  dtVadd(ag->vel, ag->vel, dv);
  if (dtVlen(ag->vel) > 0.0001f)
    dtVmad(ag->npos, ag->npos, ag->vel, dt);
  else
    dtVset(ag->vel, 0, 0, 0);
}

// Keeps the `most` nearest, nearest first; a tie goes behind those already there.
int AddNeighbour(int idx, float dist, dtCrowdNeighbour* neis, int n, int most) {
  dtCrowdNeighbour* at = nullptr;
  if (!n) {
    at = &neis[0];
  } else if (dist >= neis[n - 1].dist) {
    if (n >= most) return n;
    at = &neis[n];
  } else {
    int i = 0;
    while (i < n && dist > neis[i].dist) ++i;
    for (int k = dtMin(n, most - 1); k > i; --k) neis[k] = neis[k - 1];
    at = &neis[i];
  }
  at->idx = idx;
  at->dist = dist;
  return dtMin(n + 1, most);
}

// True when `other` is a neighbour of ag: another agent within ag's query range on the ground and
// overlapping it in height; `distSqr` is then its squared distance on the ground.
bool NeighbourDistance(const dtCrowdAgent* ag, const dtCrowdAgent* other, float& distSqr) {
  if (other == ag) return false;
  float diff[3];
  dtVsub(diff, ag->npos, other->npos);
  if (std::fabs(diff[1]) >= (ag->params.height + other->params.height) / 2.0f) return false;
  diff[1] = 0;
  distSqr = dtVlenSqr(diff);
  return !(distSqr > dtSqr(ag->params.collisionQueryRange));
}

// Agents of `list` (indices into it) that are neighbours of ag, taken from `ids` in their order (the
// agents the proximity grid files under the cells searched).
int Neighbours(const dtCrowdAgent* ag, dtCrowdAgent* const* list, const unsigned short* ids, int nids,
               dtCrowdNeighbour* out) {
  int n = 0;
  for (int i = 0; i < nids; ++i) {
    float distSqr;
    if (NeighbourDistance(ag, list[ids[i]], distSqr)) n = AddNeighbour(ids[i], distSqr, out, n, DT_CROWDAGENT_MAX_NEIGHBOURS);
  }
  return n;
}

// True when a shortcut whose ray visited the corridor's first `known` polygons, in their order (and
// perhaps others after its last polygon), keeps the corridor as it is: the shortcut joins the ray's
// polygons to the corridor at the furthest polygon they share, which is then polygon known - 1 of
// both, unless a polygon comes twice.
bool VisitedPrefixKeepsPath(const dtPolyRef* path, int npath, int known) {
  if (known <= 0) return true;  // nothing visited, nothing joined
  for (int m = 0; m < known - 1; ++m)
    if (path[m] == path[known - 1]) return false;
  for (int i = known; i < npath; ++i)
    for (int m = 0; m < known; ++m)
      if (path[i] == path[m]) return false;
  return true;
}

// True when the corridor's shortcut by sight towards `next` cannot change the corridor: the ray it
// casts (from the corridor's position, stretched to `range` as it stretches it) runs through the
// corridor's own polygons in their order until it ends, stops at a wall, or reaches the corridor's last
// polygon. The polygons it visits are then a prefix of the corridor's, which the shortcut keeps as
// they are (see VisitedPrefixKeepsPath). False when the ray leaves the corridor (the shortcut may then
// take it), or past the shortcut's limit of polygons.
bool ShortcutKeepsCorridor(const dtPathCorridor& corridor, const float* next, float range, const dtNavMesh& mesh,
                           const dtQueryFilter* filter) {
  const float* pos = corridor.getPos();
  const dtPolyRef* path = corridor.getPath();
  const int npath = corridor.getPathCount();
  float goal[3];
  dtVcopy(goal, next);
  float dist = dtVdist2D(pos, goal);
  if (dist < 0.01f) return true;  // too near to look
  dist = dtMin(dist + 0.01f, range);
  float delta[3];
  dtVsub(delta, goal, pos);
  dtVmad(goal, pos, delta, range / dist);
  float verts[DT_VERTS_PER_POLYGON * 3];
  for (int k = 0; k < kShortcutPolygons; ++k) {
    if (k == npath - 1) return VisitedPrefixKeepsPath(path, npath, npath);
    const dtMeshTile* tile = nullptr;
    const dtPoly* poly = nullptr;
    mesh.getTileAndPolyByRefUnsafe(path[k], &tile, &poly);
    const int nv = poly->vertCount;
    for (int i = 0; i < nv; ++i) dtVcopy(&verts[i * 3], &tile->verts[poly->verts[i] * 3]);
    float tmin, tmax;
    int segMin, segMax;
    if (!dtIntersectSegmentPoly2D(pos, goal, verts, nv, tmin, tmax, segMin, segMax))
      return VisitedPrefixKeepsPath(path, npath, k);
    if (segMax == -1) return VisitedPrefixKeepsPath(path, npath, k + 1);  // the ray ends in this polygon
    dtPolyRef across = 0;
    for (unsigned int i = poly->firstLink; i != DT_NULL_LINK; i = tile->links[i].next) {
      const dtLink& link = tile->links[i];
      if (static_cast<int>(link.edge) != segMax) continue;
      const dtMeshTile* nextTile = nullptr;
      const dtPoly* nextPoly = nullptr;
      mesh.getTileAndPolyByRefUnsafe(link.ref, &nextTile, &nextPoly);
      if (nextPoly->getType() == DT_POLYTYPE_OFFMESH_CONNECTION) continue;
      // The query filter's test, as the library's default filter makes it.
      if (!(nextPoly->flags & filter->getIncludeFlags()) || (nextPoly->flags & filter->getExcludeFlags())) continue;
      if (link.side != 0xff) return false;  // across tiles: not on our one-tile surfaces
      across = link.ref;
      break;
    }
    if (!across) return VisitedPrefixKeepsPath(path, npath, k + 1);  // a wall
    if (across != path[k + 1]) return false;
  }
  return false;
}

// The height of a polygon whose corners all lie at one height and whose detail has no inner points,
// else 0 (also for a polygon at height 0, where the sign of a zero could differ).
float FlatHeight(const dtMeshTile& tile, const dtPoly& poly) {
  if (!tile.detailMeshes || tile.detailMeshes[&poly - tile.polys].vertCount != 0) return 0.0f;
  const float y = tile.verts[poly.verts[0] * 3 + 1];
  for (int i = 1; i < poly.vertCount; ++i)
    if (std::memcmp(&tile.verts[poly.verts[i] * 3 + 1], &y, sizeof y) != 0) return 0.0f;
  return y;
}

// Whether pt lies inside the polygon on the ground plane: the crossing test of dtPointInPolygon, with
// the same arithmetic, on the polygon's corners where the tile keeps them (no copy, no call).
bool InsidePolygon(const float* pt, const dtMeshTile& tile, const dtPoly& poly) {
  bool c = false;
  const int nv = poly.vertCount;
  for (int i = 0, j = nv - 1; i < nv; j = i++) {
    const float* vi = &tile.verts[poly.verts[i] * 3];
    const float* vj = &tile.verts[poly.verts[j] * 3];
    if (((vi[2] > pt[2]) != (vj[2] > pt[2])) && (pt[0] < (vj[0] - vi[0]) * (pt[2] - vi[2]) / (vj[2] - vi[2]) + vi[0]))
      c = !c;
  }
  return c;
}

// The corridor's move to `npos` when npos lies inside the corridor's first polygon and that polygon
// comes only once in it: the move along the surface then ends at npos itself and keeps the corridor's
// polygons, so the corridor only takes npos at the polygon's height. Done here with the corridor's own
// calls, for less than its move costs. False (nothing done) when the move must be the corridor's.
bool MoveWithinFirstPolygon(dtPathCorridor& corridor, const float* npos, const dtNavMesh& mesh,
                            const dtNavMeshQuery& query, std::vector<dtPolyRef>& scratch) {
  const dtPolyRef* path = corridor.getPath();
  const int npath = corridor.getPathCount();
  if (npath >= kCorridorMost) return false;
  const dtMeshTile* tile = nullptr;
  const dtPoly* poly = nullptr;
  mesh.getTileAndPolyByRefUnsafe(path[0], &tile, &poly);
  if (!InsidePolygon(npos, *tile, *poly)) return false;
  for (int i = 1; i < npath; ++i)
    if (path[i] == path[0]) return false;
  float result[3];
  dtVcopy(result, npos);
  float h = corridor.getPos()[1];
  // On a flat polygon (every corner at one height, no inner points) the surface's height anywhere
  // inside it is that height: the height query interpolates between corners of the same height.
  if (const float flat = FlatHeight(*tile, *poly); flat != 0.0f)
    h = flat;
  else
    query.getPolyHeight(path[0], result, &h);
  result[1] = h;
  // Only the position changes: set it (which resets the corridor), then put its path back.
  scratch.assign(path, path + npath);
  float target[3];
  dtVcopy(target, corridor.getTarget());
  corridor.reset(scratch[0], result);
  corridor.setCorridor(target, scratch.data(), npath);
  return true;
}

// The polygon of a reference on the tile `tile` (the one tile of our surfaces), or null when the
// reference names another tile or no polygon of it.
const dtPoly* PolyOn(const dtNavMesh& mesh, const dtMeshTile& tile, unsigned int tileIndex, dtPolyRef ref) {
  if (mesh.decodePolyIdTile(ref) != tileIndex || mesh.decodePolyIdSalt(ref) != tile.salt) return nullptr;
  const unsigned int ip = mesh.decodePolyIdPoly(ref);
  if (!tile.header || ip >= static_cast<unsigned int>(tile.header->polyCount)) return nullptr;
  const dtPoly* poly = &tile.polys[ip];
  return poly->getType() == DT_POLYTYPE_GROUND ? poly : nullptr;
}

// The point of a polygon nearest to p on the ground plane, as the query's closest point on the polygon's
// boundary gives it: p itself when it lies inside (the same crossing test), else the query's answer.
bool NearestInPolygon(const dtNavMeshQuery& query, const dtMeshTile& tile, const dtPoly& poly, dtPolyRef ref,
                      const float* p, float* out) {
  if (InsidePolygon(p, tile, poly)) {
    dtVcopy(out, p);
    return true;
  }
  return dtStatusSucceed(query.closestPointOnPolyBoundary(ref, p, out));
}

// The corners found so far, as the query's straight path fills them in.
struct CornerList {
  float* verts;
  unsigned char* flags;
  dtPolyRef* polys;
  int most;
  int n = 0;
  // Adds a corner, or updates the last one when it stands on the same spot; true when the list is full
  // or has reached the end of the path.
  bool Add(const float* pos, unsigned char flag, dtPolyRef ref) {
    if (n > 0 && dtVequal(&verts[(n - 1) * 3], pos)) {
      flags[n - 1] = flag;
      polys[n - 1] = ref;
      return false;
    }
    dtVcopy(&verts[n * 3], pos);
    flags[n] = flag;
    polys[n] = ref;
    ++n;
    return n >= most || flag == DT_STRAIGHTPATH_END;
  }
};

// The corners the corridor's own search finds (its straight path from the position to the target
// along its polygons, at most `most` corners, then the first ones within a centimetre of the position
// dropped), with the same arithmetic in the same order, for less: the start and the end are taken as
// they stand when they lie inside their polygons (the search's nearest point on the boundary is then
// the point itself), the portals between polygons are read straight from the tile (each once), and
// the checks that cannot fail on our surfaces are left out. Returns -1 (nothing decided) where our
// surfaces never go (a polygon of another tile or not on the ground, a link across tiles, polygons
// that do not touch, a position that is not finite): the corridor's own search then answers.
int CorridorCorners(const dtPathCorridor& corridor, const dtNavMesh& mesh, const dtNavMeshQuery& query, float* verts,
                    unsigned char* flags, dtPolyRef* polys, int most) {
  const float* pos = corridor.getPos();
  const float* target = corridor.getTarget();
  const dtPolyRef* path = corridor.getPath();
  const int npath = corridor.getPathCount();
  if (npath <= 0 || npath > kCorridorMost || !path[0] || most <= 0 || !dtVisfinite(pos) || !dtVisfinite(target))
    return -1;
  const dtMeshTile* tile = nullptr;
  const dtPoly* first = nullptr;
  if (dtStatusFailed(mesh.getTileAndPolyByRef(path[0], &tile, &first))) return -1;
  const unsigned int tileIndex = mesh.decodePolyIdTile(path[0]);
  const dtPoly* last = PolyOn(mesh, *tile, tileIndex, path[npath - 1]);
  if (!last || first->getType() != DT_POLYTYPE_GROUND) return -1;
  float start[3], end[3];
  if (!NearestInPolygon(query, *tile, *first, path[0], pos, start) ||
      !NearestInPolygon(query, *tile, *last, path[npath - 1], target, end))
    return -1;

  CornerList list{verts, flags, polys, most};
  bool done = list.Add(start, DT_STRAIGHTPATH_START, path[0]);
  if (!done && npath > 1) {
    // The portals between polygon i and i + 1, read once each as the funnel first reaches them.
    float portals[kCorridorMost * 6];
    int known = 0;
    const auto portal = [&](int i) -> const float* {
      while (known <= i) {
        const dtPoly* from = PolyOn(mesh, *tile, tileIndex, path[known]);
        const dtPolyRef to = path[known + 1];
        if (!from || !PolyOn(mesh, *tile, tileIndex, to)) return nullptr;
        const dtLink* link = nullptr;
        for (unsigned int k = from->firstLink; k != DT_NULL_LINK; k = tile->links[k].next)
          if (tile->links[k].ref == to) {
            link = &tile->links[k];
            break;
          }
        if (!link || link->side != 0xff) return nullptr;
        dtVcopy(&portals[known * 6], &tile->verts[from->verts[link->edge] * 3]);
        dtVcopy(&portals[known * 6 + 3], &tile->verts[from->verts[(link->edge + 1) % from->vertCount] * 3]);
        ++known;
      }
      return &portals[i * 6];
    };
    float apex[3], funnelLeft[3], funnelRight[3];
    dtVcopy(apex, start);
    dtVcopy(funnelLeft, apex);
    dtVcopy(funnelRight, apex);
    int apexIndex = 0, leftIndex = 0, rightIndex = 0;
    dtPolyRef leftRef = path[0], rightRef = path[0];
    for (int i = 0; i < npath && !done; ++i) {
      const float* left = end;
      const float* right = end;
      if (i + 1 < npath) {
        const float* lr = portal(i);
        if (!lr) return -1;
        left = lr;
        right = lr + 3;
        // Starting right at the first portal: on to the next.
        if (i == 0) {
          float t;
          if (dtDistancePtSegSqr2D(apex, left, right, t) < dtSqr(0.001f)) continue;
        }
      }
      const dtPolyRef next = i + 1 < npath ? path[i + 1] : 0;
      if (dtTriArea2D(apex, funnelRight, right) <= 0.0f) {
        if (dtVequal(apex, funnelRight) || dtTriArea2D(apex, funnelLeft, right) > 0.0f) {
          dtVcopy(funnelRight, right);
          rightRef = next;
          rightIndex = i;
        } else {
          // The left side is the next corner; the funnel starts again from it.
          dtVcopy(apex, funnelLeft);
          apexIndex = leftIndex;
          done = list.Add(apex, leftRef ? 0 : DT_STRAIGHTPATH_END, leftRef);
          dtVcopy(funnelLeft, apex);
          dtVcopy(funnelRight, apex);
          leftIndex = rightIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
      if (dtTriArea2D(apex, funnelLeft, left) >= 0.0f) {
        if (dtVequal(apex, funnelLeft) || dtTriArea2D(apex, funnelRight, left) < 0.0f) {
          dtVcopy(funnelLeft, left);
          leftRef = next;
          leftIndex = i;
        } else {
          dtVcopy(apex, funnelRight);
          apexIndex = rightIndex;
          done = list.Add(apex, rightRef ? 0 : DT_STRAIGHTPATH_END, rightRef);
          dtVcopy(funnelLeft, apex);
          dtVcopy(funnelRight, apex);
          leftIndex = rightIndex = apexIndex;
          i = apexIndex;
          continue;
        }
      }
    }
  }
  if (!done) list.Add(end, DT_STRAIGHTPATH_END, 0);

  // Corners within a centimetre of the position are dropped from the front.
  int n = list.n;
  while (n > 0 && dtVdist2DSqr(&verts[0], pos) <= dtSqr(0.01f)) {
    --n;
    if (n) {
      std::memmove(flags, flags + 1, sizeof(unsigned char) * static_cast<size_t>(n));
      std::memmove(polys, polys + 1, sizeof(dtPolyRef) * static_cast<size_t>(n));
      std::memmove(verts, verts + 3, sizeof(float) * 3 * static_cast<size_t>(n));
    }
  }
  return n;
}

}  // namespace

// The velocity an agent takes to keep clear of its neighbours and of the walls near it: the crowd's
// obstacle avoidance query with adaptive sampling (a pattern of candidate velocities around the
// desired one, each given a penalty for straying from the desired and current velocities, for the
// side it passes its neighbours on and for how soon it would hit something; the least penalty wins),
// with the same arithmetic in the same order. What does not depend on the candidate (each
// neighbour's offset and clearance, each wall's direction and offset, the pattern's turn) is worked
// out once per agent or once for all instead of once per candidate.
class DetourCrowdStep::Avoidance {
 public:
  explicit Avoidance(const dtObstacleAvoidanceParams& params) : params_(params) {
    nd_ = dtClamp(static_cast<int>(params.adaptiveDivs), 1, DT_MAX_PATTERN_DIVS);
    nr_ = dtClamp(static_cast<int>(params.adaptiveRings), 1, DT_MAX_PATTERN_RINGS);
    depth_ = static_cast<int>(params.adaptiveDepth);
    const float pi = 3.14159265f;
    da_ = (1.0f / static_cast<float>(nd_)) * pi * 2;
    ca_ = std::cos(da_);
    sa_ = std::sin(da_);
    ch_ = std::cos(da_ * 0.5f);
    sh_ = std::sin(da_ * 0.5f);
    invHorizTime_ = 1.0f / params.horizTime;
  }
  bool Same(const dtObstacleAvoidanceParams& p) const { return std::memcmp(&p, &params_, sizeof p) == 0; }

  void Reset() { ncircles_ = nsegments_ = 0; }
  void AddCircle(const float* pos, float rad, const float* vel, const float* dvel) {
    if (ncircles_ >= kCirclesMost) return;
    Circle& c = circles_[ncircles_++];
    dtVcopy(c.p, pos);
    c.rad = rad;
    dtVcopy(c.vel, vel);
    dtVcopy(c.dvel, dvel);
  }
  void AddSegment(const float* p, const float* q) {
    if (nsegments_ >= kSegmentsMost) return;
    Segment& s = segments_[nsegments_++];
    dtVcopy(s.p, p);
    dtVcopy(s.q, q);
  }

  void Sample(const float* pos, float rad, float vmax, const float* vel, const float* dvel, float* nvel) {
    Prepare(pos, rad, dvel);
    vmax_ = vmax;
    invVmax_ = vmax > 0 ? 1.0f / vmax : FLT_MAX;
    dtVset(nvel, 0, 0, 0);

    // The pattern, turned to the desired velocity: the zero velocity, then rings of nd points, the
    // outer ring first, every other ring turned half a step.
    float pat[(DT_MAX_PATTERN_DIVS * DT_MAX_PATTERN_RINGS + 1) * 2];
    int npat = 0;
    float ddir[6];
    dtVcopy(ddir, dvel);
    if (const float d = std::sqrt(ddir[0] * ddir[0] + ddir[2] * ddir[2]); d != 0) {
      const float inv = 1.0f / d;
      ddir[0] *= inv;
      ddir[2] *= inv;
    }
    ddir[3] = ddir[0] * ch_ - ddir[2] * sh_;
    ddir[5] = ddir[0] * sh_ + ddir[2] * ch_;
    ddir[4] = ddir[1];
    pat[npat * 2 + 0] = 0;
    pat[npat * 2 + 1] = 0;
    ++npat;
    for (int j = 0; j < nr_; ++j) {
      const float r = static_cast<float>(nr_ - j) / static_cast<float>(nr_);
      pat[npat * 2 + 0] = ddir[(j % 2) * 3] * r;
      pat[npat * 2 + 1] = ddir[(j % 2) * 3 + 2] * r;
      float* last1 = pat + npat * 2;
      float* last2 = last1;
      ++npat;
      for (int i = 1; i < nd_ - 1; i += 2) {
        pat[npat * 2 + 0] = last1[0] * ca_ + last1[1] * sa_;
        pat[npat * 2 + 1] = -last1[0] * sa_ + last1[1] * ca_;
        pat[npat * 2 + 2] = last2[0] * ca_ - last2[1] * sa_;
        pat[npat * 2 + 3] = last2[0] * sa_ + last2[1] * ca_;
        last1 = pat + npat * 2;
        last2 = last1 + 2;
        npat += 2;
      }
      if ((nd_ & 1) == 0) {
        pat[npat * 2 + 2] = last2[0] * ca_ - last2[1] * sa_;
        pat[npat * 2 + 3] = last2[0] * sa_ + last2[1] * ca_;
        ++npat;
      }
    }

    float cr = vmax * (1.0f - params_.velBias);
    float res[3];
    dtVset(res, dvel[0] * params_.velBias, 0, dvel[2] * params_.velBias);
    for (int k = 0; k < depth_; ++k) {
      float minPenalty = FLT_MAX;
      float bvel[3];
      dtVset(bvel, 0, 0, 0);
      for (int i = 0; i < npat; ++i) {
        float vcand[3];
        vcand[0] = res[0] + pat[i * 2 + 0] * cr;
        vcand[1] = 0;
        vcand[2] = res[2] + pat[i * 2 + 1] * cr;
        if (dtSqr(vcand[0]) + dtSqr(vcand[2]) > dtSqr(vmax + 0.001f)) continue;
        const float penalty = Penalty(vcand, vel, dvel, minPenalty);
        if (penalty < minPenalty) {
          minPenalty = penalty;
          dtVcopy(bvel, vcand);
        }
      }
      dtVcopy(res, bvel);
      cr *= 0.5f;
    }
    dtVcopy(nvel, res);
  }

 private:
  // As many neighbours and wall pieces as the crowd's own query takes (as many as an agent keeps).
  static constexpr int kCirclesMost = DT_CROWDAGENT_MAX_NEIGHBOURS;
  static constexpr int kSegmentsMost = 8;
  struct Circle {
    float p[3], vel[3], dvel[3], rad;
    float dp[3], np[3];  // direction to it, and across that to the side to pass it on
    float sx, sz, c;     // offset from the agent on the ground, and its squared distance less the clearance squared
  };
  struct Segment {
    float p[3], q[3];
    bool touch;         // the agent is within a centimetre of it
    float nx, nz;       // across it (for a touching one)
    float vx, vz;       // along it
    float wx, wz;       // from its start to the agent
    float vw;           // the cross product of the two
  };

  void Prepare(const float* pos, float rad, const float* dvel) {
    const float orig[3] = {0, 0, 0};
    for (int i = 0; i < ncircles_; ++i) {
      Circle& cir = circles_[i];
      float dv[3];
      dtVsub(cir.dp, cir.p, pos);
      dtVnormalize(cir.dp);
      dtVsub(dv, cir.dvel, dvel);
      const float a = dtTriArea2D(orig, cir.dp, dv);
      if (a < 0.01f) {
        cir.np[0] = -cir.dp[2];
        cir.np[2] = cir.dp[0];
      } else {
        cir.np[0] = cir.dp[2];
        cir.np[2] = -cir.dp[0];
      }
      // The sweep of the agent against this circle: its offset and clearance do not change with the
      // candidate.
      cir.sx = cir.p[0] - pos[0];
      cir.sz = cir.p[2] - pos[2];
      const float r = rad + cir.rad;
      cir.c = (cir.sx * cir.sx + cir.sz * cir.sz) - r * r;
    }
    for (int i = 0; i < nsegments_; ++i) {
      Segment& seg = segments_[i];
      float t;
      seg.touch = dtDistancePtSegSqr2D(pos, seg.p, seg.q, t) < dtSqr(0.01f);
      seg.vx = seg.q[0] - seg.p[0];
      seg.vz = seg.q[2] - seg.p[2];
      seg.nx = -seg.vz;
      seg.nz = seg.vx;
      seg.wx = pos[0] - seg.p[0];
      seg.wz = pos[2] - seg.p[2];
      seg.vw = seg.vz * seg.wx - seg.vx * seg.wz;
    }
  }

  // The candidate's penalty, or minPenalty when it cannot beat it.
  float Penalty(const float* vcand, const float* vel, const float* dvel, float minPenalty) const {
    const float vpen = params_.weightDesVel * (dtVdist2D(vcand, dvel) * invVmax_);
    const float vcpen = params_.weightCurVel * (dtVdist2D(vcand, vel) * invVmax_);
    // The time of impact below which the penalty cannot beat minPenalty.
    const float minPen = minPenalty - vpen - vcpen;
    const float tThreshold = (params_.weightToi / minPen - 0.1f) * params_.horizTime;
    if (tThreshold - params_.horizTime > -FLT_EPSILON) return minPenalty;

    float tmin = params_.horizTime;
    float side = 0;
    int nside = 0;
    // Relative to each neighbour, as both would move (each taking half the turn).
    const float ux = vcand[0] * 2 - vel[0], uz = vcand[2] * 2 - vel[2];
    // The side each neighbour is passed on is summed below, once the candidate is known to count: a
    // candidate that ends early (minPenalty) never uses the sum.
    for (int i = 0; i < ncircles_; ++i) {
      const Circle& cir = circles_[i];
      const float vabx = ux - cir.vel[0], vabz = uz - cir.vel[2];
      float a = vabx * vabx + vabz * vabz;
      if (a < 0.0001f) continue;  // not moving
      const float b = vabx * cir.sx + vabz * cir.sz;
      const float d = b * b - a * cir.c;
      if (d < 0.0f) continue;  // no intersection
      a = 1.0f / a;
      const float rd = std::sqrt(d);
      float htmin = (b - rd) * a;
      const float htmax = (b + rd) * a;
      // Overlapping already: avoid more.
      if (htmin < 0.0f && htmax > 0.0f) htmin = -htmin * 0.5f;
      if (htmin >= 0.0f && htmin < tmin) {
        tmin = htmin;
        if (tmin < tThreshold) return minPenalty;
      }
    }
    for (int i = 0; i < nsegments_; ++i) {
      const Segment& seg = segments_[i];
      float htmin = 0;
      if (seg.touch) {
        // Right at the wall: moving away from it is free, towards it an immediate hit.
        if (seg.nx * vcand[0] + seg.nz * vcand[2] < 0.0f) continue;
        htmin = 0.0f;
      } else {
        float d = vcand[2] * seg.vx - vcand[0] * seg.vz;
        if (std::fabs(d) < 1e-6f) continue;
        d = 1.0f / d;
        htmin = seg.vw * d;
        if (htmin < 0 || htmin > 1) continue;
        const float sPos = (vcand[2] * seg.wx - vcand[0] * seg.wz) * d;
        if (sPos < 0 || sPos > 1) continue;
      }
      // Avoid less when facing walls.
      htmin *= 2.0f;
      if (htmin < tmin) {
        tmin = htmin;
        if (tmin < tThreshold) return minPenalty;
      }
    }
    for (int i = 0; i < ncircles_; ++i) {
      const Circle& cir = circles_[i];
      const float vabx = ux - cir.vel[0], vabz = uz - cir.vel[2];
      side += dtClamp(dtMin((cir.dp[0] * vabx + cir.dp[2] * vabz) * 0.5f + 0.5f, (cir.np[0] * vabx + cir.np[2] * vabz) * 2),
                      0.0f, 1.0f);
      ++nside;
    }
    if (nside) side /= static_cast<float>(nside);
    const float spen = params_.weightSide * side;
    const float tpen = params_.weightToi * (1.0f / (0.1f + tmin * invHorizTime_));
    return vpen + vcpen + spen + tpen;
  }

  dtObstacleAvoidanceParams params_;
  int nd_, nr_, depth_;
  float da_, ca_, sa_, ch_, sh_, invHorizTime_;
  float vmax_ = 0, invVmax_ = 0;
  Circle circles_[kCirclesMost];
  Segment segments_[kSegmentsMost];
  int ncircles_ = 0, nsegments_ = 0;
};

namespace {


}  // namespace

DetourCrowdStep::DetourCrowdStep(int maxAgents) : maxAgents_(maxAgents) {
  list_.reserve(static_cast<size_t>(maxAgents));
}

DetourCrowdStep::~DetourCrowdStep() = default;

bool DetourCrowdStep::File(int n) {
  // The crowd's grid holds at most four cells' worth of filings per agent, and its cells' numbers
  // are kept in 16 bits: within those, ours files exactly what it would.
  Filing& f = filing_;
  int x0 = cells_[0].x0, z0 = cells_[0].z0, x1 = cells_[0].x1, z1 = cells_[0].z1;
  long items = 0;
  for (int i = 0; i < n; ++i) {
    const Cells& c = cells_[static_cast<size_t>(i)];
    x0 = std::min(x0, c.x0);
    z0 = std::min(z0, c.z0);
    x1 = std::max(x1, c.x1);
    z1 = std::max(z1, c.z1);
    items += static_cast<long>(c.x1 - c.x0 + 1) * (c.z1 - c.z0 + 1);
  }
  if (x0 < -32768 || z0 < -32768 || x1 > 32767 || z1 > 32767 || items > 4L * maxAgents_ ||
      static_cast<long>(x1 - x0 + 1) * (z1 - z0 + 1) > kFilingCellsMost)
    return false;
  f.x0 = x0;
  f.z0 = z0;
  f.width = x1 - x0 + 1;
  f.height = z1 - z0 + 1;
  const size_t cellCount = static_cast<size_t>(f.width) * static_cast<size_t>(f.height);
  f.start.assign(cellCount + 1, 0);
  for (int i = 0; i < n; ++i) {
    const Cells& c = cells_[static_cast<size_t>(i)];
    for (int z = c.z0; z <= c.z1; ++z)
      for (int x = c.x0; x <= c.x1; ++x) ++f.start[static_cast<size_t>((z - z0) * f.width + (x - x0)) + 1];
  }
  for (size_t k = 0; k < cellCount; ++k) f.start[k + 1] += f.start[k];
  f.items.resize(static_cast<size_t>(items));
  f.fill.assign(f.start.begin(), f.start.end() - 1);
  for (int i = 0; i < n; ++i) {
    const Cells& c = cells_[static_cast<size_t>(i)];
    for (int z = c.z0; z <= c.z1; ++z)
      for (int x = c.x0; x <= c.x1; ++x)
        f.items[static_cast<size_t>(f.fill[static_cast<size_t>((z - z0) * f.width + (x - x0))]++)] =
            static_cast<unsigned short>(i);
  }
  if (f.seen.size() < static_cast<size_t>(n)) f.seen.assign(static_cast<size_t>(n), 0);
  return true;
}

int DetourCrowdStep::Search(int x0, int z0, int x1, int z1, unsigned short* ids, int most) {
  // As the grid's search: cell by cell, rows then columns; in each cell the last filed first; each
  // agent once; at most `most`.
  Filing& f = filing_;
  if (++f.stamp == 0) {
    std::fill(f.seen.begin(), f.seen.end(), 0u);
    f.stamp = 1;
  }
  int n = 0;
  for (int z = std::max(z0, f.z0); z <= std::min(z1, f.z0 + f.height - 1); ++z)
    for (int x = std::max(x0, f.x0); x <= std::min(x1, f.x0 + f.width - 1); ++x) {
      const size_t cell = static_cast<size_t>((z - f.z0) * f.width + (x - f.x0));
      for (int k = f.start[cell + 1] - 1; k >= f.start[cell]; --k) {
        const unsigned short id = f.items[static_cast<size_t>(k)];
        if (f.seen[id] == f.stamp) continue;
        if (n >= most) return n;
        f.seen[id] = f.stamp;
        ids[n++] = id;
      }
    }
  return n;
}

bool DetourCrowdStep::Step(dtCrowd& crowd, float dt) {
  dtCrowdAgent* const base = crowd.getEditableAgent(0);
  const int slots = crowd.getAgentCount();
  list_.clear();
  for (int i = 0; i < slots; ++i) {
    dtCrowdAgent* ag = base + i;
    if (!ag->active) continue;
    // Path requests and replans go through the crowd's own update, which owns the path search.
    if (WaitsForPath(ag)) return false;
    if (Walking(ag) && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->targetReplanTime + dt > kReplanDelay &&
        ag->corridor.getPathCount() < kReplanLookAhead && ag->corridor.getLastPoly() != ag->targetRef)
      return false;
    list_.push_back(ag);
  }
  // The crowd's helpers, used only inside its update.
  dtNavMeshQuery* query = const_cast<dtNavMeshQuery*>(crowd.getNavMeshQuery());
  dtProximityGrid* grid = const_cast<dtProximityGrid*>(crowd.getGrid());
  dtPathQueue* paths = const_cast<dtPathQueue*>(crowd.getPathQueue());
  const dtNavMesh& mesh = *query->getAttachedNavMesh();
  const auto filterOf = [&](const dtCrowdAgent* ag) { return crowd.getFilter(ag->params.queryFilterType); };
  const int n = static_cast<int>(list_.size());
  dtCrowdAgent* const* agents = list_.data();

  // Time on the path; no agent is due to ask for its path again (checked above).
  for (int i = 0; i < n; ++i)
    if (Walking(agents[i]) && FollowsPath(agents[i])) agents[i]->targetReplanTime += dt;

  // The path search keeps its clock (finished searches are forgotten after a few steps).
  paths->update(kPathIterationsPerStep);

  // The corridor clean-up of the one agent that has waited longest for it.
  dtCrowdAgent* tidy = nullptr;
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent* ag = agents[i];
    if (!Walking(ag) || !FollowsPath(ag) || !(ag->params.updateFlags & DT_CROWD_OPTIMIZE_TOPO)) continue;
    ag->topologyOptTime += dt;
    if (ag->topologyOptTime >= kTopologyEvery && (!tidy || ag->topologyOptTime > tidy->topologyOptTime)) tidy = ag;
  }
  if (tidy) {
    tidy->corridor.optimizePathTopology(query, filterOf(tidy));
    tidy->topologyOptTime = 0;
  }

  // The proximity grid files each agent under the square cells its radius covers, and a neighbour
  // search lists, cell by cell (rows, then columns), the agents filed under each, the last filed
  // first, each once, at most kGridQueryMost of them. With few agents, a look at each agent's cells
  // lists the same agents in the same order for less work than filling and searching the grid.
  const bool fewAgents = n <= kFewAgents;
  const float inv = 1.0f / grid->getCellSize();
  cells_.resize(list_.size());
  for (int i = 0; i < n; ++i) {
    const float* p = agents[i]->npos;
    const float r = agents[i]->params.radius;
    cells_[static_cast<size_t>(i)] = {GridCell((p[0] - r) * inv), GridCell((p[2] - r) * inv), GridCell((p[0] + r) * inv),
                                      GridCell((p[2] + r) * inv)};
  }
  // With more agents, our own filing of them under the same cells, searched in the grid's order.
  const bool filed = !fewAgents && File(n);
  if (!fewAgents && !filed) {
    grid->clear();
    for (int i = 0; i < n; ++i) {
      const float* p = agents[i]->npos;
      const float r = agents[i]->params.radius;
      grid->addItem(static_cast<unsigned short>(i), p[0] - r, p[2] - r, p[0] + r, p[2] + r);
    }
  }

  // Walls near each walking agent (found again once it has gone a quarter of its range) and its
  // neighbours. The boundary's polygons always exist: the surface never changes under its agents.
  unsigned short ids[kGridQueryMost];
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent* ag = agents[i];
    if (!Walking(ag)) continue;
    const float updateThr = ag->params.collisionQueryRange * 0.25f;
    if (dtVdist2DSqr(ag->npos, ag->boundary.getCenter()) > dtSqr(updateThr))
      ag->boundary.update(ag->corridor.getFirstPoly(), ag->npos, ag->params.collisionQueryRange, query, filterOf(ag));
    const float* pos = ag->npos;
    const float range = ag->params.collisionQueryRange;
    int nids = 0;
    if (fewAgents) {
      const int x0 = GridCell((pos[0] - range) * inv), z0 = GridCell((pos[2] - range) * inv);
      const int x1 = GridCell((pos[0] + range) * inv), z1 = GridCell((pos[2] + range) * inv);
      // An agent comes at the first cell searched that it is filed under; within a cell, the last
      // filed (the highest index) first. Only the agents that pass the neighbour test are put in
      // that order (the order of the others cannot matter), then offered as neighbours in it.
      const int width = x1 - x0 + 1;
      int keys[kFewAgents];
      float dists[kFewAgents];
      for (int j = n - 1; j >= 0; --j) {
        const Cells& c = cells_[static_cast<size_t>(j)];
        if (c.x1 < x0 || c.x0 > x1 || c.z1 < z0 || c.z0 > z1) continue;
        float dist;
        if (!NeighbourDistance(ag, agents[j], dist)) continue;
        const int key = (std::max(c.z0, z0) - z0) * width + (std::max(c.x0, x0) - x0);
        int at = nids;
        while (at > 0 && keys[at - 1] > key) {
          keys[at] = keys[at - 1];
          ids[at] = ids[at - 1];
          dists[at] = dists[at - 1];
          --at;
        }
        keys[at] = key;
        ids[at] = static_cast<unsigned short>(j);
        dists[at] = dist;
        ++nids;
      }
      int nneis = 0;
      for (int k = 0; k < nids; ++k) nneis = AddNeighbour(ids[k], dists[k], ag->neis, nneis, DT_CROWDAGENT_MAX_NEIGHBOURS);
      ag->nneis = nneis;
    } else {
      if (filed)
        nids = Search(GridCell((pos[0] - range) * inv), GridCell((pos[2] - range) * inv), GridCell((pos[0] + range) * inv),
                      GridCell((pos[2] + range) * inv), ids, kGridQueryMost);
      else
        nids = grid->queryItems(pos[0] - range, pos[2] - range, pos[0] + range, pos[2] + range, ids, kGridQueryMost);
      ag->nneis = Neighbours(ag, agents, ids, nids, ag->neis);
    }
    for (int j = 0; j < ag->nneis; ++j) ag->neis[j].idx = static_cast<int>(agents[ag->neis[j].idx] - base);
  }

  // Corners to steer to, and a shortcut by sight past the next one. Our surfaces have no links
  // between polygons other than shared edges, so no corner starts one.
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent* ag = agents[i];
    if (!Walking(ag) || !FollowsPath(ag)) continue;
    const dtQueryFilter* filter = filterOf(ag);
    ag->ncorners = CorridorCorners(ag->corridor, mesh, *query, ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                   DT_CROWDAGENT_MAX_CORNERS);
    if (ag->ncorners < 0)
      ag->ncorners = ag->corridor.findCorners(ag->cornerVerts, ag->cornerFlags, ag->cornerPolys,
                                              DT_CROWDAGENT_MAX_CORNERS, query, filter);
    if ((ag->params.updateFlags & DT_CROWD_OPTIMIZE_VIS) && ag->ncorners > 0) {
      const float* target = &ag->cornerVerts[dtMin(1, ag->ncorners - 1) * 3];
      if (!ShortcutKeepsCorridor(ag->corridor, target, ag->params.pathOptimizationRange, mesh, filter))
        ag->corridor.optimizePathVisibility(target, ag->params.pathOptimizationRange, query, filter);
    }
  }

  // Desired velocity: along the path, slowing down near its end, kept apart from the neighbours.
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent* ag = agents[i];
    if (!Walking(ag) || ag->targetState == DT_CROWDAGENT_TARGET_NONE) continue;
    float dvel[3] = {0, 0, 0};
    if (ag->targetState == DT_CROWDAGENT_TARGET_VELOCITY) {
      dtVcopy(dvel, ag->targetPos);
      ag->desiredSpeed = dtVlen(ag->targetPos);
    } else {
      if (ag->params.updateFlags & DT_CROWD_ANTICIPATE_TURNS)
        SmoothSteer(ag, dvel);
      else
        StraightSteer(ag, dvel);
      const float slowDownRadius = ag->params.radius * 2;
      const float speedScale = DistanceToGoal(ag, slowDownRadius) / slowDownRadius;
      ag->desiredSpeed = ag->params.maxSpeed;
      dtVscale(dvel, dvel, ag->desiredSpeed * speedScale);
    }
    if (ag->params.updateFlags & DT_CROWD_SEPARATION) {
      const float separationDist = ag->params.collisionQueryRange;
      const float invSeparationDist = 1.0f / separationDist;
      const float separationWeight = ag->params.separationWeight;
      float w = 0;
      float disp[3] = {0, 0, 0};
      for (int j = 0; j < ag->nneis; ++j) {
        const dtCrowdAgent* nei = base + ag->neis[j].idx;
        float diff[3];
        dtVsub(diff, ag->npos, nei->npos);
        diff[1] = 0;
        const float distSqr = dtVlenSqr(diff);
        if (distSqr < 0.00001f) continue;
        if (distSqr > dtSqr(separationDist)) continue;
        const float dist = std::sqrt(distSqr);
        const float weight = separationWeight * (1.0f - dtSqr(dist * invSeparationDist));
        dtVmad(disp, disp, diff, weight / dist);
        w += 1.0f;
      }
      if (w > 0.0001f) {
        dtVmad(dvel, dvel, disp, 1.0f / w);
        const float speedSqr = dtVlenSqr(dvel);
        const float desiredSqr = dtSqr(ag->desiredSpeed);
        if (speedSqr > desiredSqr) dtVscale(dvel, dvel, desiredSqr / speedSqr);
      }
    }
    dtVcopy(ag->dvel, dvel);
  }

  // New velocity: the desired one, or the best sample that avoids neighbours and walls.
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent* ag = agents[i];
    if (!Walking(ag)) continue;
    if (!(ag->params.updateFlags & DT_CROWD_OBSTACLE_AVOIDANCE)) {
      dtVcopy(ag->nvel, ag->dvel);
      continue;
    }
    const dtObstacleAvoidanceParams* params = crowd.getObstacleAvoidanceParams(ag->params.obstacleAvoidanceType);
    if (!ownAvoidance_ || !ownAvoidance_->Same(*params)) ownAvoidance_ = std::make_unique<Avoidance>(*params);
    Avoidance& avoid = *ownAvoidance_;
    avoid.Reset();
    for (int j = 0; j < ag->nneis; ++j) {
      const dtCrowdAgent* nei = base + ag->neis[j].idx;
      avoid.AddCircle(nei->npos, nei->params.radius, nei->vel, nei->dvel);
    }
    for (int j = 0; j < ag->boundary.getSegmentCount(); ++j) {
      const float* s = ag->boundary.getSegment(j);
      if (dtTriArea2D(ag->npos, s, s + 3) < 0.0f) continue;
      avoid.AddSegment(s, s + 3);
    }
    avoid.Sample(ag->npos, ag->params.radius, ag->desiredSpeed, ag->vel, ag->dvel, ag->nvel);
  }

  for (int i = 0; i < n; ++i)
    if (Walking(agents[i])) Integrate(agents[i], dt);

  // Overlapping agents pushed apart, a share of the overlap per round. A round in which no agent
  // overlaps another moves nobody (each adds a zero push), so neither would the rounds after it.
  for (int round = 0; round < kCollisionRounds; ++round) {
    bool anyOverlap = false;
    for (int i = 0; i < n; ++i) {
      dtCrowdAgent* ag = agents[i];
      if (!Walking(ag)) continue;
      const int idx0 = static_cast<int>(ag - base);
      dtVset(ag->disp, 0, 0, 0);
      float w = 0;
      for (int j = 0; j < ag->nneis; ++j) {
        const dtCrowdAgent* nei = base + ag->neis[j].idx;
        const int idx1 = ag->neis[j].idx;
        float diff[3];
        dtVsub(diff, ag->npos, nei->npos);
        diff[1] = 0;
        float dist = dtVlenSqr(diff);
        if (dist > dtSqr(ag->params.radius + nei->params.radius)) continue;
        dist = std::sqrt(dist);
        float pen = (ag->params.radius + nei->params.radius) - dist;
        if (dist < 0.0001f) {
          // On top of each other: the two go opposite ways across their heading.
          if (idx0 > idx1)
            dtVset(diff, -ag->dvel[2], 0, ag->dvel[0]);
          else
            dtVset(diff, ag->dvel[2], 0, -ag->dvel[0]);
          pen = 0.01f;
        } else {
          pen = (1.0f / dist) * (pen * 0.5f) * kCollisionResolve;
        }
        dtVmad(ag->disp, ag->disp, diff, pen);
        w += 1.0f;
      }
      if (w > 0.0001f) {
        const float iw = 1.0f / w;
        dtVscale(ag->disp, ag->disp, iw);
      }
      anyOverlap |= w > 0.0f;
    }
    for (int i = 0; i < n; ++i)
      if (Walking(agents[i])) dtVadd(agents[i]->npos, agents[i]->npos, agents[i]->disp);
    if (!anyOverlap) break;
  }

  // Onto the surface along the corridor; an agent without a path keeps a corridor of one polygon.
  for (int i = 0; i < n; ++i) {
    dtCrowdAgent* ag = agents[i];
    if (!Walking(ag)) continue;
    if (!MoveWithinFirstPolygon(ag->corridor, ag->npos, mesh, *query, scratch_))
      ag->corridor.movePosition(ag->npos, query, filterOf(ag));
    dtVcopy(ag->npos, ag->corridor.getPos());
    if (!FollowsPath(ag)) ag->corridor.reset(ag->corridor.getFirstPoly(), ag->npos);
  }
  return true;
}

}  // namespace hh
