#pragma once
// The sea's shore map: for each texel of the square of sea round the island, how far it is from
// the nearest footprint of what stands in the water (shown tiles, hexagons; boats, round), 0 at a
// footprint's edge to 255 at two units and beyond. The sea's program lays foam and shallows by it.
//
// The tiles stand still for most of a level, the boats sail: so the tiles' part is kept, and a
// frame in which only boats moved works out again only the texels where they were and where they
// are. A texel is the least distance to any footprint, so the map is the least of the tiles' map
// and each boat's, the same texel for texel as made from scratch.
#include <vector>

#include <glm/glm.hpp>

#include "render/Gl.h"

namespace hh::render {

class ShoreMap {
 public:
  static constexpr int kSide = 192;         // texels
  static constexpr float kExtent = 19.2f;   // world units the map spans, centred on the origin
  static constexpr float kRange = 2.0f;     // the distance that shades 255

  ShoreMap();
  // This frame's footprints, by their centres' x and z. False when nothing moved far enough to
  // change the map (a twentieth of a texel); else the map is new in rows `firstRow()` to `lastRow()`.
  bool Update(const std::vector<glm::vec2>& tiles, const std::vector<glm::vec2>& boats);
  const Image& image() const { return map_; }
  int firstRow() const { return firstRow_; }
  int lastRow() const { return lastRow_; }
  // The map made from scratch, every footprint over its reach one after the other (for the tests).
  static Image FromScratch(const std::vector<glm::vec2>& tiles, const std::vector<glm::vec2>& boats);

 private:
  struct Rect {
    int x0, y0, x1, y1;  // inclusive
  };
  static Rect Reach(glm::vec2 centre);
  Image map_;
  Image tiles_;  // the tiles' part alone
  bool tilesMade_ = false;
  uint64_t tilesSignature_ = 0, boatsSignature_ = 0;
  std::vector<Rect> boatRects_;  // where the boats were drawn into the map
  int firstRow_ = 0, lastRow_ = -1;
};

}  // namespace hh::render
