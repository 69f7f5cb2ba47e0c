#include "platform/navigation/WebNavSurface.h"

// Only the browser build has the page's navigation module to talk to.
#ifdef __EMSCRIPTEN__

#include <algorithm>
#include <cmath>
#include <iterator>
#include <map>

#include "platform/navigation/NavHexMesh.h"
#include "platform/navigation/NavTuning.h"

// The bridge to the navigation module (web/nav/navbridge.js). Surfaces are handles; agents are the
// crowd's slot indices. Every pointer is into this module's memory.
extern "C" {
// Mesh, query and crowd for `tuning` (see WebNavSurface::WebNavSurface); 0 when the page's module is
// not there.
int hh_nav_create(const float* tuning, int count);
void hh_nav_destroy(int nav);
// Builds the tile from the polygon arrays; `scalars` are bmin[3], bmax[3], walkable height, radius,
// climb, cell size and cell height. 1 on success, 0 when the data could not be made, -1 when the
// mesh refused the tile.
int hh_nav_build(int nav, const unsigned short* verts, int vertCount, const unsigned short* polys,
                 const unsigned short* flags, const unsigned char* areas, int polyCount, int nvp,
                 const float* scalars, int bvTree);
void hh_nav_clear(int nav);
// Nearest polygon within the half extents; its reference (0: none) and the nearest point in out[3].
unsigned hh_nav_nearest(int nav, const float* centre, const float* extents, float* out);
// `params` are radius, height, max acceleration, max speed, collision range, path optimisation range,
// separation weight. Returns the slot or -1; out gets the agent's position and state.
int hh_nav_add(int nav, const float* pos, const float* params, int updateFlags, float* out);
void hh_nav_set_params(int nav, int idx, const float* params, int updateFlags);
void hh_nav_remove(int nav, int idx);
// On success the old corners are dropped too.
int hh_nav_request(int nav, int idx, unsigned ref, const float* pos);
// Forgets the target and stands still, corners dropped.
void hh_nav_reset(int nav, int idx);
void hh_nav_still(int nav, int idx);
// The agent's position then its corners, 3 floats each, at most `max` points; returns the count.
int hh_nav_corners(int nav, int idx, float* out, int max);
// One crowd update of dt seconds, then for each of the `count` slots kReadStride floats.
void hh_nav_update(int nav, float dt, const int* slots, int count, float* out);
}

namespace hh {
namespace {

using namespace navtuning;
using navmesh::Hexagons;
using navmesh::Report;

// What one update reads back per agent.
enum Read : int {
  kPosX, kPosY, kPosZ,
  kVelX, kVelY, kVelZ,
  kState,         // 0 invalid, 1 walking
  kTargetState,   // the crowd's move request state
  kCorners,       // corner count
  kLastFlags,     // flags of the last corner
  kLastX, kLastY, kLastZ,
  kReadStride
};
constexpr int kStateWalking = 1;
constexpr int kTargetFailed = 1;
constexpr int kTargetValid = 2;
constexpr int kStraightPathEnd = 2;
// Corners the crowd keeps per agent, plus the agent's own position.
constexpr int kMaxCornerPoints = 5;

class WebNavSurface final : public NavSurface {
 public:
  explicit WebNavSurface(Log* log) : log_(log) {
    const float tuning[] = {kTileOrigin,        kTileSize,          static_cast<float>(kMaxHexagons),
                            kQueryNodes,        kMaxAgents,         kMaxAgentRadius,
                            kAvoidVelocityBias, kAvoidDivisions,    kAvoidRings,
                            kAvoidDepth};
    nav_ = hh_nav_create(tuning, static_cast<int>(std::size(tuning)));
    if (!nav_) Report(log_, "walkable surface: the page's navigation module is missing or unfit, no surface");
  }
  ~WebNavSurface() override {
    if (nav_) hh_nav_destroy(nav_);
  }
  WebNavSurface(const WebNavSurface&) = delete;
  WebNavSurface& operator=(const WebNavSurface&) = delete;

  void Build(const std::vector<glm::vec2>& hexCentres, float circumradius, float height) override {
    for (auto& [id, a] : agents_) TakeOff(a);
    if (tile_) {
      hh_nav_clear(nav_);
      tile_ = false;
      polyCount_ = 0;
    }
    Hexagons h;
    if (!navmesh::BuildHexagons(hexCentres, circumradius, height, log_, h) || !nav_) return;
    const float scalars[] = {h.bmin[0],       h.bmin[1],       h.bmin[2],      h.bmax[0],
                             h.bmax[1],       h.bmax[2],       kWalkableHeight, kWalkableRadius,
                             kWalkableClimb,  h.cs,            h.ch};
    const int made = hh_nav_build(nav_, h.verts.data(), h.vertCount, h.polys.data(), h.flags.data(),
                                  h.areas.data(), h.polyCount, kVertsPerPolygon, scalars, 1);
    if (made == 0) {
      Report(log_, "walkable surface: mesh data for %d hexagons could not be made", h.polyCount);
      return;
    }
    if (made < 0) {
      Report(log_, "walkable surface: mesh tile for %d hexagons was refused", h.polyCount);
      return;
    }
    tile_ = true;
    polyCount_ = h.polyCount;

    for (auto& [id, a] : agents_) {
      if (!Place(a, a.pos)) continue;
      if (a.hasTarget && !a.arrived && !RequestTarget(a)) a.hasTarget = false;
    }
  }

  bool HasSurface() const override { return tile_; }
  int PolygonCount() const override { return polyCount_; }

  int AddAgent(glm::vec3 position, const NavAgentParams& params) override {
    // Off-surface agents keep their crowd slot in reserve, so a rebuild can always carry all over.
    if (!tile_ || static_cast<int>(agents_.size()) >= kMaxAgents) return -1;
    Agent a;
    a.params = params;
    if (!Place(a, position)) return -1;
    const int id = nextId_++;
    agents_.emplace(id, a);
    return id;
  }

  void RemoveAgent(int id) override {
    if (Agent* a = Find(id)) {
      TakeOff(*a);
      agents_.erase(id);
    }
  }

  bool IsValid(int id) const override { return Find(id) != nullptr; }

  bool SetDestination(int id, glm::vec3 target) override {
    Agent* a = Find(id);
    if (!a || a->slot < 0) return false;
    const glm::vec3 previous = a->target;
    a->target = target;
    if (!RequestTarget(*a)) {
      a->target = previous;
      return false;
    }
    a->hasTarget = true;
    a->arrived = false;
    return true;
  }

  void ClearPath(int id) override {
    if (Agent* a = Find(id)) {
      DropTarget(*a);
      a->hasTarget = false;
      a->arrived = false;
    }
  }

  void SetStopped(int id, bool stopped) override {
    Agent* a = Find(id);
    if (!a) return;
    a->stopped = stopped;
    if (a->slot < 0) return;
    // A stopped agent keeps its target and corridor; it just may not move.
    SendParams(*a);
    if (stopped) Still(*a);
  }

  bool IsStopped(int id) const override {
    const Agent* a = Find(id);
    return a && a->stopped;
  }

  bool HasPath(int id) const override {
    const Agent* a = Find(id);
    return a && a->slot >= 0 && a->hasTarget && !a->arrived;
  }

  void SetSpeed(int id, float speed) override {
    Agent* a = Find(id);
    if (!a) return;
    a->params.maxSpeed = speed;
    if (a->slot >= 0) SendParams(*a);
  }

  bool Teleport(int id, glm::vec3 position) override {
    Agent* a = Find(id);
    if (!a) return false;
    if (a->slot < 0) {
      // No surface now: the next build places the agent here.
      if (std::isfinite(position.x) && std::isfinite(position.y) && std::isfinite(position.z))
        a->pos = position;
      a->hasTarget = false;
      a->arrived = false;
      return false;
    }
    unsigned ref;
    glm::vec3 snapped;
    if (!Snap(position, ref, snapped)) return false;
    TakeOff(*a);
    a->hasTarget = false;
    a->arrived = false;
    return Place(*a, snapped);
  }

  glm::vec3 Position(int id) const override {
    const Agent* a = Find(id);
    return a ? a->pos : glm::vec3(0.0f);
  }

  glm::vec3 Velocity(int id) const override {
    const Agent* a = Find(id);
    return a && a->slot >= 0 ? a->vel : glm::vec3(0.0f);
  }

  bool OnSurface(int id) const override {
    const Agent* a = Find(id);
    return a && a->slot >= 0 && a->state == kStateWalking;
  }

  std::vector<glm::vec3> Corners(int id) const override {
    std::vector<glm::vec3> out;
    if (!HasPath(id)) return out;
    float points[kMaxCornerPoints * 3];
    const int n = hh_nav_corners(nav_, Find(id)->slot, points, kMaxCornerPoints);
    out.reserve(n);
    for (int i = 0; i < n; ++i) out.emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    return out;
  }

  void Step(float dt) override {
    if (!(dt > 0.0f)) return;
    acc_ = std::min(acc_ + static_cast<double>(dt), kMaxCatchUpSeconds);
    // A hair of slack so a frame of exactly one step is never split by rounding.
    while (acc_ >= kStepSeconds * (1.0 - 1e-6)) {
      acc_ -= kStepSeconds;
      if (tile_ && !agents_.empty()) StepOnce();
    }
    if (acc_ < 0.0) acc_ = 0.0;
  }

  std::optional<glm::vec3> NearestPoint(glm::vec3 p) const override {
    unsigned ref;
    glm::vec3 out;
    if (!Snap(p, ref, out)) return std::nullopt;
    return out;
  }

 private:
  struct Agent {
    NavAgentParams params;
    int slot = -1;           // crowd slot; -1 while there is no surface to stand on
    glm::vec3 pos{0.0f};     // as the crowd last had it; carries the agent over a rebuild
    glm::vec3 vel{0.0f};
    int state = 0;
    bool hasTarget = false;
    bool arrived = false;
    glm::vec3 target{0.0f};  // as requested, snapped again after a rebuild
    bool stopped = false;
    int blockedSteps = 0;
  };

  Agent* Find(int id) {
    auto it = agents_.find(id);
    return it == agents_.end() ? nullptr : &it->second;
  }
  const Agent* Find(int id) const {
    auto it = agents_.find(id);
    return it == agents_.end() ? nullptr : &it->second;
  }

  // Nearest walkable point: a small box first, the generous one when the small box cannot prove
  // its answer is the nearest.
  bool Snap(glm::vec3 p, unsigned& ref, glm::vec3& out) const {
    if (!tile_ || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    const float c[3] = {p.x, p.y, p.z};
    float nearest[3];
    ref = hh_nav_nearest(nav_, c, kNarrowExtents, nearest);
    if (ref) {
      const float dx = nearest[0] - c[0], dz = nearest[2] - c[2];
      if (std::sqrt(dx * dx + dz * dz) > kNarrowExtents[0]) ref = 0;
    }
    if (!ref) ref = hh_nav_nearest(nav_, c, kWideExtents, nearest);
    if (!ref) return false;
    // The tile's box query clamps the search box into the tile, so it also answers for boxes
    // that miss the surface entirely: keep only points inside the box.
    for (int i = 0; i < 3; ++i)
      if (std::fabs(nearest[i] - c[i]) > kWideExtents[i]) return false;
    out = {nearest[0], nearest[1], nearest[2]};
    return true;
  }

  // The crowd's agent parameters, in the bridge's order.
  void CrowdParams(const Agent& a, float (&p)[7]) const {
    const float radius = std::clamp(a.params.radius, kMinAgentRadius, kMaxAgentRadius);
    p[0] = radius;
    p[1] = a.params.height;
    p[2] = a.params.maxAcceleration;
    p[3] = a.stopped ? 0.0f : a.params.maxSpeed;
    p[4] = radius * kCollisionRangeRadii;
    p[5] = radius * kPathOptimizationRadii;
    p[6] = kSeparationWeight;
  }

  void SendParams(const Agent& a) {
    float p[7];
    CrowdParams(a, p);
    hh_nav_set_params(nav_, a.slot, p, kUpdateFlags);
  }

  // The crowd keeps steering with the last desired velocity of an agent without a target, so
  // an agent that should stand still has its motion cleared.
  void Still(Agent& a) {
    hh_nav_still(nav_, a.slot);
    a.vel = glm::vec3(0.0f);
  }

  void DropTarget(Agent& a) {
    if (a.slot < 0) return;
    hh_nav_reset(nav_, a.slot);
    a.vel = glm::vec3(0.0f);
  }

  bool RequestTarget(Agent& a) {
    unsigned ref;
    glm::vec3 snapped;
    if (a.slot < 0 || !Snap(a.target, ref, snapped)) return false;
    const float t[3] = {snapped.x, snapped.y, snapped.z};
    return hh_nav_request(nav_, a.slot, ref, t) != 0;
  }

  // Puts an agent record on the current surface at the walkable point nearest to p.
  bool Place(Agent& a, glm::vec3 p) {
    unsigned ref;
    glm::vec3 snapped;
    if (!Snap(p, ref, snapped)) return false;
    const float at[3] = {snapped.x, snapped.y, snapped.z};
    float params[7];
    CrowdParams(a, params);
    float placed[4];
    const int slot = hh_nav_add(nav_, at, params, kUpdateFlags, placed);
    if (slot < 0) return false;
    a.slot = slot;
    a.pos = {placed[0], placed[1], placed[2]};
    a.vel = glm::vec3(0.0f);
    a.state = static_cast<int>(placed[3]);
    return true;
  }

  void TakeOff(Agent& a) {
    if (a.slot < 0) return;
    hh_nav_remove(nav_, a.slot);
    a.slot = -1;
    a.vel = glm::vec3(0.0f);
  }

  void StepOnce() {
    slots_.clear();
    for (const auto& [id, a] : agents_)
      if (a.slot >= 0) slots_.push_back(a.slot);
    read_.resize(slots_.size() * kReadStride);
    hh_nav_update(nav_, static_cast<float>(kStepSeconds), slots_.data(), static_cast<int>(slots_.size()),
                  read_.data());
    size_t k = 0;
    for (auto& [id, a] : agents_) {
      if (a.slot < 0) continue;
      const float* r = &read_[kReadStride * k++];
      a.pos = {r[kPosX], r[kPosY], r[kPosZ]};
      a.vel = {r[kVelX], r[kVelY], r[kVelZ]};
      a.state = static_cast<int>(r[kState]);
      if (!a.hasTarget || a.arrived) continue;
      const int targetState = static_cast<int>(r[kTargetState]);
      if (targetState == kTargetFailed) {
        RequestTarget(a);
        continue;
      }
      if (a.stopped || targetState != kTargetValid) continue;
      // The corridor drops the final corner once the agent is within a centimetre of it.
      const int corners = static_cast<int>(r[kCorners]);
      bool atEnd = corners == 0;
      if (!atEnd && (static_cast<int>(r[kLastFlags]) & kStraightPathEnd)) {
        const float dx = r[kLastX] - r[kPosX], dz = r[kLastZ] - r[kPosZ];
        const float d = std::sqrt(dx * dx + dz * dz);
        const float speed = std::sqrt(r[kVelX] * r[kVelX] + r[kVelY] * r[kVelY] + r[kVelZ] * r[kVelZ]);
        const float radius = std::clamp(a.params.radius, kMinAgentRadius, kMaxAgentRadius);
        atEnd = ReachedEnd(d, radius, speed, a.blockedSteps);
      }
      if (atEnd) {
        DropTarget(a);
        a.arrived = true;
        a.blockedSteps = 0;
      }
    }
  }

  Log* log_;
  int nav_ = 0;
  bool tile_ = false;
  int polyCount_ = 0;
  std::map<int, Agent> agents_;
  int nextId_ = 0;
  double acc_ = 0.0;
  std::vector<int> slots_;
  std::vector<float> read_;
};

}  // namespace

std::unique_ptr<NavSurface> MakeWebNavSurface(Log* log) { return std::make_unique<WebNavSurface>(log); }

}  // namespace hh

#endif  // __EMSCRIPTEN__
