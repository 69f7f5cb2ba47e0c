#pragma once
// Geometry of the board: 10 rows of 7 pointy-top hexagons, 1.0 across the flats, row spacing 0.866,
// odd rows shifted +0.5 in x; row 0 is farthest from the camera; tile 31 stands at the world origin.
#include <cmath>

#include "model/GameConstants.h"
#include "platform/core/Math.h"

namespace hh::board {

constexpr int kRows = 10;
constexpr int kColumns = 7;
constexpr int kTileCount = kRows * kColumns;
static_assert(kTileCount == kBoardPositions, "the level reader caps its lists at the board's positions");
constexpr float kRowSpacing = 0.866f;
constexpr float kCircumradius = 0.57735027f;  // 1 / sqrt(3)
constexpr float kWalkableHeight = 0.25f;

inline Vec3 TileCentre(int row, int column) {
  return {static_cast<float>(column - 3) + ((row % 2) != 0 ? 0.5f : 0.0f), 0.0f,
          static_cast<float>(4 - row) * kRowSpacing};
}
inline Vec3 TileCentre(int index) { return TileCentre(index / kColumns, index % kColumns); }

// Standing places on a tile, relative to its centre: the centre, then 5 and 6 places on two rings,
// all inside both the hexagon and the tile's box.
inline Vec3 SpawnOffset(int i) {
  if (i == 0) return {0, kWalkableHeight, 0};
  const bool inner = i <= 5;
  const float r = inner ? 0.2f : 0.36f;
  const int k = inner ? i - 1 : i - 6;
  const float a = (inner ? (k * 72.0f + 90.0f) : (k * 60.0f + 30.0f)) * kDegToRad;
  return {r * std::cos(a), kWalkableHeight, r * std::sin(a) * 0.95f};
}

}  // namespace hh::board
