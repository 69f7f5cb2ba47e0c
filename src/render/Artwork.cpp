/*
 * Paints the game's small pictures in code instead of loading them: icons, badges, arrows,
 * toggles, a tile outline and a soft shadow. Almost all of them are layers laid on a Canvas, back
 * to front: each layer pairs a signed distance function with a colour, and Finish turns the float
 * buffer into an 8-bit RGBA Image. PictureBook sits on top and names each picture by a text key
 * such as "badge:1", which Draw reads back into a kind and a number. Prepare hands the known keys
 * to background jobs, and Get and Take first bring in the batch that holds the wanted key, or draw
 * the picture on the spot if no batch has it.
 */
#include "render/Artwork.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include <glm/glm.hpp>

#include "render/Jobs.h"

namespace hh::render {

namespace {

using glm::vec2;
using glm::vec4;
// Angles throughout are in radians and run counter-clockwise from the right, since y points up.
constexpr float kPi = 3.14159265358979f;

// A picture under construction. Coordinates: origin at the centre, y up, and 1 unit = half the
// shorter side, so a square canvas spans [-1, 1] both ways.
class Canvas {
 public:
  // The buffer starts fully transparent and holds colour already multiplied by alpha until Finish.
  Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * static_cast<size_t>(h), vec4(0)) {
    unit_ = static_cast<float>(std::min(w, h)) * 0.5f;
  }
  // One pixel's side in canvas units, 1/80 = 0.0125 on a 160 by 160 canvas.
  float pixel() const { return 1.0f / unit_; }
  // Exceeds 1 only on a canvas wider than tall. An 89 by 129 canvas has a unit of 44.5 pixels, so
  // halfWidth is 1 and halfHeight about 1.45.
  float halfWidth() const { return static_cast<float>(w_) * 0.5f / unit_; }
  float halfHeight() const { return static_cast<float>(h_) * 0.5f / unit_; }

  // Lays a shape (negative distance inside) in a colour over what is there. The canvas is gone
  // through in square blocks, and a block whose centre lies far enough outside the shape is passed
  // over: a distance changes by at most as much as the point moves, so no pixel of it is covered
  // (kReach allows for the shapes whose distance is only near the true one, the ellipses').
  void Fill(const std::function<float(vec2)>& sdf, const std::function<vec4(vec2)>& colour) {
    // Blocks on the right and bottom edges may be smaller than this, which is why their centre and
    // diagonal are worked out from xEnd and yEnd.
    constexpr int kBlock = 8;
    constexpr float kReach = 2.0f;
    for (int by = 0; by < h_; by += kBlock) {
      const int yEnd = std::min(by + kBlock, h_);
      for (int bx = 0; bx < w_; bx += kBlock) {
        const int xEnd = std::min(bx + kBlock, w_);
        // Rows count downwards in the buffer while y points up, hence the swapped subtraction; row
        // 0 is the top of the picture.
        const vec2 centre((static_cast<float>(bx + xEnd) * 0.5f - static_cast<float>(w_) * 0.5f) / unit_,
                          (static_cast<float>(h_) * 0.5f - static_cast<float>(by + yEnd) * 0.5f) / unit_);
        const float halfDiagonal = glm::length(vec2(static_cast<float>(xEnd - bx), static_cast<float>(yEnd - by))) * 0.5f / unit_;
        // The extra pixel keeps the soft edge, which reaches half a pixel beyond the shape. A full
        // block's half diagonal is about 5.7 pixels, so it is passed over once its centre is more
        // than about 12.3 pixels outside. A distance function that reads much too large would lose
        // whole blocks here.
        if (sdf(centre) > kReach * halfDiagonal + 1.0f / unit_) continue;
        for (int y = by; y < yEnd; ++y) {
          for (int x = bx; x < xEnd; ++x) {
            // The 0.5 samples at the middle of the pixel, so a centred symmetric shape comes out
            // symmetric.
            const vec2 p((static_cast<float>(x) + 0.5f - static_cast<float>(w_) * 0.5f) / unit_,
                         (static_cast<float>(h_) * 0.5f - static_cast<float>(y) - 0.5f) / unit_);
            const float d = sdf(p);
            // Distance in pixels becomes edge softness: half a pixel inside gives 1, on the edge
            // 0.5, half a pixel outside 0. This holds only if the function returns distances in
            // canvas units, so shapes computed in a scaled space must scale the result back.
            const float coverage = std::clamp(0.5f - d * unit_, 0.0f, 1.0f);
            if (coverage <= 0) continue;
            vec4 c = colour(p);
            c.a *= coverage;
            vec4& dst = px_[static_cast<size_t>(y) * static_cast<size_t>(w_) + static_cast<size_t>(x)];
            // Premultiplied "over".
            const vec4 src(glm::vec3(c) * c.a, c.a);
            // Works on alpha as well as colour. A layer of alpha 0.75 over one of 0.95 leaves 0.75
            // + 0.95 * 0.25, about 0.99.
            dst = src + dst * (1.0f - c.a);
          }
        }
      }
    }
  }
  void Fill(const std::function<float(vec2)>& sdf, vec4 colour) {
    Fill(sdf, [colour](vec2) { return colour; });
  }

  // Divides the alpha back out, so the Image carries straight colour. Pixels nothing covered have
  // alpha 0 and become transparent black rather than a division by zero. Adding 0.5 before the
  // cast rounds to the nearest byte.
  Image Finish() const {
    Image img;
    img.width = w_;
    img.height = h_;
    img.channels = 4;
    img.pixels.resize(px_.size() * 4);
    for (size_t i = 0; i < px_.size(); ++i) {
      const vec4& p = px_[i];
      const glm::vec3 straight = p.a > 0 ? glm::vec3(p) / p.a : glm::vec3(0);
      img.pixels[i * 4 + 0] = static_cast<uint8_t>(std::clamp(straight.r, 0.0f, 1.0f) * 255.0f + 0.5f);
      img.pixels[i * 4 + 1] = static_cast<uint8_t>(std::clamp(straight.g, 0.0f, 1.0f) * 255.0f + 0.5f);
      img.pixels[i * 4 + 2] = static_cast<uint8_t>(std::clamp(straight.b, 0.0f, 1.0f) * 255.0f + 0.5f);
      img.pixels[i * 4 + 3] = static_cast<uint8_t>(std::clamp(p.a, 0.0f, 1.0f) * 255.0f + 0.5f);
    }
    return img;
  }

 private:
  int w_, h_;
  float unit_;
  std::vector<vec4> px_;
};

// ---- Distance functions --------------------------------------------------------------------------

float Circle(vec2 p, vec2 c, float r) { return glm::length(p - c) - r; }

// `half` is the full half size, rounding included: the box is shrunk by r and the distance grown
// by r again, so half 0.3 with r 0.1 still ends 0.3 from the centre. r should not exceed the
// smaller half side; when it equals it, the ends become half circles, as on the toggle's track.
float RoundBox(vec2 p, vec2 c, vec2 half, float r) {
  const vec2 q = glm::abs(p - c) - half + vec2(r);
  // The first term is the distance outside the shrunken box and is 0 inside it; the second is the
  // negative depth inside and is 0 outside.
  return glm::length(glm::max(q, vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - r;
}

// A line with round ends, r being half its thickness. a and b must differ, because their squared
// distance is the divisor.
float Segment(vec2 p, vec2 a, vec2 b, float r) {
  const vec2 pa = p - a, ba = b - a;
  // How far along the line the nearest point lies, 0 at a and 1 at b; the clamp is what makes the
  // ends round.
  const float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
  return glm::length(pa - ba * h) - r;
}

float Ellipse(vec2 p, vec2 c, vec2 radii, float angle) {
  // Good enough near the edge for anti-aliasing: scale to a circle and back.
  const float ca = std::cos(-angle), sa = std::sin(-angle);
  // The point is turned by -angle, which amounts to turning the ellipse counter-clockwise by
  // angle.
  vec2 q = p - c;
  q = vec2(ca * q.x - sa * q.y, sa * q.x + ca * q.y);
  // k is 1 on the edge whatever the direction, 0 at the centre and 2 at twice the size.
  const float k = glm::length(q / radii);
  // Exact along the shorter axis and short along the longer one. With radii 0.24 and 0.17, a point
  // 0.24 beyond the long end reads 0.17. Erring short outside is harmless to the block test in
  // Fill.
  return (k - 1.0f) * std::min(radii.x, radii.y);
}

// Any simple polygon.
float Polygon(vec2 p, const std::vector<vec2>& v) {
  // Keeps the smallest squared distance to an edge, so one square root at the end is enough. The
  // list must not be empty, and neighbouring corners must differ, since each edge's squared length
  // is a divisor. Either winding order works.
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    const vec2 e = v[j] - v[i];
    const vec2 w = p - v[i];
    const vec2 b = w - e * std::clamp(glm::dot(w, e) / glm::dot(e, e), 0.0f, 1.0f);
    d = std::min(d, glm::dot(b, b));
    // Flips the sign each time an edge crosses the horizontal ray from p, so an odd number of
    // crossings means inside. The >= on one end and < on the other count a corner shared by two
    // edges once.
    const bool c1 = p.y >= v[i].y, c2 = p.y < v[j].y, c3 = e.x * w.y > e.y * w.x;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

// Regular triangle pointing up, centred at c, circumradius r.
float Triangle(vec2 p, vec2 c, float r) {
  // The corners lie at 90, 210 and 330 degrees, and are built anew on each call.
  std::vector<vec2> v;
  for (int k = 0; k < 3; ++k) {
    const float a = kPi / 2 + static_cast<float>(k) * 2.0f * kPi / 3.0f;
    v.push_back(c + r * vec2(std::cos(a), std::sin(a)));
  }
  return Polygon(p, v);
}

// The corners of a five-pointed star pointing up, centred at c, for Polygon: worked out once for a
// picture, not again for each of its pixels.
std::vector<vec2> StarCorners(vec2 c, float outer, float inner) {
  std::vector<vec2> v;
  for (int k = 0; k < 10; ++k) {
    // Ten corners 36 degrees apart, even ones on the outer radius and odd ones on the inner,
    // starting with the tip at the top.
    const float a = kPi / 2 + static_cast<float>(k) * kPi / 5.0f;
    const float r = (k % 2 == 0) ? outer : inner;
    v.push_back(c + r * vec2(std::cos(a), std::sin(a)));
  }
  return v;
}

// Arc of a ring: centre c, radius r, thickness 2w, between angles a0 and a1 (radians, a0 < a1).
float Arc(vec2 p, vec2 c, float r, float w, float a0, float a1) {
  const vec2 q = p - c;
  float a = std::atan2(q.y, q.x);
  // Angles are compared with the middle of the arc, and the difference is wrapped into -pi to pi,
  // so an arc may cross the left-hand side where atan2 jumps. For an arc from -0.95 pi to 0.55 pi
  // the middle is -0.2 pi and the half width 0.75 pi; a point at angle pi gives 1.2 pi, wrapped to
  // -0.8 pi, and so lies in the gap.
  const float mid = (a0 + a1) * 0.5f, half = (a1 - a0) * 0.5f;
  float rel = a - mid;
  while (rel > kPi) rel -= 2 * kPi;
  while (rel < -kPi) rel += 2 * kPi;
  if (std::fabs(rel) <= half) return std::fabs(glm::length(q) - r) - w;
  // Beyond the ends: distance to the rounded end caps.
  const vec2 e0 = c + r * vec2(std::cos(a0), std::sin(a0));
  const vec2 e1 = c + r * vec2(std::cos(a1), std::sin(a1));
  return std::min(glm::length(p - e0), glm::length(p - e1)) - w;
}

// Negative means inside, so the smaller distance joins two shapes and the larger of a and the
// negated b cuts b out of a. Neither changes faster than the point moves if its inputs do not,
// which the block test in Fill relies on.
float Union(float a, float b) { return std::min(a, b); }
float Subtract(float a, float b) { return std::max(a, -b); }

// Counter-clockwise for a positive angle. Applied to the sample point of a distance function, it
// turns the drawn shape the other way.
vec2 Rotate(vec2 p, float angle) {
  const float c = std::cos(angle), s = std::sin(angle);
  return {c * p.x - s * p.y, s * p.x + c * p.y};
}

const vec4 kWhite(1, 1, 1, 1);

// r is a common nominal size, and each symbol takes its own share of it. The triangle is lowered
// by 0.12 r because its centre is nearer its base than its tip: it then spans from about -0.63 r
// to 0.90 r.
float SymbolShape(KeySymbol symbol, vec2 p, vec2 c, float r) {
  switch (symbol) {
    case KeySymbol::Circle:
      return Circle(p, c, r * 0.8f);
    case KeySymbol::Triangle:
      return Triangle(p, c - vec2(0, r * 0.12f), r * 1.02f);
    case KeySymbol::Square:
      return RoundBox(p, c, vec2(r * 0.72f), r * 0.08f);
    case KeySymbol::None:
      break;
  }
  // Far outside everywhere, so Fill passes over each block and nothing is drawn.
  return 1e9f;
}

vec4 KeyPaint(KeyColour colour) {
  switch (colour) {
    case KeyColour::Green:
      return {0.25f, 0.70f, 0.32f, 1};
    case KeyColour::Red:
      return {0.88f, 0.28f, 0.25f, 1};
    case KeyColour::Purple:
      return {0.60f, 0.36f, 0.86f, 1};
    case KeyColour::None:
      break;
  }
  // Without a key colour the paint is a dark blue that is slightly see-through; the key colours
  // are opaque.
  return {0.13f, 0.17f, 0.28f, 0.92f};
}

// The glove of the tutorial hand, pointing up with its index finger; `pressed` bends it a little.
void DrawHand(Canvas& cv, bool pressed) {
  const float s = pressed ? 0.92f : 1.0f;
  const vec2 o = pressed ? vec2(0.0f, -0.04f) : vec2(0.0f);
  // Maps the canvas point back into the unpressed, upright hand, where the parts below are
  // measured. Turning the point by -0.18 tilts the hand counter-clockwise.
  auto hand = [s, o](vec2 p) {
    p = (p - o) / s;
    p = Rotate(p, -0.18f);
    float d = RoundBox(p, {0.05f, -0.38f}, {0.34f, 0.3f}, 0.16f);                  // palm
    d = Union(d, Segment(p, {-0.11f, -0.2f}, {-0.11f, 0.62f}, 0.11f));             // index finger
    d = Union(d, Segment(p, {0.09f, -0.22f}, {0.1f, 0.12f}, 0.105f));              // middle (bent)
    d = Union(d, Segment(p, {0.27f, -0.26f}, {0.28f, 0.04f}, 0.1f));               // ring
    d = Union(d, Segment(p, {0.42f, -0.32f}, {0.43f, -0.06f}, 0.09f));             // little
    d = Union(d, Segment(p, {-0.3f, -0.42f}, {-0.5f, -0.12f}, 0.1f));              // thumb
    d = Union(d, RoundBox(p, {0.06f, -0.8f}, {0.3f, 0.12f}, 0.06f));               // cuff
    // The parts were measured in the space divided by s, so the distance is scaled back; otherwise
    // the outline and the soft edge would change width when pressed.
    return d * s;
  };
  const float outline = 0.06f;
  // Adding to the sample point moves the shape the opposite way, so the shadow falls to the left
  // and below.
  cv.Fill([&](vec2 p) { return hand(p + vec2(0.03f, 0.04f)) - outline; }, vec4(0, 0, 0, 0.28f));  // shadow
  // The same shape grown by the outline width; the glove painted next covers all but its border.
  cv.Fill([&](vec2 p) { return hand(p) - outline; }, vec4(0.16f, 0.18f, 0.24f, 1));
  cv.Fill(hand, [](vec2 p) {
    const float shade = 0.9f + 0.1f * std::clamp(p.y, -1.0f, 1.0f);
    return vec4(shade, shade, shade * 0.98f, 1);
  });
  // Knuckle creases.
  cv.Fill(
      [&](vec2 p) {
        // The same mapping as in `hand`, repeated because the creases are not part of that shape.
        // Both must change together or the creases slide off the glove.
        p = (p - o) / s;
        p = Rotate(p, -0.18f);
        float d = Segment(p, {0.03f, -0.14f}, {0.16f, -0.14f}, 0.012f);
        d = Union(d, Segment(p, {0.22f, -0.18f}, {0.34f, -0.18f}, 0.012f));
        d = Union(d, RoundBox(p, {0.06f, -0.8f}, {0.3f, 0.02f}, 0.01f));
        return d * s;
      },
      vec4(0.55f, 0.58f, 0.65f, 1));
  if (pressed) {
    // A tap ripple round the fingertip.
    const vec2 tip = o + Rotate(vec2(-0.11f, 0.62f), 0.18f) * s;
    // `tip` runs the hand's mapping backwards on the upper end of the index finger: turned by
    // +0.18, scaled by s, then shifted by o. The arcs cover most of the upper half circle round
    // it, the outer one fainter.
    cv.Fill([&](vec2 p) { return Arc(p, tip, 0.24f, 0.025f, 0.3f, 2.85f); }, vec4(1, 1, 1, 0.9f));
    cv.Fill([&](vec2 p) { return Arc(p, tip, 0.36f, 0.02f, 0.45f, 2.7f); }, vec4(1, 1, 1, 0.55f));
  }
}

// A gear of eight teeth round a hole.
void DrawGear(Canvas& cv) {
  auto gear = [](vec2 p) {
    // One tooth is enough: the plane is folded so that each 45 degree sector lands on the one
    // pointing right.
    const float sector = 2 * kPi / 8;
    float a = std::atan2(p.y, p.x);
    // fmod keeps the sign of its first argument, so 4 pi, a whole 16 sectors, makes it positive
    // without changing the result. Straight up, 90 degrees becomes 112.5 after the half sector is
    // added, 22.5 after the remainder and 0 after the half sector is taken off: the middle of a
    // tooth.
    a = std::fmod(a + sector * 0.5f + 4 * kPi, sector) - sector * 0.5f;
    const vec2 q = glm::length(p) * vec2(std::cos(a), std::sin(a));
    // The tooth starts at 0.54, inside the 0.6 disc, so no seam shows between them.
    float d = Union(Circle(p, {0, 0}, 0.6f), RoundBox(q, {0.74f, 0}, {0.2f, 0.15f}, 0.05f));
    // Cut out last, so the hole goes through everything and stays transparent.
    return Subtract(d, Circle(p, {0, 0}, 0.26f));
  };
  cv.Fill(gear, kWhite);
}

// Two quavers joined by a beam.
void DrawMusicNote(Canvas& cv) {
  auto note = [](vec2 p) {
    float d = Ellipse(p, {-0.42f, -0.5f}, {0.24f, 0.17f}, 0.4f);
    d = Union(d, Ellipse(p, {0.38f, -0.36f}, {0.24f, 0.17f}, 0.4f));
    d = Union(d, RoundBox(p, {-0.22f, 0.05f}, {0.055f, 0.55f}, 0.02f));
    d = Union(d, RoundBox(p, {0.58f, 0.19f}, {0.055f, 0.55f}, 0.02f));
    // The beam's corners follow the stems: its sides are their outer edges, -0.22 - 0.055 and 0.58
    // + 0.055, and its upper corners their tops at 0.60 and 0.74. Moving a stem means moving these
    // too.
    d = Union(d, Polygon(p, {{-0.275f, 0.6f}, {0.635f, 0.74f}, {0.635f, 0.5f}, {-0.275f, 0.36f}}));
    return d;
  };
  cv.Fill(note, kWhite);
}

// A phone between zigzags on either side.
void DrawVibration(Canvas& cv) {
  auto phone = [](vec2 p) {
    // Taking the absolute distance turns the filled box into a frame, 0.06 to each side of its
    // edge.
    float d = std::fabs(RoundBox(p, {0, 0}, {0.3f, 0.58f}, 0.1f)) - 0.06f;
    d = Union(d, RoundBox(p, {0, -0.44f}, {0.08f, 0.025f}, 0.02f));
    // The zigzags are written once for the right and mirrored through the sign of x.
    for (float side : {-1.0f, 1.0f}) {
      const float x0 = side * 0.5f, x1 = side * 0.62f;
      d = Union(d, Segment(p, {x0, 0.3f}, {x1, 0.15f}, 0.04f));
      d = Union(d, Segment(p, {x1, 0.15f}, {x0, 0.0f}, 0.04f));
      d = Union(d, Segment(p, {x0, 0.0f}, {x1, -0.15f}, 0.04f));
      d = Union(d, Segment(p, {x1, -0.15f}, {x0, -0.3f}, 0.04f));
      const float x2 = side * 0.78f, x3 = side * 0.9f;
      d = Union(d, Segment(p, {x2, 0.18f}, {x3, 0.05f}, 0.035f));
      d = Union(d, Segment(p, {x3, 0.05f}, {x2, -0.08f}, 0.035f));
    }
    return d;
  };
  cv.Fill(phone, kWhite);
}

// A speaker with two sound waves.
void DrawSpeaker(Canvas& cv) {
  auto speaker = [](vec2 p) {
    float d = RoundBox(p, {-0.55f, 0}, {0.16f, 0.2f}, 0.04f);
    d = Union(d, Polygon(p, {{-0.45f, 0.2f}, {-0.05f, 0.55f}, {-0.05f, -0.55f}, {-0.45f, -0.2f}}));
    // Both waves share one centre and open to the right, since their angles are symmetric about 0.
    d = Union(d, Arc(p, {-0.1f, 0}, 0.36f, 0.055f, -0.8f, 0.8f));
    d = Union(d, Arc(p, {-0.1f, 0}, 0.64f, 0.055f, -0.85f, 0.85f));
    return d;
  };
  cv.Fill(speaker, kWhite);
}

// A gold coin with a star, its rim and a glint.
void DrawCoin(Canvas& cv) {
  // The dark disc reaches down to -0.97 and the gold one only to -0.88, so the dark shows as a
  // crescent at the foot and gives the coin its thickness.
  cv.Fill([](vec2 p) { return Circle(p, {0.0f, -0.05f}, 0.92f); }, vec4(0.62f, 0.38f, 0.05f, 1));
  cv.Fill([](vec2 p) { return Circle(p, {0, 0.02f}, 0.9f); },
          [](vec2 p) {
            const float t = std::clamp(0.5f + 0.5f * p.y, 0.0f, 1.0f);
            return glm::mix(vec4(0.93f, 0.62f, 0.1f, 1), vec4(1.0f, 0.86f, 0.3f, 1), t);
          });
  cv.Fill([](vec2 p) { return std::fabs(Circle(p, {0, 0.02f}, 0.68f)) - 0.045f; }, vec4(0.85f, 0.55f, 0.08f, 1));
  // The corners are computed once, when the lambda is made. This darker star sits lower than the
  // bright one painted next and shows as its shaded edge.
  cv.Fill([star = StarCorners({0, 0.0f}, 0.44f, 0.19f)](vec2 p) { return Polygon(p, star); }, vec4(0.86f, 0.56f, 0.08f, 1));
  cv.Fill([star = StarCorners({0, 0.04f}, 0.42f, 0.18f)](vec2 p) { return Polygon(p, star); }, vec4(1.0f, 0.93f, 0.55f, 1));
  // A glint.
  cv.Fill([](vec2 p) { return Arc(p, {0, 0.02f}, 0.8f, 0.045f, 1.9f, 2.7f); }, vec4(1, 1, 1, 0.75f));
}

// A circular arrow.
void DrawRestart(Canvas& cv) {
  cv.Fill(
      [](vec2 p) {
        // Leaves a quarter turn open at the upper left, from 99 to 189 degrees.
        float d = Arc(p, {0, 0}, 0.52f, 0.12f, -kPi * 0.95f, kPi * 0.55f);
        const vec2 end = 0.52f * vec2(std::cos(kPi * 0.55f), std::sin(kPi * 0.55f));
        // The head is placed relative to the arc's end, so `end` must use the same radius and
        // angle as the Arc above. Subtracting 0.03 grows the triangle and rounds its corners.
        d = Union(d, Polygon(p, {end + vec2(-0.02f, 0.3f), end + vec2(-0.36f, -0.05f), end + vec2(0.1f, -0.22f)}) - 0.03f);
        return d;
      },
      kWhite);
}

// An arrow pointing right.
void DrawNext(Canvas& cv) {
  cv.Fill(
      [](vec2 p) {
        float d = RoundBox(p, {-0.18f, 0}, {0.42f, 0.14f}, 0.1f);
        // The head begins at 0.05, left of the shaft's end at 0.24, so the two overlap.
        d = Union(d, Polygon(p, {{0.05f, 0.55f}, {0.7f, 0.0f}, {0.05f, -0.55f}}) - 0.06f);
        return d;
      },
      kWhite);
}

// A drop of water.
void DrawDrop(Canvas& cv) {
  cv.Fill(
      [](vec2 p) {
        const float d = Circle(p, {0, -0.22f}, 0.5f);
        // At height 0 the circle is about 0.449 wide to each side and the triangle 0.44, so the
        // triangle's lower corners hide just inside the circle.
        const float t = Polygon(p, {{0.0f, 0.85f}, {0.44f, -0.0f}, {-0.44f, -0.0f}});
        return Union(d, t);
      },
      kWhite);
}

// A gold star, shaded from its foot to its top.
void DrawStar(Canvas& cv) {
  // A larger, darker star set a little lower, left visible as a rim by the one painted over it.
  cv.Fill([star = StarCorners({0, -0.06f}, 0.98f, 0.42f)](vec2 p) { return Polygon(p, star) - 0.02f; },
          vec4(0.72f, 0.45f, 0.02f, 1));
  cv.Fill([star = StarCorners({0, -0.02f}, 0.9f, 0.39f)](vec2 p) { return Polygon(p, star); },
          [](vec2 p) {
            const float t = std::clamp(0.5f + 0.5f * p.y, 0.0f, 1.0f);
            return glm::mix(vec4(1.0f, 0.7f, 0.1f, 1), vec4(1.0f, 0.92f, 0.4f, 1), t);
          });
}

// A life ring in red and white quarters, outlined, with its shadow.
void DrawLifeRing(Canvas& cv) {
  // A band 0.3 to each side of radius 0.66, so the ring runs from 0.36 to 0.96.
  auto ring = [](vec2 p) { return std::fabs(Circle(p, {0, 0}, 0.66f)) - 0.3f; };
  cv.Fill([&](vec2 p) { return ring(p + vec2(0.0f, 0.05f)) - 0.02f; }, vec4(0, 0, 0, 0.3f));
  cv.Fill([&](vec2 p) { return ring(p) - 0.05f; }, vec4(0.1f, 0.22f, 0.4f, 1));
  cv.Fill(ring, [](vec2 p) {
    const float a = std::atan2(p.y, p.x) + kPi / 4;
    // Numbers the quarters after an eighth turn, so they centre on right, up, left and down.
    // Adding 4 keeps the number positive for the remainder and, being even, leaves red and white
    // in place. Right gives 4, red; up gives 5, white; left gives 6 or 2 depending on the sign
    // atan2 returns, red both ways.
    const bool red = static_cast<int>(std::floor(a / (kPi / 2) + 4.0f)) % 2 == 0;
    const float shade = 0.88f + 0.12f * std::clamp(p.y, -1.0f, 1.0f);
    return red ? vec4(0.9f * shade, 0.18f * shade, 0.16f * shade, 1) : vec4(shade, shade, shade, 1);
  });
}

}  // namespace

// The result is square with the given side. Icon::None leaves the canvas untouched and gives a
// transparent picture of that size, not an empty Image.
Image DrawIcon(Icon icon, int size) {
  Canvas cv(size, size);
  switch (icon) {
    case Icon::Gear:
      DrawGear(cv);
      break;
    case Icon::MusicNote:
      DrawMusicNote(cv);
      break;
    case Icon::Vibration:
      DrawVibration(cv);
      break;
    case Icon::Speaker:
      DrawSpeaker(cv);
      break;
    case Icon::Coin:
      DrawCoin(cv);
      break;
    case Icon::HandPointing:
      DrawHand(cv, false);
      break;
    case Icon::HandPressed:
      DrawHand(cv, true);
      break;
    case Icon::Check:
      cv.Fill([](vec2 p) { return Union(Segment(p, {-0.55f, 0.02f}, {-0.16f, -0.4f}, 0.13f),
                                        Segment(p, {-0.16f, -0.4f}, {0.6f, 0.48f}, 0.13f)); },
              kWhite);
      break;
    case Icon::Cross:
      cv.Fill([](vec2 p) { return Union(Segment(p, {-0.48f, -0.48f}, {0.48f, 0.48f}, 0.13f),
                                        Segment(p, {-0.48f, 0.48f}, {0.48f, -0.48f}, 0.13f)); },
              kWhite);
      break;
    case Icon::Play:
    case Icon::Resume:
      cv.Fill([](vec2 p) { return Polygon(p, {{-0.38f, 0.58f}, {0.62f, 0.0f}, {-0.38f, -0.58f}}) - 0.08f; }, kWhite);
      break;
    case Icon::Restart:
      DrawRestart(cv);
      break;
    case Icon::Next:
      DrawNext(cv);
      break;
    case Icon::Drop:
      DrawDrop(cv);
      break;
    case Icon::Star:
      DrawStar(cv);
      break;
    case Icon::LifeRing:
      DrawLifeRing(cv);
      break;
    case Icon::Ad:
      cv.Fill([](vec2 p) { return std::fabs(RoundBox(p, {0, 0}, {0.85f, 0.55f}, 0.15f)) - 0.07f; }, kWhite);
      break;
    case Icon::None:
      break;
  }
  return cv.Finish();
}

Image DrawBadge(KeyColour colour, int size) {
  Canvas cv(size, size);
  const vec4 paint = KeyPaint(colour);
  const bool keyed = colour != KeyColour::None;
  const vec2 centre(0.0f);
  // A badge with a key colour is drawn smaller than one without.
  const float r = keyed ? 0.72f : 0.86f;
  cv.Fill([&](vec2 p) { return Circle(p, centre + vec2(0, -0.05f), r + 0.04f); }, vec4(0, 0, 0, 0.3f));
  cv.Fill([&](vec2 p) { return Circle(p, centre, r + 0.01f); }, vec4(1, 1, 1, 1));
  // Leaves a white ring 0.11 wide round the paint. The white disc also lies beneath the paint, so
  // the see-through paint of KeyColour::None comes out opaque and a little lighter.
  cv.Fill([&](vec2 p) { return Circle(p, centre, r - 0.1f); },
          [&](vec2 p) {
            const float t = std::clamp(0.5f + 0.6f * (p.y - centre.y), 0.0f, 1.0f);
            return glm::mix(vec4(glm::vec3(paint) * 0.82f, paint.a), vec4(glm::min(glm::vec3(paint) * 1.12f, glm::vec3(1)), paint.a), t);
          });
  return cv.Finish();
}

Image DrawSymbolTab(KeyColour colour, int size) {
  Canvas cv(size, size);
  const vec4 paint = KeyPaint(colour);
  const vec2 centre(0.0f);
  cv.Fill([&](vec2 p) { return Circle(p, centre + vec2(0, -0.08f), 0.9f); }, vec4(0, 0, 0, 0.3f));
  cv.Fill([&](vec2 p) { return Circle(p, centre, 0.86f); }, vec4(glm::vec3(paint) * 0.8f, 1));
  cv.Fill([&](vec2 p) { return Circle(p, centre, 0.74f); }, vec4(1, 1, 1, 1));
  // The symbol takes the same darkened paint as the outer ring; a colour whose symbol is None
  // leaves the white disc bare.
  cv.Fill([&](vec2 p) { return SymbolShape(SymbolOf(colour), p, centre, 0.5f); }, vec4(glm::vec3(paint) * 0.8f, 1));
  return cv.Finish();
}

Image DrawPathArrow(KeySymbol symbol, int width, int height) {
  Canvas cv(width, height);
  // Sizes below are shares of the half sides, so the arrow follows the canvas's proportions. At 89
  // by 129, hw is 1 and hh about 1.45.
  const float hw = cv.halfWidth(), hh = cv.halfHeight();
  auto arrow = [hw, hh](vec2 p) {
    // The shaft's top is at -0.35 + 0.55 = 0.20 of hh, just above the head's base at 0.18, so the
    // two overlap whatever the proportions.
    const float headBase = hh * 0.18f;
    const float shaft = RoundBox(p, {0, -hh * 0.35f}, {hw * 0.42f, hh * 0.55f}, hw * 0.2f);
    const float head = Polygon(p, {{0, hh * 0.9f}, {hw * 0.9f, headBase}, {-hw * 0.9f, headBase}}) - hw * 0.06f;
    return Union(shaft, head);
  };
  cv.Fill([&](vec2 p) { return arrow(p) - hw * 0.02f; }, vec4(1, 1, 1, 0.95f));
  // Adding to the distance shrinks the shape. Both layers are white, so only the opacity differs:
  // 0.95 at the rim and about 0.99 within.
  cv.Fill([&](vec2 p) { return arrow(p) + hw * 0.1f; }, vec4(1, 1, 1, 0.75f));
  if (symbol != KeySymbol::None)
    cv.Fill([&](vec2 p) { return SymbolShape(symbol, p, {0, -hh * 0.25f}, hw * 0.36f); }, vec4(0.2f, 0.2f, 0.22f, 1));
  return cv.Finish();
}

Image DrawSymbol(KeySymbol symbol, int size) {
  Canvas cv(size, size);
  cv.Fill([&](vec2 p) { return SymbolShape(symbol, p, {0, 0}, 0.85f); }, kWhite);
  return cv.Finish();
}

// Written straight to pixels because it has no edge to smooth: black throughout, with only the
// alpha varying.
Image DrawBlobShadow(int size) {
  Image img;
  img.width = img.height = size;
  img.channels = 4;
  img.pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float fx = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2 - 1;
      const float fy = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2 - 1;
      const float r2 = fx * fx + fy * fy;
      // Fades to 0 at the inscribed circle and flattens out there, so no rim shows. At half the
      // radius r2 is 0.25 and the alpha 0.75 * 0.75 = 0.5625, stored as 143. The corners, beyond
      // the circle, are fully transparent.
      const float a = r2 >= 1 ? 0.0f : (1 - r2) * (1 - r2);
      uint8_t* px = &img.pixels[(static_cast<size_t>(y) * static_cast<size_t>(size) + static_cast<size_t>(x)) * 4];
      px[0] = px[1] = px[2] = 0;
      px[3] = static_cast<uint8_t>(a * 255.0f);
    }
  }
  return img;
}

Image DrawTileOutline(int width, int height) {
  Canvas cv(width, height);
  const float hw = cv.halfWidth(), hh = cv.halfHeight();
  // A hexagon standing on a corner and touching all four sides of the canvas; its shape follows
  // the canvas's proportions.
  const std::vector<vec2> hex = {{0, hh}, {hw, hh * 0.5f}, {hw, -hh * 0.5f}, {0, -hh}, {-hw, -hh * 0.5f}, {-hw, hh * 0.5f}};
  // A band just inside the rim, so two outlined neighbours keep a gap between their bands.
  const float inset = hw * 0.13f, band = hw * 0.06f;
  // Adding `inset` moves the outline inwards and the absolute value makes a band of it, from 0.07
  // to 0.19 of hw inside the rim.
  cv.Fill([&](vec2 p) { return std::fabs(Polygon(p, hex) + inset) - band; }, vec4(1, 1, 1, 1));
  return cv.Finish();
}

Image DrawToggle(bool on, int width, int height) {
  Canvas cv(width, height);
  const float hw = cv.halfWidth(), hh = cv.halfHeight();
  const vec4 track = on ? vec4(0.3f, 0.78f, 0.38f, 1) : vec4(0.62f, 0.64f, 0.7f, 1);
  // Corner radius equal to the half height makes the track a capsule; this copy, slightly lower,
  // is its shadow.
  cv.Fill([&](vec2 p) { return RoundBox(p, {0, -0.04f}, {hw * 0.96f, hh * 0.9f}, hh * 0.9f); }, vec4(0, 0, 0, 0.25f));
  cv.Fill([&](vec2 p) { return RoundBox(p, {0, 0}, {hw * 0.96f, hh * 0.9f}, hh * 0.9f); },
          [&](vec2 p) {
            const float t = std::clamp(0.5f + 0.5f * p.y / hh, 0.0f, 1.0f);
            return glm::mix(vec4(glm::vec3(track) * 0.85f, 1), track, t);
          });
  // The centre of the track's round end, right for on and left for off. At 192 by 104, hw is about
  // 1.846 and hh is 1, so x is 1.772 - 0.9 = 0.872 to either side.
  const vec2 knob(on ? hw * 0.96f - hh * 0.9f : -hw * 0.96f + hh * 0.9f, 0);
  const float kr = hh * 0.72f;
  cv.Fill([&](vec2 p) { return Circle(p, knob + vec2(0, -0.05f), kr); }, vec4(0, 0, 0, 0.25f));
  cv.Fill([&](vec2 p) { return Circle(p, knob, kr); }, vec4(1, 1, 1, 1));
  if (on) {
    cv.Fill([&](vec2 p) {
      // The mark is laid out in units of the knob's radius, and its distance is multiplied by kr
      // again for the soft edge. A tick or a cross in the track's colour shows the state by shape
      // as well.
      const vec2 q = (p - knob) / kr;
      return Union(Segment(q, {-0.45f, 0.0f}, {-0.12f, -0.33f}, 0.12f), Segment(q, {-0.12f, -0.33f}, {0.45f, 0.35f}, 0.12f)) * kr;
    }, track);
  } else {
    cv.Fill([&](vec2 p) {
      const vec2 q = (p - knob) / kr;
      return Union(Segment(q, {-0.35f, -0.35f}, {0.35f, 0.35f}, 0.11f), Segment(q, {-0.35f, 0.35f}, {0.35f, -0.35f}, 0.11f)) * kr;
    }, track);
  }
  return cv.Finish();
}

// Picks an icon by the words inside a name, ignoring case; the first match wins, so the order of
// the tests matters. "restart" contains "star" and must be tested before it. A name with none of
// the words gives Icon::None.
Icon IconForName(const std::string& name) {
  std::string n(name);
  // The unsigned char parameter matters: tolower is undefined for negative values, which a plain
  // char may hold.
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  auto has = [&n](const char* w) { return n.find(w) != std::string::npos; };
  // "notclicked" contains "clicked", so it has to be ruled out: "TutorialHandNotClicked" gives the
  // pointing hand and "TutorialHandClicked" the pressed one.
  if (has("hand")) return (has("clicked") && !has("notclicked") && !has("not_clicked")) ? Icon::HandPressed : Icon::HandPointing;
  if (has("setting") || has("gear")) return Icon::Gear;
  if (has("music")) return Icon::MusicNote;
  if (has("haptic") || has("vibrat")) return Icon::Vibration;
  if (has("sound") || has("sfx")) return Icon::Speaker;
  if (has("coin")) return Icon::Coin;
  if (has("check") || has("tick") || has("assist")) return Icon::Check;
  if (has("close") || has("cross")) return Icon::Cross;
  if (has("restart") || has("retry")) return Icon::Restart;
  if (has("next")) return Icon::Next;
  if (has("resume")) return Icon::Resume;
  if (has("play")) return Icon::Play;
  if (has("drop") || has("water") || has("time")) return Icon::Drop;
  if (has("star")) return Icon::Star;
  return Icon::None;
}

// ---- The picture book ----------------------------------------------------------------------------

std::string PictureBook::IconKey(Icon icon) { return "icon:" + std::to_string(static_cast<int>(icon)); }
// The number after the colon is the enum's value, which Draw casts back. The word before it must
// match a kind tested there.
std::string PictureBook::BadgeKey(KeyColour c) { return "badge:" + std::to_string(static_cast<int>(c)); }
std::string PictureBook::ArrowKey(KeySymbol s) { return "arrow:" + std::to_string(static_cast<int>(s)); }
std::string PictureBook::SymbolKey(KeySymbol s) { return "symbol:" + std::to_string(static_cast<int>(s)); }
std::string PictureBook::ToggleKey(bool on) { return on ? "toggle:1" : "toggle:0"; }
std::string PictureBook::ShadowKey() { return "shadow"; }
std::string PictureBook::OutlineKey() { return "outline"; }
std::string PictureBook::TabKey(KeyColour c) { return "tab:" + std::to_string(static_cast<int>(c)); }

// Depends on the key alone and touches no member, which lets the jobs of Prepare run it beside the
// main code. An unknown kind gives an empty Image.
Image PictureBook::Draw(const std::string& key) {
  const size_t colon = key.find(':');
  const std::string kind = key.substr(0, colon);
  // A key without a colon, such as "shadow", is all kind: substr takes the whole text and the
  // value is 0.
  const int value = colon == std::string::npos ? 0 : std::atoi(key.c_str() + colon + 1);
  // No side a power of two: a software renderer compiles a shader again for each kind of texture
  // it samples, and a power-of-two side makes another kind.
  if (kind == "icon") return DrawIcon(static_cast<Icon>(value), 160);
  if (kind == "badge") return DrawBadge(static_cast<KeyColour>(value), 130);
  if (kind == "arrow") return DrawPathArrow(static_cast<KeySymbol>(value), 89, 129);
  if (kind == "symbol") return DrawSymbol(static_cast<KeySymbol>(value), 96);
  if (kind == "toggle") return DrawToggle(value != 0, 192, 104);
  if (kind == "shadow") return DrawBlobShadow(66);
  if (kind == "outline") return DrawTileOutline(113, 129);
  if (kind == "tab") return DrawSymbolTab(static_cast<KeyColour>(value), 96);
  return {};
}

void PictureBook::Prepare() {
  std::vector<std::string> keys;
  // Relies on Gear and LifeRing bounding the icons in the enum. One outside that range is not
  // prepared and is drawn when first asked for.
  for (int i = static_cast<int>(Icon::Gear); i <= static_cast<int>(Icon::LifeRing); ++i)
    keys.push_back(IconKey(static_cast<Icon>(i)));
  for (KeyColour c : {KeyColour::None, KeyColour::Green, KeyColour::Red, KeyColour::Purple}) keys.push_back(BadgeKey(c));
  for (KeyColour c : {KeyColour::Green, KeyColour::Red, KeyColour::Purple}) keys.push_back(TabKey(c));
  for (KeySymbol s : {KeySymbol::None, KeySymbol::Circle, KeySymbol::Triangle, KeySymbol::Square}) {
    keys.push_back(ArrowKey(s));
    keys.push_back(SymbolKey(s));
  }
  keys.push_back(ToggleKey(true));
  keys.push_back(ToggleKey(false));
  keys.push_back(ShadowKey());
  keys.push_back(OutlineKey());
  // A few workers share the list; each picture is drawn once.
  const size_t workers = JobShares(6, keys.size());
  std::vector<std::vector<std::string>> shares(workers);
  // Deals the keys out in turn, so neighbouring ones go to different jobs: with three workers,
  // keys 0, 3 and 6 share one. `workers` must be at least 1, being the divisor.
  for (size_t i = 0; i < keys.size(); ++i) shares[i % workers].push_back(keys[i]);
  for (auto& share : shares) {
    // The size before the push is the index this batch is about to take, so the keys must be noted
    // first.
    for (const std::string& k : share) pending_[k] = batches_.size();
    // The job holds its own copy of the share, because `shares` is gone once Prepare returns. It
    // fills a map of its own, so jobs have no picture storage in common.
    batches_.push_back(StartJob([share] {
                         std::map<std::string, Image> out;
                         for (const std::string& k : share) out[k] = Draw(k);
                         return out;
                       }));
  }
}

// Moves the batch holding this key from the jobs into ready_; a key that is not pending changes
// nothing. The key must not refer to an entry of pending_, since the loop erases those while Get
// and Take still need the key afterwards.
void PictureBook::Collect(const std::string& key) {
  auto p = pending_.find(key);
  if (p == pending_.end()) return;
  // The whole batch moves over, so no picture is held both in a batch and here.
  std::map<std::string, Image> batch = batches_[p->second].get();
  for (auto& [k, image] : batch) {
    // Every key of the batch leaves pending_, so its result is not fetched a second time.
    pending_.erase(k);
    ready_.emplace(k, std::move(image));
  }
}

// One call brings in a whole batch, not a single picture. Called repeatedly, it returns false once
// nothing is pending.
bool PictureBook::DrawOneAhead() {
  if (pending_.empty()) return false;
  const std::string key = pending_.begin()->first;  // a copy: Get lets go of the pending entry
  Get(key);
  return true;
}

// Keeps the picture, so asking again returns the same one without drawing. The reference must not
// be used after Take removes that key.
const Image& PictureBook::Get(const std::string& key) {
  Collect(key);
  auto r = ready_.find(key);
  if (r != ready_.end()) return r->second;
  // Reached when the key was not prepared or its picture has been taken; the drawing then happens
  // within this call.
  return ready_.emplace(key, Draw(key)).first->second;
}

// Gives the picture away instead of keeping it, for callers that need it once. A picture drawn
// here is not stored either, so a later Get or Take of the same key draws it again.
Image PictureBook::Take(const std::string& key) {
  Collect(key);
  auto r = ready_.find(key);
  if (r == ready_.end()) return Draw(key);
  Image image = std::move(r->second);
  ready_.erase(r);
  return image;
}

}  // namespace hh::render
