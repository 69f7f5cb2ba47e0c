/*
 * Works out world placement by recursing up the parents at each read; no world value is stored, so
 * a changed local value shows at once in the descendants. Setters go the other way and turn a
 * world value into the local one under the current parent. The chain must have no cycle, since a
 * walk ends only at a null parent.
 */
#include "platform/Transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace hh {

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  if (newParent == parent_) return;
  // Read before parent_ changes, since both getters go through it. Scale is not restored, so a
  // parent of scale 2 still doubles the size.
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (worldPositionStays) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
}

Quat Transform::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * localRotation) : localRotation;
}

void Transform::SetRotation(Quat world) {
  world = glm::normalize(world);
  localRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

Vec3 Transform::position() const {
  return parent_ ? parent_->TransformPoint(localPosition) : localPosition;
}

void Transform::SetPosition(Vec3 world) {
  localPosition = parent_ ? parent_->InverseTransformPoint(world) : world;
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  // Scale first, then rotation, then translation: at (10,0,0) with scale 2 and no rotation, local
  // (1,0,0) gives (12,0,0).
  const Vec3 p = rotation() * (local * localScaleWorld());
  return position() + p;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  // Undoes the steps of TransformPoint in reverse order; the division needs a nonzero scale on
  // each axis.
  const Vec3 d = glm::inverse(rotation()) * (world - position());
  return d / localScaleWorld();
}

Vec3 Transform::eulerAngles() const { return QuatToEuler(rotation()); }
void Transform::SetEulerAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
Vec3 Transform::localEulerAngles() const { return QuatToEuler(localRotation); }
void Transform::SetLocalEulerAngles(Vec3 degrees) { localRotation = EulerToQuat(degrees); }
Vec3 Transform::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Transform::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Transform::up() const { return rotation() * Vec3(0, 1, 0); }

void Transform::LookAt(Vec3 target, Vec3 worldUp) {
  const Vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Vec3 Transform::localScaleWorld() const {
  return parent_ ? parent_->localScaleWorld() * localScale : localScale;
}

glm::mat4 Transform::LocalToWorldMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition) * glm::mat4_cast(localRotation) *
                glm::scale(glm::mat4(1.0f), localScale);
  return parent_ ? parent_->LocalToWorldMatrix() * m : m;
}

}  // namespace hh
