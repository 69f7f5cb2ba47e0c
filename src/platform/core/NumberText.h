#pragma once
// The shortest decimal text of a number that reads back as the same number, in the plain form of
// std::to_chars (fixed or scientific, whichever is shorter, fixed on a tie). Made from printf's
// digits, so it works where the standard library has no floating-point to_chars.
#include <string>

namespace hh {

std::string ShortestNumberText(double value);
std::string ShortestNumberText(float value);

}  // namespace hh
