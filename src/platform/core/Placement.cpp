/*
 * Derives world position, rotation and scale from the local values on demand and caches them.
 * Reads of the world pose go through Pose, which brings the parent up to date first and calls
 * Compose only when a local value, the parent link or the parent's version differs from what the
 * cache was made from. World setters just convert into the local fields, so children need no
 * notice: their next read meets a new parent version.
 */
#include "platform/core/Placement.h"

#include <algorithm>
#include <atomic>

#include <glm/gtc/matrix_transform.hpp>

namespace hh {

namespace {
std::atomic<uint64_t> gLastPoseVersion{0};
std::atomic<uint64_t> gLastScope{0};
thread_local uint64_t tScope = 0;  // the read-only scope alive on this thread, 0 for none
}  // namespace

Placement::ReadOnlyScope::ReadOnlyScope() : outer_(tScope) {
  // Numbers start at 1 and are shared by all threads, so a mark left by an earlier scope cannot
  // match this one.
  tScope = gLastScope.fetch_add(1, std::memory_order_relaxed) + 1;
}
Placement::ReadOnlyScope::~ReadOnlyScope() { tScope = outer_; }

const Placement::WorldPose& Placement::Pose() const {
  // Returns before the walk up the parents; a local value changed inside the scope would therefore
  // go unnoticed.
  if (tScope != 0 && checkedInScope_ == tScope) return pose_;
  checkedInScope_ = tScope;
  const WorldPose* up = parent_ ? &parent_->Pose() : nullptr;
  const uint64_t upVersion = up ? up->version : 0;
  if (pose_.version != 0 && seenParent_ == parent_ && seenParentVersion_ == upVersion &&
      SameBits(seenOffset_, offset) && SameBits(seenRotation_, offsetRotation) && SameBits(seenScale_, offsetScale))
    return pose_;
  return Compose(up, upVersion);
}

// Out of line, so that the read of an unchanged pose (most reads) stays short.
[[gnu::noinline]] const Placement::WorldPose& Placement::Compose(const WorldPose* up, uint64_t upVersion) const {
  // The same operations, in the same order, as composing the parents one by one.
  if (up) {
    pose_.rotation = glm::normalize(up->rotation * offsetRotation);
    pose_.scale = up->scale * offsetScale;
    // Scale, then rotate, then move: under a parent at (10,0,0), scaled by 2 and turned 90 degrees
    // about y, offset (0,0,1) becomes (0,0,2), then (2,0,0), and lands at (12,0,0).
    const Vec3 p = up->rotation * (offset * up->scale);
    pose_.position = up->position + p;
  } else {
    pose_.rotation = offsetRotation;
    pose_.scale = offsetScale;
    pose_.position = offset;
  }
  // Versions are unique across all placements, and relaxed order is enough because only that
  // uniqueness matters.
  pose_.version = gLastPoseVersion.fetch_add(1, std::memory_order_relaxed) + 1;
  seenOffset_ = offset;
  seenRotation_ = offsetRotation;
  seenScale_ = offsetScale;
  seenParent_ = parent_;
  seenParentVersion_ = upVersion;
  return pose_;
}

void Placement::SetParent(Placement* newParent, bool keepWorld) {
  if (newParent == parent_) return;
  // Read before relinking, since afterwards Pose would answer for the new parent. Scale is not
  // compensated, so the world scale may change.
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

Quat Placement::rotation() const { return Pose().rotation; }

void Placement::SetRotation(Quat world) {
  world = glm::normalize(world);
  offsetRotation = parent_ ? glm::normalize(glm::inverse(parent_->rotation()) * world) : world;
}

Vec3 Placement::position() const { return Pose().position; }

void Placement::SetPosition(Vec3 world) {
  offset = parent_ ? parent_->ToLocal(world) : world;
}

Vec3 Placement::ToWorld(Vec3 local) const {
  const WorldPose& w = Pose();
  const Vec3 p = w.rotation * (local * w.scale);
  return w.position + p;
}

Vec3 Placement::ToLocal(Vec3 world) const {
  const WorldPose& w = Pose();
  // Undoes ToWorld in reverse order, so each component of the world scale must be nonzero.
  const Vec3 d = glm::inverse(w.rotation) * (world - w.position);
  return d / w.scale;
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
  // Within about 1e-6 units of the target there is no usable direction, so the rotation stays.
  if (glm::dot(dir, dir) < 1e-12f) return;
  SetRotation(LookRotation(dir, worldUp));
}

Vec3 Placement::worldScale() const { return Pose().scale; }

glm::mat4 Placement::WorldMatrix() const {
  glm::mat4 m = glm::translate(glm::mat4(1.0f), offset) * glm::mat4_cast(offsetRotation) *
                glm::scale(glm::mat4(1.0f), offsetScale);
  return parent_ ? parent_->WorldMatrix() * m : m;
}

}  // namespace hh
