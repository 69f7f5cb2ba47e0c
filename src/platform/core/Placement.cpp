#include "platform/core/Placement.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

namespace hh {

void Placement::SetParent(Placement* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  const Vec3 worldPos = position();
  const Quat worldRot = rotation();
  if (parent_) {
    auto& siblings = parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
  }
  parent_ = newParent;
  if (parent_) parent_->children_.push_back(this);
  if (keepWorld) {
    SetPosition(worldPos);
    SetRotation(worldRot);
  }
}

Quat Placement::rotation() const {
  return parent_ ? glm::normalize(parent_->rotation() * offsetRotation) : offsetRotation;
}

void Placement::SetRotation(Quat world) {
  world = glm::normalize(world);
  offsetRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

Vec3 Placement::position() const {
  return parent_ ? parent_->ToWorld(offset) : offset;
}

void Placement::SetPosition(Vec3 world) {
  offset = parent_ ? parent_->ToLocal(world) : world;
}

Vec3 Placement::ToWorld(Vec3 local) const {
  const Vec3 p = rotation() * (local * worldScale());
  return position() + p;
}

Vec3 Placement::ToLocal(Vec3 world) const {
  const Vec3 d = glm::inverse(rotation()) * (world - position());
  return d / worldScale();
}

Vec3 Placement::angles() const { return QuatToEuler(rotation()); }
void Placement::SetAngles(Vec3 degrees) { SetRotation(EulerToQuat(degrees)); }
Vec3 Placement::offsetAngles() const { return QuatToEuler(offsetRotation); }
void Placement::SetOffsetAngles(Vec3 degrees) { offsetRotation = EulerToQuat(degrees); }
Vec3 Placement::forward() const { return rotation() * Vec3(0, 0, 1); }
Vec3 Placement::right() const { return rotation() * Vec3(1, 0, 0); }
Vec3 Placement::up() const { return rotation() * Vec3(0, 1, 0); }

void Placement::LookAt(Vec3 target, Vec3 worldUp) {
  const Vec3 dir = target - position();
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Vec3 Placement::worldScale() const {
  return parent_ ? parent_->worldScale() * offsetScale : offsetScale;
}

glm::mat4 Placement::WorldMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(offsetRotation) *
                glm::scale(glm::mat4(1.0f), offsetScale);
  return parent_ ? parent_->WorldMatrix() * m : m;
}

}  // namespace hh
