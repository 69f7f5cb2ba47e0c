#pragma once
// Box colliders, ray casts and trigger contacts.
// - Boxes are oriented by their object's world rotation; a collider is live while it is enabled and
//   its object is shown.
// - Ray casts see colliders as they stand at the moment of the query. A ray that starts inside a box
//   does not report it. Every-hit results come in the order colliders were made (not by distance).
// - Contacts: each fixed step, every live collider of an object that has a ContactListener is tested
//   against every other live collider; pairs start, are kept (every step, also at rest) and end.
//   A pair whose collider is disabled or whose object is hidden is dropped without an end.
// - A collider's world box is kept until its pose, centre or size changes; the overlap answer of a
//   pair is kept until one of its two boxes changes.
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Placement.h"

namespace hh {

class CollisionBox;
class ContactListener;

// A collider's box in world space.
struct WorldBoxData {
  CollisionBox* collider;
  Vec3 centre;
  Vec3 half;
  glm::mat3 axes;
  Vec3 extent;       // half size of the world-aligned box around it
  uint64_t version;  // changes whenever the box does (unique over all colliders)
};

constexpr int kUnpickableLayer = 2;
constexpr uint32_t kPickableLayers = ~(1u << kUnpickableLayer);
constexpr uint32_t LayerBit(int layer) { return 1u << layer; }

struct RayHit {
  CollisionBox* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  SceneObject* object() const;
  explicit operator bool() const { return collider != nullptr; }
  bool operator==(const RayHit&) const = default;
};

struct Ray {
  Vec3 origin{0};
  Vec3 direction{0, 0, 1};
  Vec3 GetPoint(float d) const { return origin + direction * d; }
};

// Where an object is drawn, for the player's pointer: a press, and the place a held piece is seen
// over, are judged against it rather than against the object's collision boxes, which go on
// serving the rules (ray casts, contacts). Part::Ground is the surface a piece is put down on,
// Part::Whole everything drawn of the object, with what stands on it.
class DrawnShape {
 public:
  enum class Part { Ground, Whole };
  virtual ~DrawnShape() = default;
  // Distance along the ray (its direction taken as a unit vector) to where it first meets the
  // drawn part, or none.
  virtual std::optional<float> DrawnHit(const Ray& ray, Part part) const = 0;
};

class CollisionBox : public Component {
 public:
  explicit CollisionBox(SceneObject* owner);
  ~CollisionBox() override;
  Vec3 center{0};
  Vec3 size{1};
  bool triggerOnly = false;
  bool enabled = true;
  // When set, pointer picks see the object as drawn (FirstSeenHit) instead of this box.
  const DrawnShape* drawnShape = nullptr;
  bool IsLive() const;
  int listenerState = 0;  // 0 unknown, 1 the object listens to contacts, 2 it does not
  std::vector<ContactListener*> listeners;  // the object's listeners, found once
  // World-space centre, half extents and axes.
  void WorldBox(Vec3& c, Vec3& half, glm::mat3& axes) const;
  // The same, kept from the last call while nothing it depends on changed.
  const WorldBoxData& CachedWorldBox() const;
  // Made in order: colliders are registered in this order.
  const uint64_t serial;

 private:
  friend class PhysicsWorld;
  void WorldBox(const Placement::WorldPose& pose, Vec3& c, Vec3& half, glm::mat3& axes) const;
  mutable WorldBoxData box_{};
  mutable uint64_t boxPoseVersion_ = 0;
  mutable Vec3 boxCenter_{0};
  mutable Vec3 boxSize_{0};
  // Last step's overlaps: the places, in last step's list of other colliders, of those it touched.
  std::vector<int> hits_;
  uint64_t hitsStep_ = 0;     // the step that wrote them
  uint64_t hitsSelfBox_ = 0;  // this box's version then
};

// Implemented by components that react to the contacts of their object's colliders.
class ContactListener {
 public:
  virtual ~ContactListener() = default;
  virtual void ContactStarted(CollisionBox* other) = 0;
  virtual void ContactKept(CollisionBox* other) = 0;
  virtual void ContactEnded(CollisionBox* other) = 0;
};

class PhysicsWorld {
 public:
  static constexpr float kFixedStep = 0.02f;

  void Register(CollisionBox* c);
  void Unregister(CollisionBox* c);

  std::optional<RayHit> FirstHit(const Ray& ray, float maxDistance, uint32_t layerMask = kPickableLayers,
                                    bool hitTriggers = true) const;
  std::vector<RayHit> AllHits(const Ray& ray, float maxDistance, uint32_t layerMask = kPickableLayers,
                                     bool hitTriggers = true) const;
  // The first thing the player sees along the ray: live colliders as FirstHit takes them, except
  // that a collider with a drawn shape is met where that part of its object is drawn.
  std::optional<RayHit> FirstSeenHit(const Ray& ray, float maxDistance, uint32_t layerMask, DrawnShape::Part part,
                                     bool hitTriggers = true) const;
  // One fixed step of trigger contacts.
  void StepContacts();
  size_t ContactCount() const { return pairs_.size(); }
  const std::vector<CollisionBox*>& colliders() const { return colliders_; }

  static bool RayBox(const Ray& ray, float maxDistance, const CollisionBox& box, RayHit& out);
  static bool BoxesOverlap(const CollisionBox& a, const CollisionBox& b);

  using WorldBoxData = hh::WorldBoxData;
  static WorldBoxData MakeWorldBox(CollisionBox* c);
  static bool Overlap(const WorldBoxData& a, const WorldBoxData& b);
  // The first test of Overlap, on the world-aligned boxes around the two: most pairs part here.
  static bool AlignedBoxesMeet(const WorldBoxData& a, const WorldBoxData& b) {
    return std::fabs(b.centre.x - a.centre.x) <= a.extent.x + b.extent.x &&
           std::fabs(b.centre.y - a.centre.y) <= a.extent.y + b.extent.y &&
           std::fabs(b.centre.z - a.centre.z) <= a.extent.z + b.extent.z;
  }

 private:
  std::vector<CollisionBox*> colliders_;
  // (listener's collider, other), ordered by the serials of the first and then the second.
  std::vector<std::pair<CollisionBox*, CollisionBox*>> pairs_;
  // Last step's other colliders (serial, box version), for the listeners' overlap answers.
  std::vector<std::pair<uint64_t, uint64_t>> lastOthers_, others_;
  // Per collider in last step's list: its place in this step's if its box is unchanged, else -1.
  std::vector<int> samePlace_;
  std::vector<int> changed_;  // places in this step's list of the new or changed boxes
  std::vector<int> hitsScratch_;
  uint64_t step_ = 0;
  // Kept between steps so that a step allocates nothing.
  struct Event {
    int kind;  // 0 started, 1 kept, 2 ended
    CollisionBox* self;
    CollisionBox* other;
  };
  std::vector<Event> events_, ended_;
  std::vector<std::pair<CollisionBox*, CollisionBox*>> now_;
  std::vector<const WorldBoxData*> selves_, othersBoxes_;
};

}  // namespace hh
