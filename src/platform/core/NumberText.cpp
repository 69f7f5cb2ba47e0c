#include "platform/core/NumberText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace hh {

namespace {

// The fewest significant digits that read back as `value` (as a double or, for floats, a float);
// out: the digits without a point, and the decimal exponent of the first one.
template <class F>
void ShortestDigits(F value, std::string& digits, int& exponent) {
  constexpr int kMost = sizeof(F) == sizeof(float) ? 9 : 17;
  char buffer[64];
  for (int precision = 1; precision <= kMost; ++precision) {
    std::snprintf(buffer, sizeof(buffer), "%.*e", precision - 1, static_cast<double>(value));
    const double back = std::strtod(buffer, nullptr);
    if (static_cast<F>(back) == value || precision == kMost) break;
  }
  // buffer: d[.ddd]e±XX
  digits.clear();
  const char* p = buffer;
  for (; *p && *p != 'e'; ++p)
    if (*p >= '0' && *p <= '9') digits.push_back(*p);
  exponent = *p == 'e' ? std::atoi(p + 1) : 0;
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
}

template <class F>
std::string Shortest(F value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  std::string sign = std::signbit(value) ? "-" : "";
  if (std::isinf(value)) return sign + "inf";
  if (value == 0) return sign + "0";
  std::string digits;
  int exponent = 0;
  ShortestDigits(std::fabs(value), digits, exponent);
  const int n = static_cast<int>(digits.size());

  std::string scientific = digits.substr(0, 1);
  if (n > 1) scientific += "." + digits.substr(1);
  const int e = std::abs(exponent);
  scientific += exponent < 0 ? "e-" : "e+";
  if (e < 10) scientific += "0";
  scientific += std::to_string(e);

  std::string fixed;
  if (exponent < 0) {
    fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  } else if (exponent + 1 >= n) {
    // A whole number: the fixed form spells its exact digits, as the standard's does.
    char whole[400];
    std::snprintf(whole, sizeof(whole), "%.0f", std::fabs(static_cast<double>(value)));
    fixed = whole;
  } else {
    fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." + digits.substr(static_cast<size_t>(exponent + 1));
  }
  return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

}  // namespace

std::string ShortestNumberText(double value) { return Shortest(value); }
std::string ShortestNumberText(float value) { return Shortest(value); }

}  // namespace hh
