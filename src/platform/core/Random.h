#pragma once
// Deterministic random generator: xorshift128 seeded through splitmix64, with its own range mapping so
// that results never depend on the standard library.
#include <cstdint>

namespace hh {

class Random {
 public:
  explicit Random(int32_t seed = 0) { InitState(seed); }
  void InitState(int32_t seed);
  uint32_t NextUInt();
  // Integer in [minInclusive, maxExclusive); minInclusive when the range is empty.
  int32_t Range(int32_t minInclusive, int32_t maxExclusive);
  // Float in [min, max] (both ends reachable).
  float Range(float min, float max);
  // Float in [0, 1].
  float Value();

 private:
  uint32_t s_[4];
};

}  // namespace hh
