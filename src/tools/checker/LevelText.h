#pragma once
// Number formats shared by the checks' messages and the reports.
#include <string>
#include <vector>

namespace hh::levels {

// `v` with `digits` decimals.
std::string Fixed(double v, int digits = 2);
// "3, 1, 5".
std::string Counts(const std::vector<int>& values);

}  // namespace hh::levels
