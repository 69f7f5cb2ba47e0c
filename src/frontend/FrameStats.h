#pragma once
// Frame-time figures for the benchmark.
#include <cstddef>
#include <vector>

namespace hh::render {

struct FrameSummary {
  double median = 0;
  double p99 = 0;  // the 99th percentile (nearest rank)
  double worst = 0;
  std::size_t count = 0;
};

FrameSummary Summarise(std::vector<double> samples);

}  // namespace hh::render
