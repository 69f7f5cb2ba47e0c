#pragma once
// Vectors, rotations and colours of the game world. World y is up, forward is +z, and Euler angles
// (degrees) are applied z first, then x, then y.
#include <cstdint>
#include <cstring>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace hh {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Quat = glm::quat;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

// Rotation from Euler angles in degrees: z, then x, then y.
Quat EulerToQuat(Vec3 eulerDegrees);
// Euler angles in degrees, each in [0, 360).
Vec3 QuatToEuler(Quat q);
// Rotation whose forward (+z) points along `direction`, keeping `up` as close to up as possible.
Quat LookRotation(Vec3 direction, Vec3 up = Vec3(0, 1, 0));
// Wraps an angle in degrees into [0, 360).
float WrapDegrees(float degrees);

// Whether two values of floats are the same bit for bit (so -0 and 0 differ, and a NaN equals
// itself): the test of the caches that keep what was worked out from them.
template <typename T>
bool SameBits(const T& a, const T& b) {
  static_assert(sizeof(T) % sizeof(uint32_t) == 0);
  // Eight bytes at a time, then the four left over, if any. memcpy rather than std::bit_cast, which
  // the browser build's library lacks; both compile to plain loads.
  constexpr size_t kWide = sizeof(T) / sizeof(uint64_t);
  const auto* pa = reinterpret_cast<const unsigned char*>(&a);
  const auto* pb = reinterpret_cast<const unsigned char*>(&b);
  uint64_t diff = 0;
  for (size_t i = 0; i < kWide; ++i) {
    uint64_t x, y;
    std::memcpy(&x, pa + i * sizeof x, sizeof x);
    std::memcpy(&y, pb + i * sizeof y, sizeof y);
    diff |= x ^ y;
  }
  if constexpr (sizeof(T) % sizeof(uint64_t) != 0) {
    uint32_t x, y;
    std::memcpy(&x, pa + kWide * sizeof(uint64_t), sizeof x);
    std::memcpy(&y, pb + kWide * sizeof(uint64_t), sizeof y);
    diff |= x ^ y;
  }
  return diff == 0;
}

}  // namespace hh
