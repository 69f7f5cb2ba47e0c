/*
 * Produces the same number sequence for the same seed: InitState fills four words of state, and
 * each draw advances them through NextUInt. An added or dropped draw therefore shifts the results
 * that follow it.
 */
#include "platform/core/Random.h"

namespace hh {

namespace {
uint64_t SplitMix64(uint64_t& x) {
  uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}
}  // namespace

void Random::InitState(int32_t seed) {
  uint64_t x = static_cast<uint64_t>(static_cast<int64_t>(seed));
  const uint64_t a = SplitMix64(x), b = SplitMix64(x);
  s_[0] = static_cast<uint32_t>(a);
  s_[1] = static_cast<uint32_t>(a >> 32);
  s_[2] = static_cast<uint32_t>(b);
  s_[3] = static_cast<uint32_t>(b >> 32);
  // An all-zero state would yield 0 forever, since the step only shifts and XORs.
  if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;
}

uint32_t Random::NextUInt() {
  // xorshift128 (Marsaglia).
  uint32_t t = s_[3];
  const uint32_t s = s_[0];
  s_[3] = s_[2];
  s_[2] = s_[1];
  s_[1] = s;
  t ^= t << 11;
  t ^= t >> 8;
  s_[0] = t ^ s ^ (s >> 19);
  return s_[0];
}

int32_t Random::Range(int32_t minInclusive, int32_t maxExclusive) {
  // An empty range returns without a draw, so the sequence stays where it was.
  if (maxExclusive <= minInclusive) return minInclusive;
  // Widened to 64 bits because the span can reach 2^32 - 1. With a span of 10, a draw of 2^31 maps
  // to 5.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - minInclusive);
  // Multiply-shift mapping of 32 random bits onto the span.
  const uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
  return static_cast<int32_t>(static_cast<int64_t>(minInclusive) + static_cast<int64_t>(r));
}

float Random::Value() {
  // 24 random bits mapped onto [0, 1], both ends included.
  return static_cast<float>(NextUInt() >> 8) / 16777215.0f;
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

}  // namespace hh
