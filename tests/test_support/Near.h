/*
 * Compares floats or vectors within an absolute tolerance; a failing vector reports each component
 * that is off.
 */
#pragma once
#include <gtest/gtest.h>

#include "platform/core/Math.h"

inline void ExpectNear(hh::Vec3 a, hh::Vec3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps) << "x";
  EXPECT_NEAR(a.y, b.y, eps) << "y";
  EXPECT_NEAR(a.z, b.z, eps) << "z";
}
inline void ExpectNear(float a, float b, float eps = 1e-4f) { EXPECT_NEAR(a, b, eps); }
