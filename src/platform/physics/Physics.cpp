/*
 * Casts rays against oriented boxes and turns their overlaps into contact events, one fixed step
 * at a time. Boxes join the world's list as they are constructed, so it runs in serial order, and
 * both ray queries and contact steps use the world box each collider keeps. Recomputing that box
 * gives it a new version, which tells the contact step which overlap answers it can carry over.
 * Listeners are called last, once the pair list already describes the new step.
 */
#include "platform/physics/Physics.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/SceneObject.h"
#include "platform/world/World.h"

namespace hh {

SceneObject* RayHit::object() const { return collider ? collider->object : nullptr; }

namespace {
// Both counters hand out 1 first, so a box version of 0 can mean a box never computed.
std::atomic<uint64_t> gLastSerial{0};
std::atomic<uint64_t> gLastBoxVersion{0};
}  // namespace

CollisionBox::CollisionBox(SceneObject* owner)
    : Component(owner), serial(gLastSerial.fetch_add(1, std::memory_order_relaxed) + 1) {
  // Appending right after the serial is drawn keeps the list ascending by serial, which the merges
  // in StepContacts depend on.
  world().physics().Register(this);
}
CollisionBox::~CollisionBox() { world().physics().Unregister(this); }

bool CollisionBox::IsLive() const { return enabled && object->shownInTree(); }

void CollisionBox::WorldBox(Vec3& c, Vec3& half, glm::mat3& axes) const {
  WorldBox(object->placement.worldPose(), c, half, axes);
}

void CollisionBox::WorldBox(const Placement::WorldPose& pose, Vec3& c, Vec3& half, glm::mat3& axes) const {
  const Quat r = pose.rotation;
  const Vec3 scale = pose.scale;
  c = pose.position + r * (center * scale);
  // Absolute, so a mirrored scale still gives positive halves: size 2 with scale -3 gives 3.
  half = glm::abs(size * scale) * 0.5f;
  axes = glm::mat3_cast(r);
}

// Recomputes on first use and when the pose version or a field differs from the copies taken last
// time; center and size are public, so comparing them is how an edit is noticed. The returned
// reference is overwritten by the next recompute.
const WorldBoxData& CollisionBox::CachedWorldBox() const {
  const Placement::WorldPose& pose = object->placement.worldPose();
  if (box_.version != 0 && boxPoseVersion_ == pose.version && SameBits(boxCenter_, center) &&
      SameBits(boxSize_, size))
    return box_;
  box_.collider = const_cast<CollisionBox*>(this);
  WorldBox(pose, box_.centre, box_.half, box_.axes);
  const glm::mat3& a = box_.axes;
  // Each axis, made positive and weighted by its half size, adds its reach along the world axes.
  // Halves (2, 1, 1) turned a quarter about y give (1, 1, 2).
  box_.extent = glm::abs(a[0]) * box_.half.x + glm::abs(a[1]) * box_.half.y + glm::abs(a[2]) * box_.half.z;
  box_.version = gLastBoxVersion.fetch_add(1, std::memory_order_relaxed) + 1;
  boxPoseVersion_ = pose.version;
  boxCenter_ = center;
  boxSize_ = size;
  return box_;
}

void PhysicsWorld::Register(CollisionBox* c) { colliders_.push_back(c); }

// std::remove leaves the other colliders in serial order. Pairs naming this one go too, without an
// end event, since StepContacts would otherwise dereference a destroyed box.
void PhysicsWorld::Unregister(CollisionBox* c) {
  colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
  pairs_.erase(std::remove_if(pairs_.begin(), pairs_.end(),
                              [c](const auto& p) { return p.first == c || p.second == c; }),
               pairs_.end());
}

// Slab test: in the box's frame, the stretch of ray between each pair of faces is intersected axis
// by axis. From z = -5 along +z to a box of half size 1 at the origin, the z faces give 4 and 6,
// so the hit is at 4 with normal -z. A miss leaves out as it was.
bool PhysicsWorld::RayBox(const Ray& ray, float maxDistance, const CollisionBox& box, RayHit& out) {
  const WorldBoxData& w = box.CachedWorldBox();
  const Vec3& c = w.centre;
  const Vec3& half = w.half;
  const glm::mat3& axes = w.axes;
  const float len = glm::length(ray.direction);
  if (len < 1e-9f) return false;
  const Vec3 dir = ray.direction / len;
  // Into the box's frame.
  const glm::mat3 inv = glm::transpose(axes);
  const Vec3 o = inv * (ray.origin - c);
  const Vec3 d = inv * dir;
  float tmin = -INFINITY, tmax = INFINITY;
  int enterAxis = -1;
  float enterSign = 0;
  for (int i = 0; i < 3; ++i) {
    // Parallel to these faces, the ray is either outside them for good or not limited by them, and
    // dividing by a near-zero component is avoided.
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < -half[i] || o[i] > half[i]) return false;
      continue;
    }
    float t1 = (-half[i] - o[i]) / d[i];
    float t2 = (half[i] - o[i]) / d[i];
    float sign = -1;
    if (t1 > t2) {
      std::swap(t1, t2);
      sign = 1;
    }
    if (t1 > tmin) {
      tmin = t1;
      enterAxis = i;
      enterSign = sign;
    }
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return false;
  }
  // Starting inside (or on the far side) reports nothing.
  if (tmin < 0 || enterAxis < 0 || tmin > maxDistance) return false;
  Vec3 nLocal(0);
  nLocal[enterAxis] = enterSign;
  out.collider = const_cast<CollisionBox*>(&box);
  out.distance = tmin;
  out.point = ray.origin + dir * tmin;
  out.normal = axes * nLocal;
  return true;
}

namespace {
// The layer has to lie in 0 to 31, as LayerBit shifts a 32-bit one by it.
bool Eligible(const CollisionBox* c, uint32_t mask, bool hitTriggers) {
  if (!c->IsLive()) return false;
  if (!(mask & LayerBit(c->object->layer))) return false;
  if (c->triggerOnly && !hitTriggers) return false;
  return true;
}
}  // namespace

std::optional<RayHit> PhysicsWorld::FirstHit(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                bool hitTriggers) const {
  std::optional<RayHit> best;
  RayHit h;
  const Placement::ReadOnlyScope still;
  for (CollisionBox* c : colliders_) {
    if (!Eligible(c, layerMask, hitTriggers)) continue;
    // The strict comparison leaves a tie with the collider registered first.
    if (RayBox(ray, maxDistance, *c, h) && (!best || h.distance < best->distance)) best = h;
  }
  return best;
}

std::optional<RayHit> PhysicsWorld::FirstSeenHit(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                   DrawnShape::Part part, bool hitTriggers) const {
  const float len = glm::length(ray.direction);
  if (len < 1e-9f) return std::nullopt;
  const Ray unit{ray.origin, ray.direction / len};
  std::optional<RayHit> best;
  RayHit h;
  const Placement::ReadOnlyScope still;
  for (CollisionBox* c : colliders_) {
    if (!Eligible(c, layerMask, hitTriggers)) continue;
    if (c->drawnShape) {
      const std::optional<float> d = c->drawnShape->DrawnHit(unit, part);
      // A drawn shape replaces the box altogether: when it reports nothing in range, the box is
      // not tried.
      if (!d || *d < 0.0f || *d > maxDistance || (best && *d >= best->distance)) continue;
      RayHit seen;
      seen.collider = c;
      seen.distance = *d;
      seen.point = unit.GetPoint(*d);
      seen.normal = -unit.direction;
      best = seen;
    } else if (RayBox(unit, maxDistance, *c, h) && (!best || h.distance < best->distance)) {
      best = h;
    }
  }
  return best;
}

std::vector<RayHit> PhysicsWorld::AllHits(const Ray& ray, float maxDistance, uint32_t layerMask,
                                                 bool hitTriggers) const {
  std::vector<RayHit> hits;
  RayHit h;
  const Placement::ReadOnlyScope still;
  for (CollisionBox* c : colliders_) {
    if (!Eligible(c, layerMask, hitTriggers)) continue;
    if (RayBox(ray, maxDistance, *c, h)) hits.push_back(h);
  }
  return hits;
}

PhysicsWorld::WorldBoxData PhysicsWorld::MakeWorldBox(CollisionBox* c) { return c->CachedWorldBox(); }

bool PhysicsWorld::BoxesOverlap(const CollisionBox& a, const CollisionBox& b) {
  return Overlap(MakeWorldBox(const_cast<CollisionBox*>(&a)), MakeWorldBox(const_cast<CollisionBox*>(&b)));
}

// Looks for an axis on which the two boxes' projections are apart and stops at the first. Boxes
// that just touch count as overlapping, because each test is strict.
bool PhysicsWorld::Overlap(const WorldBoxData& a, const WorldBoxData& b) {
  if (!AlignedBoxesMeet(a, b)) return false;
  const Vec3 d = b.centre - a.centre;
  const Vec3& ha = a.half;
  const Vec3& hb = b.half;
  const glm::mat3& A = a.axes;
  const glm::mat3& B = b.axes;
  // Separating axis test over the 15 axes.
  glm::mat3 R, AbsR;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(A[i], B[j]);
      // For near-parallel edges the cross axis shrinks to almost nothing and rounding could show a
      // gap; the small addition widens the reaches to guard against that.
      AbsR[i][j] = std::fabs(R[i][j]) + 1e-6f;
    }
  const Vec3 t(glm::dot(d, A[0]), glm::dot(d, A[1]), glm::dot(d, A[2]));
  for (int i = 0; i < 3; ++i) {
    const float rB = hb[0] * AbsR[i][0] + hb[1] * AbsR[i][1] + hb[2] * AbsR[i][2];
    if (std::fabs(t[i]) > ha[i] + rB) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float rA = ha[0] * AbsR[0][j] + ha[1] * AbsR[1][j] + ha[2] * AbsR[2][j];
    const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(tj) > rA + hb[j]) return false;
  }
  // The nine cross axes, in this order, with their indices known to the compiler (the loop left
  // them to be worked out and looked up at run time).
  const auto parts = [&](const int i, const int j) {
    // The axis is the cross product of a's axis i and b's axis j, so neither of those two adds to
    // its own box's reach. It is not normalised, which scales both sides alike.
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
    const float rA = ha[i1] * AbsR[i2][j] + ha[i2] * AbsR[i1][j];
    const float rB = hb[j1] * AbsR[i][j2] + hb[j2] * AbsR[i][j1];
    const float tt = t[i2] * R[i1][j] - t[i1] * R[i2][j];
    return std::fabs(tt) > rA + rB;
  };
  return !(parts(0, 0) || parts(0, 1) || parts(0, 2) || parts(1, 0) || parts(1, 1) || parts(1, 2) || parts(2, 0) ||
           parts(2, 1) || parts(2, 2));
}

void PhysicsWorld::StepContacts() {
  std::vector<Event>& events = events_;
  std::vector<Event>& ended = ended_;
  std::vector<std::pair<CollisionBox*, CollisionBox*>>& now = now_;
  std::vector<const WorldBoxData*>& selves = selves_;
  std::vector<const WorldBoxData*>& others = othersBoxes_;
  events.clear();
  ended.clear();
  now.clear();
  selves.clear();
  others.clear();
  // Split the live colliders into those of listening objects and the rest, once per step. Nothing
  // moves meanwhile, so each parent's pose is checked once.
  {
    const Placement::ReadOnlyScope still;
    // Walking colliders_ in order makes both lists ascend by serial. Listening colliders are
    // tested against the others alone, so two listening ones never form a pair.
    for (CollisionBox* c : colliders_) {
      if (!c->IsLive()) continue;
      if (c->listenerState == 0) {
        c->object->FindAll(c->listeners);
        c->listenerState = c->listeners.empty() ? 2 : 1;
      }
      (c->listenerState == 1 ? selves : others).push_back(&c->CachedWorldBox());
    }
  }
  // Last step's pairs, like this step's, come in the order of the colliders (by serial): one walk
  // of both lists finds the kept and the ended ones.
  const auto before = [](const std::pair<CollisionBox*, CollisionBox*>& p, const CollisionBox* s,
                         const CollisionBox* o) {
    return p.first->serial < s->serial || (p.first == s && p.second->serial < o->serial);
  };
  size_t old = 0;
  // Last step's pairs that sort before (s, o) were not touched this time, so they have ended; a
  // null s takes all that are left. With (1, 5) and (1, 7) stored and only (1, 7) touched now, (1,
  // 5) ends and the cursor rests on (1, 7), which is kept.
  const auto endUpTo = [&](const CollisionBox* s, const CollisionBox* o) {
    for (; old < pairs_.size() && (!s || before(pairs_[old], s, o)); ++old) {
      const auto& p = pairs_[old];
      if (p.first->IsLive() && p.second->IsLive()) ended.push_back({2, p.first, p.second});  // else dropped
    }
  };
  // Where each other collider stood in last step's list, if its box is unchanged since: a listener
  // whose own box is unchanged too keeps the answers it got then and tests only the changed boxes.
  ++step_;
  others_.clear();
  changed_.clear();
  samePlace_.assign(lastOthers_.size(), -1);
  // Last step's (3, v10), (5, v11), (8, v12) against this step's (3, v10), (5, v20), (9, v21) give
  // samePlace_ 0, -1, -1 and changed_ 1, 2.
  for (size_t j = 0, k = 0; j < others.size(); ++j) {
    const uint64_t serial = others[j]->collider->serial, version = others[j]->version;
    others_.emplace_back(serial, version);
    while (k < lastOthers_.size() && lastOthers_[k].first < serial) ++k;
    if (k < lastOthers_.size() && lastOthers_[k].first == serial && lastOthers_[k].second == version)
      samePlace_[k] = static_cast<int>(j);
    else
      changed_.push_back(static_cast<int>(j));
  }
  // The cheap test inline, the full one only for the few pairs that pass it.
  const auto meet = [](const WorldBoxData& a, const WorldBoxData& b) {
    return AlignedBoxesMeet(a, b) && Overlap(a, b);
  };
  // Has to be called in ascending order of self and then j, because the cursor into pairs_ only
  // moves forward.
  const auto touch = [&](CollisionBox* self, int j) {
    hitsScratch_.push_back(j);
    CollisionBox* other = others[static_cast<size_t>(j)]->collider;
    endUpTo(self, other);
    const bool had = old < pairs_.size() && pairs_[old].first == self && pairs_[old].second == other;
    if (had) ++old;
    events.push_back({had ? 1 : 0, self, other});
    now.emplace_back(self, other);
  };
  for (const WorldBoxData* s : selves) {
    CollisionBox* self = s->collider;
    hitsScratch_.clear();
    // hits_ holds places in the list of the step just before, so a collider that missed a step is
    // tested afresh. On the very first step the step numbers do fit, but the initial version 0
    // never equals a computed one.
    if (self->hitsStep_ + 1 == step_ && self->hitsSelfBox_ == s->version) {
      // Both lists are in this step's order: merge last step's kept answers with the new tests.
      auto kept = self->hits_.begin();
      const auto keptEnd = self->hits_.end();
      // Stops on the entry it returns without passing it, so the caller has to advance kept before
      // asking again.
      const auto nextKept = [&]() {
        for (; kept != keptEnd; ++kept)
          if (const int j = samePlace_[static_cast<size_t>(*kept)]; j >= 0) return j;
        return -1;
      };
      int k = nextKept();
      for (const int c : changed_) {
        // A place is either unchanged or in changed_, so k and c never coincide. Kept 0 and 3 with
        // changed 1 gives 0, the test of 1, then 3.
        for (; k >= 0 && k < c; ++kept, k = nextKept()) touch(self, k);
        if (meet(*s, *others[static_cast<size_t>(c)])) touch(self, c);
      }
      for (; k >= 0; ++kept, k = nextKept()) touch(self, k);
    } else {
      for (size_t j = 0; j < others.size(); ++j)
        if (meet(*s, *others[j])) touch(self, static_cast<int>(j));
    }
    self->hits_.swap(hitsScratch_);
    self->hitsStep_ = step_;
    self->hitsSelfBox_ = s->version;
  }
  lastOthers_.swap(others_);
  // Pairs beyond the last touch have ended too. Ends are appended after all starts and keeps, so
  // listeners hear of them last.
  endUpTo(nullptr, nullptr);
  events.insert(events.end(), ended.begin(), ended.end());
  // Swapped before the callbacks, so ContactCount called from one already gives this step's pairs.
  pairs_.swap(now);
  for (const Event& e : events) {
    for (ContactListener* l : e.self->listeners) {
      if (e.kind == 0) l->ContactStarted(e.other);
      else if (e.kind == 1) l->ContactKept(e.other);
      else l->ContactEnded(e.other);
    }
  }
}

}  // namespace hh
