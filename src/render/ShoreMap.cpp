/*
 * Turns the centres of tiles and boats into a one-byte map of distances. Update hashes both lists
 * and stops early when neither hash changed; new tiles rebuild the whole map, while moved boats
 * alone have their old rectangles restored from tiles_ before the new ones are drawn. boatRects_
 * carries over from call to call and must match the boats held in map_. FromScratch uses the same
 * distance and shade helpers but keeps no state, and takes its minimum before shading rather than
 * after.
 */
#include "render/ShoreMap.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace hh::render {

namespace {

constexpr float kTexel = ShoreMap::kExtent / static_cast<float>(ShoreMap::kSide);

glm::vec2 TexelCentre(int x, int y) {
  return {-ShoreMap::kExtent / 2 + (static_cast<float>(x) + 0.5f) * kTexel,
          -ShoreMap::kExtent / 2 + (static_cast<float>(y) + 0.5f) * kTexel};
}

// Symmetry folds the six edges into two tests, each edge half a unit from the centre. An offset of
// (1, 0) gives max(1, 0.5) - 0.5 = 0.5; inside the tile the result would be negative and becomes
// 0.
float TileDistance(glm::vec2 texel, glm::vec2 centre) {
  const glm::vec2 q = glm::abs(texel - centre);
  return std::max(std::max(q.x, q.x * 0.5f + q.y * 0.8660254f) - 0.5f, 0.0f);
}

// Scaled so that the edge, 0.5 by 0.68 from the centre, gives 0. An offset of (0, 1.36) has a
// scaled length of 2, and 2 * 0.5 - 0.5 = 0.5.
float BoatDistance(glm::vec2 texel, glm::vec2 centre) {
  return std::max(glm::length((texel - centre) / glm::vec2(0.5f, 0.68f)) * 0.5f - 0.5f, 0.0f);
}

// Monotonic, so the shade of the least distance is the least of the shades.
uint8_t Shade(float distance) {
  return static_cast<uint8_t>(std::clamp(distance / ShoreMap::kRange, 0.0f, 1.0f) * 255.0f);
}

Image Blank() {
  Image map;
  map.width = map.height = ShoreMap::kSide;
  map.channels = 1;
  map.pixels.assign(static_cast<size_t>(map.width * map.height), 255);
  return map;
}

size_t At(int x, int y) { return static_cast<size_t>(y) * ShoreMap::kSide + static_cast<size_t>(x); }

// Coordinates are rounded to fiftieths of a unit first, so 1.004 and 0.996 both hash as 50. The
// order of the feet counts too.
uint64_t Signature(const std::vector<glm::vec2>& feet) {
  uint64_t signature = 1469598103934665603ull;
  for (const glm::vec2& f : feet)
    for (const float v : {f.x, f.y}) {
      signature ^= static_cast<uint64_t>(static_cast<long long>(std::lround(v * 50.0f)));
      signature *= 1099511628211ull;
    }
  return signature;
}

}  // namespace

ShoreMap::ShoreMap() : map_(Blank()) {}

ShoreMap::Rect ShoreMap::Reach(glm::vec2 centre) {
  // Beyond a footprint's half width and the range, the map is 255.
  const float reach = 0.6f + kRange;
  // A centre at 0 starts at texel (0 - 2.6 + 9.6) / 0.1 = 70 and ends near 122; near the border
  // the rectangle is cut off at the map's edge.
  return {std::max(0, static_cast<int>((centre.x - reach + kExtent / 2) / kTexel)),
          std::max(0, static_cast<int>((centre.y - reach + kExtent / 2) / kTexel)),
          std::min(kSide - 1, static_cast<int>((centre.x + reach + kExtent / 2) / kTexel)),
          std::min(kSide - 1, static_cast<int>((centre.y + reach + kExtent / 2) / kTexel))};
}

Image ShoreMap::FromScratch(const std::vector<glm::vec2>& tiles, const std::vector<glm::vec2>& boats) {
  std::vector<float> best(static_cast<size_t>(kSide * kSide), kRange);
  for (const bool boat : {false, true})
    for (const glm::vec2& centre : boat ? boats : tiles) {
      const Rect r = Reach(centre);
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
          const glm::vec2 texel = TexelCentre(x, y);
          float& b = best[At(x, y)];
          b = std::min(b, boat ? BoatDistance(texel, centre) : TileDistance(texel, centre));
        }
    }
  Image map = Blank();
  for (size_t i = 0; i < best.size(); ++i) map.pixels[i] = Shade(best[i]);
  return map;
}

bool ShoreMap::Update(const std::vector<glm::vec2>& tiles, const std::vector<glm::vec2>& boats) {
  const uint64_t tilesSignature = Signature(tiles), boatsSignature = Signature(boats);
  const bool tilesChanged = !tilesMade_ || tilesSignature != tilesSignature_;
  if (!tilesChanged && boatsSignature == boatsSignature_) return false;
  tilesSignature_ = tilesSignature;
  boatsSignature_ = boatsSignature;
  firstRow_ = kSide;
  // An empty range of rows, widened below by each rectangle touched.
  lastRow_ = -1;
  if (tilesChanged) {
    std::vector<float> best(map_.pixels.size(), kRange);
    for (const glm::vec2& centre : tiles) {
      const Rect r = Reach(centre);
      for (int y = r.y0; y <= r.y1; ++y)
        for (int x = r.x0; x <= r.x1; ++x) {
          float& b = best[At(x, y)];
          b = std::min(b, TileDistance(TexelCentre(x, y), centre));
        }
    }
    tiles_ = Blank();
    for (size_t i = 0; i < best.size(); ++i) tiles_.pixels[i] = Shade(best[i]);
    tilesMade_ = true;
    // This also wipes out the old boats, so their rectangles need no restoring here.
    map_.pixels = tiles_.pixels;
    firstRow_ = 0;
    lastRow_ = kSide - 1;
  } else {
    // Where the boats were, the tiles' map again.
    for (const Rect& r : boatRects_) {
      // All old rectangles are restored before the first new boat is drawn, since restoring one
      // later could erase a new boat that overlaps it.
      for (int y = r.y0; y <= r.y1; ++y)
        std::copy(tiles_.pixels.begin() + static_cast<std::ptrdiff_t>(At(r.x0, y)),
                  tiles_.pixels.begin() + static_cast<std::ptrdiff_t>(At(r.x1, y)) + 1,
                  map_.pixels.begin() + static_cast<std::ptrdiff_t>(At(r.x0, y)));
      firstRow_ = std::min(firstRow_, r.y0);
      lastRow_ = std::max(lastRow_, r.y1);
    }
  }
  boatRects_.clear();
  for (const glm::vec2& centre : boats) {
    const Rect r = Reach(centre);
    for (int y = r.y0; y <= r.y1; ++y)
      for (int x = r.x0; x <= r.x1; ++x) {
        uint8_t& texel = map_.pixels[At(x, y)];
        texel = std::min(texel, Shade(BoatDistance(TexelCentre(x, y), centre)));
      }
    boatRects_.push_back(r);
    firstRow_ = std::min(firstRow_, r.y0);
    lastRow_ = std::max(lastRow_, r.y1);
  }
  return firstRow_ <= lastRow_;
}

}  // namespace hh::render
