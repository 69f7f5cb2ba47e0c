// The number text made without floating-point to_chars (the browser build's library has none) is
// the text the standard library's shortest form gives, for doubles and floats alike.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/core/NumberText.h"

using namespace hh;

namespace {

template <class F>
std::string Standard(F value) {
  char buffer[64];
  const auto r = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return std::string(buffer, r.ptr);
}

TEST(ShortestNumberText, ReadsAsTheStandardShortestForm) {
  const double doubles[] = {0.0, -0.0, 1.0, -1.0, 0.1, 2.5, 100.0, 1e20, 1e21, 1e22, 123456789012.0, 1e-5, 1.5e-7,
                            0.001, 1234.5678, 5e-324, 1.7976931348623157e308, 0.30000000000000004, 1e15, 1e16,
                            123e10, 9.999999e-5, std::numeric_limits<double>::infinity()};
  for (double d : doubles) EXPECT_EQ(ShortestNumberText(d), Standard(d)) << d;
  const float floats[] = {0.0f, 90.0f, 131.3f, 0.1f, 1e-3f, 3.4028235e38f, 1e-45f, 16777216.0f, 1e7f, 1e8f, 320.0f,
                          -2.75f, 1.0e-10f};
  for (float f : floats) EXPECT_EQ(ShortestNumberText(f), Standard(f)) << f;

  // Numbers of every size and precision: random bit patterns, and short decimals.
  std::mt19937_64 random(20261223);
  for (int i = 0; i < 20000; ++i) {
    const uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (d != d) continue;
    ASSERT_EQ(ShortestNumberText(d), Standard(d)) << bits;
    const auto fbits = static_cast<uint32_t>(bits >> 32);
    float f;
    std::memcpy(&f, &fbits, sizeof f);
    if (f != f) continue;
    ASSERT_EQ(ShortestNumberText(f), Standard(f)) << fbits;
    const double decimal = static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 1000.0;
    ASSERT_EQ(ShortestNumberText(decimal), Standard(decimal)) << decimal;
    ASSERT_EQ(ShortestNumberText(static_cast<float>(decimal)), Standard(static_cast<float>(decimal))) << decimal;
  }
}

}  // namespace
