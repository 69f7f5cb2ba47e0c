#pragma once
// Placement of a scene object: local position and rotation relative to its parent, with world-space
// accessors. Scale is carried for rendering; colliders and navigation assume a scale of one.
// The world pose is cached: it is worked out again only when the local values (compared bit by bit)
// or the pose of a parent changed, so a read costs a short walk of compares up the parents.
#include <cstdint>
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class SceneObject;

class Placement {
 public:
  explicit Placement(SceneObject* owner) : object(owner) {}
  Placement(const Placement&) = delete;
  Placement& operator=(const Placement&) = delete;

  SceneObject* const object;

  Vec3 offset{0.0f};
  Quat offsetRotation{1, 0, 0, 0};
  Vec3 offsetScale{1.0f};

  Placement* parent() const { return parent_; }
  const std::vector<Placement*>& children() const { return children_; }
  // Re-parents; with keepWorld the world position and rotation are kept.
  void SetParent(Placement* newParent, bool keepWorld = true);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 angles() const;
  void SetAngles(Vec3 degrees);
  Vec3 offsetAngles() const;
  void SetOffsetAngles(Vec3 degrees);
  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  // Turns the placement so that its forward axis points at `target`, world up kept up.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

  Vec3 ToWorld(Vec3 local) const;
  Vec3 ToLocal(Vec3 world) const;
  glm::mat4 WorldMatrix() const;
  // Product of the scales of this placement and its parents.
  Vec3 worldScale() const;

  struct WorldPose {
    Vec3 position{0.0f};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1.0f};
    uint64_t version = 0;  // 0: never worked out
  };
  // Position, rotation, scale and version in one read.
  const WorldPose& worldPose() const { return Pose(); }

  // While one of these lives on a thread, that thread promises to move nothing: a pose checked once
  // in it is taken as it stands, so reading the poses of many siblings checks their parents once.
  class ReadOnlyScope {
   public:
    ReadOnlyScope();
    ~ReadOnlyScope();
    ReadOnlyScope(const ReadOnlyScope&) = delete;
    ReadOnlyScope& operator=(const ReadOnlyScope&) = delete;

   private:
    uint64_t outer_;
  };

 private:
  // The world pose, worked out again if this placement or a parent moved since the last read.
  const WorldPose& Pose() const;
  // Works the pose out afresh from the parent's (`up`, null for none) and the local values.
  const WorldPose& Compose(const WorldPose* up, uint64_t upVersion) const;

  Placement* parent_ = nullptr;
  std::vector<Placement*> children_;
  // What the cached pose was made from.
  mutable WorldPose pose_;
  mutable Vec3 seenOffset_{0.0f};
  mutable Quat seenRotation_{1, 0, 0, 0};
  mutable Vec3 seenScale_{1.0f};
  mutable const Placement* seenParent_ = nullptr;
  mutable uint64_t seenParentVersion_ = 0;
  mutable uint64_t checkedInScope_ = 0;  // the read-only scope in which the pose was last checked
};

}  // namespace hh
