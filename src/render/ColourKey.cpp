/*
 * Sorts material names and colours into the green, red and purple groups and gives each group a
 * symbol with an integer code. Names are matched by colour word and colours by nearest hue. Input
 * that fits no group becomes None, which the symbol lookup carries on to code 0. The functions
 * keep no state.
 */
#include "render/ColourKey.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace hh::render {

namespace {
bool ContainsWord(const std::string& haystack, const char* word) {
  std::string lower(haystack);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char ch) { return std::tolower(ch); });
  return lower.find(word) != std::string::npos;
}
}  // namespace

KeyColour KeyColourFromName(const std::string& name) {
  if (ContainsWord(name, "green")) return KeyColour::Green;
  // Order settles names holding two words: "PurpleShared" also contains "red" but has already
  // returned Purple here.
  if (ContainsWord(name, "purple")) return KeyColour::Purple;
  if (ContainsWord(name, "red")) return KeyColour::Red;
  return KeyColour::None;
}

KeyColour KeyColourFromColour(Color c) {
  const float mx = std::max({c.r, c.g, c.b});
  const float mn = std::min({c.r, c.g, c.b});
  const float chroma = mx - mn;
  // Weak saturation counts as grey: (1, 0.8, 0.8) gives 0.2 and so None. Past this line chroma is
  // above zero, so the divisions below hold.
  if (mx <= 0.0f || chroma / mx < 0.25f) return KeyColour::None;
  float hue;
  if (mx == c.r) {
    hue = std::fmod((c.g - c.b) / chroma, 6.0f);
  } else if (mx == c.g) {
    hue = (c.b - c.r) / chroma + 2.0f;
  } else {
    hue = (c.r - c.g) / chroma + 4.0f;
  }
  hue *= 60.0f;
  if (hue < 0) hue += 360.0f;
  // Hue is a circle, so the shorter way round counts: 350 against 5 gives 15, not 345.
  auto distance = [hue](float target) {
    const float d = std::fabs(hue - target);
    return std::min(d, 360.0f - d);
  };
  const float dg = distance(125.0f), dr = distance(5.0f), dp = distance(275.0f);
  if (dg <= dr && dg <= dp) return KeyColour::Green;
  if (dr <= dp) return KeyColour::Red;
  return KeyColour::Purple;
}

KeySymbol SymbolOf(KeyColour k) {
  switch (k) {
    case KeyColour::Green:
      return KeySymbol::Circle;
    case KeyColour::Red:
      return KeySymbol::Triangle;
    case KeyColour::Purple:
      return KeySymbol::Square;
    case KeyColour::None:
      break;
  }
  return KeySymbol::None;
}

int SymbolCode(KeySymbol s) { return static_cast<int>(s); }

}  // namespace hh::render
