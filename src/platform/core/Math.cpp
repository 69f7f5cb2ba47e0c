/*
 * Converts between Euler angles, quaternions and look directions. Both Euler functions rely on the
 * same order, Ry * Rx * Rz, so a change to one needs the matching change in the other.
 */
#include "platform/core/Math.h"

#include <cmath>

namespace hh {

Quat EulerToQuat(Vec3 e) {
  const Quat qx = glm::angleAxis(e.x * kDegToRad, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(e.y * kDegToRad, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(e.z * kDegToRad, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

float WrapDegrees(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w < 0) w += 360.0f;
  // A tiny negative remainder plus 360 can round to exactly 360, which must become 0.
  if (w >= 360.0f) w -= 360.0f;
  return w;
}

Vec3 QuatToEuler(Quat q) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(q));
  // m[col][row]; the matrix is Ry * Rx * Rz.
  const float m12 = m[2][1];
  const float sx = glm::clamp(-m12, -1.0f, 1.0f);
  float x, y, z;
  if (std::fabs(sx) < 0.9999995f) {
    x = std::asin(sx);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // With x at 90 or -90 degrees, y and z turn about the same axis, so z is set to 0 and y takes
    // the whole turn.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    z = 0;
    y = std::atan2(-m[0][2], m[0][0]);
  }
  return {WrapDegrees(x * kRadToDeg), WrapDegrees(y * kRadToDeg), WrapDegrees(z * kRadToDeg)};
}

Quat LookRotation(Vec3 direction, Vec3 up) {
  if (glm::dot(direction, direction) < 1e-12f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(direction);
  Vec3 r = glm::cross(up, f);
  if (glm::dot(r, r) < 1e-12f) {
    // Looking straight up or down: any right vector perpendicular to f will do.
    r = glm::cross(Vec3(0, 0, 1), f);
    // Reached when both f and up lie along z.
    if (glm::dot(r, r) < 1e-12f) r = Vec3(1, 0, 0);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m;
  m[0] = r;
  m[1] = u;
  m[2] = f;
  return glm::normalize(glm::quat_cast(m));
}

}  // namespace hh
