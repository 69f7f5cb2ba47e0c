// Each colour's path and the boats' way out, checked on the plane of the board seen from above.
#include "tools/checker/DesignRules.h"

#include <algorithm>
#include <cmath>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "platform/world/World.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "scene/CharacterTemplate.h"
#include "tools/checker/LevelGame.h"
#include "tools/checker/LevelText.h"

namespace hh::levels {

using P2 = glm::vec2;  // a point of the board seen from above: (x, z)

// Plane geometry of the board seen from above.
namespace {

struct Poly {
  std::vector<P2> v;  // convex, in order
};

P2 XZ(Vec3 p) { return {p.x, p.z}; }

float Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

// `grow` moves every side out (or in, when negative) by that distance.
Poly Hexagon(P2 c, float scale = 1.0f, float grow = 0.0f) {
  Poly h;
  const float apothem = board::kCircumradius * 0.8660254f;
  const float r = board::kCircumradius * scale * std::max(0.0f, apothem + grow) / apothem;
  for (int k = 0; k < 6; ++k) {
    const float a = (30.0f + 60.0f * static_cast<float>(k)) * kDegToRad;
    h.v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return h;
}

// The rectangle a tile's box cuts at the ray's height; empty when the box does not reach it.
// `grow` moves every side out (or in, when negative) by that distance.
Poly BoxAt(const CollisionBox& box, float height, float grow = 0.0f) {
  Vec3 c, half;
  glm::mat3 axes;
  box.WorldBox(c, half, axes);
  Poly p;
  if (std::fabs(height - c.y) > half.y) return p;
  const P2 ax = XZ(axes[0]) * std::max(0.0f, half.x + grow), az = XZ(axes[2]) * std::max(0.0f, half.z + grow);
  const P2 cc = XZ(c);
  p.v = {cc - ax - az, cc + ax - az, cc + ax + az, cc - ax + az};
  return p;
}

// Length of segment ab inside the convex polygon.
float Chord(P2 a, P2 b, const Poly& poly) {
  if (poly.v.size() < 3) return 0;
  P2 centre(0);
  for (P2 v : poly.v) centre += v;
  centre /= static_cast<float>(poly.v.size());
  const P2 d = b - a;
  float tIn = 0, tOut = 1;
  for (size_t i = 0; i < poly.v.size(); ++i) {
    const P2 p0 = poly.v[i], p1 = poly.v[(i + 1) % poly.v.size()];
    P2 n(p1.y - p0.y, p0.x - p1.x);
    if (glm::dot(n, centre - p0) > 0) n = -n;  // outward
    const float num = glm::dot(n, a - p0), den = glm::dot(n, d);
    if (std::fabs(den) < 1e-9f) {
      if (num > 0) return 0;
      continue;
    }
    const float t = -num / den;
    if (den < 0) tIn = std::max(tIn, t);
    else tOut = std::min(tOut, t);
    if (tIn >= tOut) return 0;
  }
  return (tOut - tIn) * glm::length(d);
}

float PointSegment(P2 p, P2 a, P2 b) {
  const P2 d = b - a;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + d * t));
}

bool SegmentsCross(P2 a, P2 b, P2 c, P2 d) {
  const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
  const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

float SegmentSegment(P2 a, P2 b, P2 c, P2 d) {
  if (SegmentsCross(a, b, c, d)) return 0;
  return std::min(std::min(PointSegment(a, c, d), PointSegment(b, c, d)),
                  std::min(PointSegment(c, a, b), PointSegment(d, a, b)));
}

bool Inside(P2 p, const Poly& poly) {
  bool sign = false, first = true;
  for (size_t i = 0; i < poly.v.size(); ++i) {
    const float c = Cross(poly.v[(i + 1) % poly.v.size()] - poly.v[i], p - poly.v[i]);
    if (first) sign = c > 0, first = false;
    else if ((c > 0) != sign) return false;
  }
  return true;
}

}  // namespace

// Each colour's line against the tiles the game built: walkable with room for an agent, crossing
// exactly the tiles the player sees it cross, and a boat that sails off the island.
void CheckGeometry(Game& g, LevelReport& r, const Add& add) {
  HexagonController& hc = *g.scene().hexagonController;
  const auto& tiles = hc.Hexagons;
  auto centre = [&](int i) { return XZ(tiles[static_cast<size_t>(i)]->placement().position()); };

  // Edges of the walkable union that face water.
  std::vector<P2> walkable;
  for (HexagonScript* h : tiles)
    if (h->navigationObstacle && !h->navigationObstacle->enabled()) walkable.push_back(XZ(h->placement().position()));
  std::vector<std::pair<P2, P2>> shore;
  for (P2 c : walkable) {
    const Poly hex = Hexagon(c);
    for (size_t k = 0; k < 6; ++k) {
      const P2 a = hex.v[k], b = hex.v[(k + 1) % 6];
      const P2 across = c + ((a + b) * 0.5f - c) * 2.0f;
      const bool inner = std::any_of(walkable.begin(), walkable.end(),
                                     [&](P2 o) { return glm::length(o - across) < 0.05f; });
      if (!inner) shore.emplace_back(a, b);
    }
  }
  auto nearestTile = [&](P2 p) {
    int best = 0;
    for (int i = 1; i < board::kTileCount; ++i)
      if (glm::length(centre(i) - p) < glm::length(centre(best) - p)) best = i;
    return best;
  };

  for (const ColourInfo& col : r.colours) {
    const std::string colour = ColourName(col.colour);
    const P2 a = centre(col.base), b = centre(col.boat);
    const std::string line = "the " + colour + " path from " + TileName(col.base) + " to " + TileName(col.boat);

    float clearance = 1e9f;
    P2 where = a;
    for (const auto& [e0, e1] : shore) {
      const float d = SegmentSegment(a, b, e0, e1);
      if (d < clearance) {
        clearance = d;
        where = (e0 + e1) * 0.5f;
      }
    }
    if (clearance <= 1e-4f)
      add("path", line + " crosses water near " + TileName(nearestTile(where), &r) +
                      ": the walkers cannot follow the line");
    else if (clearance < kCharacterAgentRadius)
      add("path", line + " passes " + Fixed(clearance) + " from the island's edge near " +
                      TileName(nearestTile(where), &r) + "; a walker needs " + Fixed(kCharacterAgentRadius));

    for (const TileInfo& t : r.tiles) {
      if (t.index == col.base || t.index == col.boat) continue;
      HexagonScript* h = tiles[static_cast<size_t>(t.index)];
      const P2 c = centre(t.index);
      // Clearly crossed: the line runs through the shape shrunk by the margin for a fair length.
      // Clearly missed: it misses the shape grown by the margin. Anything between is a graze.
      const bool visible = t.kind != HexagonTypeEnum::none;
      const float hexIn = Chord(a, b, Hexagon(c, 1.0f, -kMinMiss)), hexOut = Chord(a, b, Hexagon(c, 1.0f, kMinMiss));
      float boxIn = 0, boxOut = 0;
      if (h->HexagonCollider) {
        boxIn = Chord(a, b, BoxAt(*h->HexagonCollider, 0.4f, -kMinMiss));
        boxOut = Chord(a, b, BoxAt(*h->HexagonCollider, 0.4f, kMinMiss));
      }
      const bool seen = visible && hexIn >= kMinCrossing;
      const bool counted = std::count(col.path.begin(), col.path.end(), t.index) > 0;
      const std::string tile = TileName(t.index, &r);
      if ((seen || counted) && (IsBase(t.kind) || IsBoat(t.kind))) {
        add("path", line + " crosses " + tile + "; paths cross only ground and black tiles");
        continue;
      }
      const bool hexGrazed = visible && hexOut > 0 && hexIn < kMinCrossing;
      const bool boxGrazed = boxOut > 0 && boxIn < kMinCrossing;
      if (hexGrazed || boxGrazed) {
        add("path", line + " grazes " + tile + " along the edge of its " + (hexGrazed ? "hexagon" : "box") +
                        ": the eye cannot tell whether it counts; run the line along a row or a diagonal through "
                        "tile centres");
        continue;
      }
      if (seen && !counted)
        add("path", line + " is seen to cross " + tile + ", but the game's path analysis does not count it");
      else if (counted && !seen)
        add("path", "the game's path analysis counts " + tile + " on " + line + ", but the line is not seen to cross it");
    }

    // The boat sails to a fixed point 15 units out along its heading; it must not sail over the island.
    HexagonScript* boat = tiles[static_cast<size_t>(col.boat)];
    const Vec3 f = boat->placement().forward();
    P2 heading(f.x, f.z);
    if (glm::length(heading) > 1e-6f) heading = glm::normalize(heading);
    const P2 target = heading * 15.0f;
    for (int step = 1; step <= 200; ++step) {
      const P2 p = b + (target - b) * (static_cast<float>(step) / 200.0f);
      bool over = false;
      for (const TileInfo& t : r.tiles) {
        if (t.index == col.boat || t.kind == HexagonTypeEnum::none) continue;
        if (Inside(p, Hexagon(centre(t.index), 0.9f))) {
          add("boat", "the " + colour + " boat (" + TileName(col.boat) + ") sails away over " +
                          TileName(t.index, &r) + ": put the boat on the island's edge, beyond its base");
          over = true;
          break;
        }
      }
      if (over) break;
    }
  }
}

}  // namespace hh::levels
