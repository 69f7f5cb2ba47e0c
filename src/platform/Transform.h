#pragma once
// Placement of a scene object: local position and rotation relative to its parent, with world-space
// accessors. Scale is carried for rendering; colliders and navigation assume a scale of one.
#include <vector>

#include "platform/Math.h"

namespace hh {

class GameObject;

class Transform {
 public:
  explicit Transform(GameObject* owner) : gameObject(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  GameObject* const gameObject;

  Vec3 localPosition{0.0f};
  Quat localRotation{1, 0, 0, 0};
  Vec3 localScale{1.0f};

  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  // Re-parents; with worldPositionStays the world position and rotation are kept.
  void SetParent(Transform* newParent, bool worldPositionStays = true);

  Vec3 position() const;
  void SetPosition(Vec3 world);
  Quat rotation() const;
  void SetRotation(Quat world);
  Vec3 eulerAngles() const;
  void SetEulerAngles(Vec3 degrees);
  Vec3 localEulerAngles() const;
  void SetLocalEulerAngles(Vec3 degrees);
  Vec3 forward() const;
  Vec3 right() const;
  Vec3 up() const;
  // Turns the transform so that its forward axis points at `target`, world up kept up.
  void LookAt(Vec3 target, Vec3 worldUp = Vec3(0, 1, 0));

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  glm::mat4 LocalToWorldMatrix() const;
  // Product of the scales of this transform and its parents.
  Vec3 localScaleWorld() const;

 private:
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
};

}  // namespace hh
