#pragma once
// How big a level is under a finger: the smallest ground tile's top as drawn, in CSS pixels of two
// phones (390 x 844 and 360 x 640, portrait), when the water starts and 5 s before the island sinks,
// and the share of the screen's width the island takes, against the goals for a fingertip.
#include <string>
#include <vector>

#include "tools/checker/LevelChecker.h"

namespace hh::levels {

// The drawn tops must be at least this big, in CSS pixels, for a fingertip.
constexpr float kFingerTileWidth = 44.0f;
constexpr float kFingerTileHeight = 30.0f;
// An island spanning this many columns or more should take this share of the screen's width.
constexpr int kWideIslandColumns = 5;
constexpr float kWideIslandShare = 0.8f;

struct PhoneSize {
  const char* name;
  int width, height;  // CSS pixels
};
const std::vector<PhoneSize>& TouchPhones();

struct TouchSizes {
  std::string level;
  int columns = 0;
  // Per phone, at the start and 5 s before the end: the smallest top's width and height, and the
  // island's share of the screen's width.
  struct At {
    float width = 0, height = 0, share = 0;
  };
  std::vector<At> start, warning;
  std::string error;
  bool MeetsGoals() const;
};

TouchSizes MeasureTouchSizes(const LevelSource& source);
// The Markdown section of docs/LEVELS.md.
std::string TouchSizesTable(const std::vector<TouchSizes>& levels);

}  // namespace hh::levels
