/*
 * Reduces a batch of samples to median, nearest-rank 99th percentile, worst and count, with zeros
 * for an empty batch.
 */
#include "frontend/FrameStats.h"

#include <algorithm>
#include <cmath>

namespace hh::render {

FrameSummary Summarise(std::vector<double> samples) {
  FrameSummary s;
  s.count = samples.size();
  if (samples.empty()) return s;
  std::sort(samples.begin(), samples.end());
  const size_t n = samples.size();
  s.median = n % 2 ? samples[n / 2] : 0.5 * (samples[n / 2 - 1] + samples[n / 2]);
  // With 150 samples the rank is ceil(148.5) = 149, read at index 148.
  const auto rank = static_cast<size_t>(std::ceil(0.99 * static_cast<double>(n)));
  s.p99 = samples[std::clamp<size_t>(rank, 1, n) - 1];
  s.worst = samples.back();
  return s;
}

}  // namespace hh::render
