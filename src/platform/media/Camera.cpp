/*
 * Maps between world space and reference screen pixels, and works out how much of screen space the
 * window shows.
 */
#include "platform/media/Camera.h"

#include <cmath>

#include "platform/core/SceneObject.h"

namespace hh {

ScreenArea Camera::VisibleArea() const {
  const Vec2 centre(screenWidth * 0.5f, screenHeight * 0.5f);
  Vec2 half(screenWidth * 0.5f, screenHeight * 0.5f);
  // A square window (viewAspect 1) on a 1080 x 1920 screen gets half.x = 960, so x runs from -420
  // to 1500.
  if (viewAspect > aspect()) half.x = half.y * viewAspect;       // wider: more at the sides
  else if (viewAspect > 0) half.y = half.x / viewAspect;         // taller: more above and below
  return {centre - half, centre + half};
}

float Camera::ViewFieldOfView() const {
  const ScreenArea v = VisibleArea();
  // The visible height scales the tangent, not the angle, because extent on the image plane grows
  // with the tangent.
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad) * (v.max.y - v.min.y) / screenHeight;
  return 2.0f * std::atan(tanHalf) * kRadToDeg;
}

Vec3 Camera::ToScreen(Vec3 world) const {
  const Placement& t = object->placement;
  const Vec3 local = glm::inverse(t.rotation()) * (world - t.position());
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  // A point level with the camera has no projection; x and y are then placeholders, so check z
  // first. Behind the camera the negative z mirrors x and y.
  if (std::fabs(local.z) < 1e-6f) return {0, 0, local.z};
  const float ndcY = local.y / (local.z * tanHalf);
  const float ndcX = local.x / (local.z * tanHalf * aspect());
  return {(ndcX * 0.5f + 0.5f) * screenWidth, (ndcY * 0.5f + 0.5f) * screenHeight, local.z};
}

Ray Camera::RayThrough(Vec2 screen) const {
  const Placement& t = object->placement;
  const float tanHalf = std::tan(fieldOfView * 0.5f * kDegToRad);
  const float ndcX = screen.x / screenWidth * 2.0f - 1.0f;
  const float ndcY = screen.y / screenHeight * 2.0f - 1.0f;
  const Vec3 local(ndcX * tanHalf * aspect(), ndcY * tanHalf, 1.0f);
  Ray r;
  r.origin = t.position();
  r.direction = glm::normalize(t.rotation() * local);
  return r;
}

}  // namespace hh
