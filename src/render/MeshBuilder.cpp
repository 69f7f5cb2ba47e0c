/*
 * Builds triangle meshes from simple formulas and joins them into whole models. Surface samples a
 * curved shape on a grid whose cells share vertices, while Fan, Triangle and Quad make flat faces
 * with vertices of their own, so their edges stay sharp. The shape functions return new meshes,
 * which BuildModelMeshes combines through Append. Winding is settled by comparing triangles with
 * an outward direction, so corners may run either way round; WaterGrid alone writes its order by
 * hand. Part numbers go in last, on copies, when the figure is assembled.
 */
#include "render/MeshBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include <glm/gtc/matrix_transform.hpp>

namespace hh::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Part 0 marks a vertex that belongs to no moving part; SetPart changes it later for the figure's
// pieces.
MeshVertex V(glm::vec3 p, glm::vec3 n, glm::vec4 c) { return {p, n, c, 0.0f}; }

using SurfaceFn = std::function<glm::vec3(float, float)>;
using OutwardFn = std::function<glm::vec3(glm::vec3)>;

// A surface given by a function of (u, v) in [0,1]^2, with smooth normals from its derivatives,
// turned to agree with `outward` (a direction pointing out of the solid at a surface point).
void Surface(MeshData& m, int nu, int nv, const SurfaceFn& f, glm::vec4 colour, const OutwardFn& outward) {
  // Indices count from here, so a surface can be added to a mesh that already holds vertices.
  const auto base = static_cast<uint32_t>(m.vertices.size());
  // Half the span of the difference that stands for a derivative. At the borders the clamps make
  // it one-sided: at u = 0 it runs from 0 to 0.001. The spans are not divided out, as only the
  // direction of the cross product is kept.
  constexpr float h = 1e-3f;
  // Both ends are included, giving (nu + 1) * (nv + 1) vertices. A surface that closes on itself
  // therefore has two rows of vertices in the same place at its seam, u = 0 and u = 1.
  for (int i = 0; i <= nu; ++i) {
    for (int j = 0; j <= nv; ++j) {
      const float u = static_cast<float>(i) / static_cast<float>(nu);
      const float v = static_cast<float>(j) / static_cast<float>(nv);
      const glm::vec3 p = f(u, v);
      const float u0 = std::max(0.0f, u - h), u1 = std::min(1.0f, u + h);
      const float v0 = std::max(0.0f, v - h), v1 = std::min(1.0f, v + h);
      glm::vec3 du = f(u1, v) - f(u0, v);
      glm::vec3 dv = f(u, v1) - f(u, v0);
      glm::vec3 n = glm::cross(du, dv);
      if (glm::dot(n, n) < 1e-14f) {
        // Degenerate point (a pole or a pointed bow): borrow the normal from a little inside.
        const float ui = std::clamp(u, 0.02f, 0.98f), vi = std::clamp(v, 0.02f, 0.98f);
        du = f(std::min(1.0f, ui + h), vi) - f(std::max(0.0f, ui - h), vi);
        dv = f(ui, std::min(1.0f, vi + h)) - f(ui, std::max(0.0f, vi - h));
        n = glm::cross(du, dv);
      }
      // If the cross product is still this short, straight up stands in, so that normalize is not
      // given a zero vector.
      n = glm::dot(n, n) > 1e-14f ? glm::normalize(n) : glm::vec3(0, 1, 0);
      // Only the sign counts, so `outward` need be neither unit length nor the exact normal; it
      // must just lie on the outer side of the surface.
      if (glm::dot(n, outward(p)) < 0) n = -n;
      m.vertices.push_back(V(p, n, colour));
    }
  }
  const auto stride = static_cast<uint32_t>(nv + 1);
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      // Vertices lie in rows of nv + 1, so b is one step on in u and d one step on in v. With nv =
      // 4, cell (2, 1) has a = base + 11, b = base + 16, c = base + 17 and d = base + 12.
      const uint32_t a = base + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
      const uint32_t b = a + stride, c = b + 1, d = a + 1;
      for (const auto& tri : {std::array<uint32_t, 3>{a, b, c}, std::array<uint32_t, 3>{a, c, d}}) {
        // These references stay valid because this loop adds indices only; adding a vertex here
        // could move the array under them.
        const glm::vec3 &pa = m.vertices[tri[0]].position, &pb = m.vertices[tri[1]].position,
                        &pc = m.vertices[tri[2]].position;
        const glm::vec3 geometric = glm::cross(pb - pa, pc - pa);
        if (glm::dot(geometric, geometric) < 1e-16f) continue;  // collapsed at a pole
        // The vertex normals were already turned outwards above, so their sum decides the winding
        // whichever way f runs through u and v. This lets the hull use one formula for both of its
        // mirrored sides.
        const glm::vec3 n = m.vertices[tri[0]].normal + m.vertices[tri[1]].normal + m.vertices[tri[2]].normal;
        if (glm::dot(geometric, n) >= 0) {
          m.indices.insert(m.indices.end(), {tri[0], tri[1], tri[2]});
        } else {
          m.indices.insert(m.indices.end(), {tri[0], tri[2], tri[1]});
        }
      }
    }
  }
}

// A flat fan around `centre` through `ring` (closed), facing `normal`.
void Fan(MeshData& m, glm::vec3 centre, const std::vector<glm::vec3>& ring, glm::vec3 normal, glm::vec4 colour) {
  // The modulo joins the last point back to the first, so the ring must not repeat its first point
  // to close. An empty ring adds nothing. Every point of the outline should be in straight view of
  // the centre, or the triangles would overlap.
  for (size_t k = 0; k < ring.size(); ++k) {
    const glm::vec3& a = ring[k];
    const glm::vec3& b = ring[(k + 1) % ring.size()];
    m.Triangle(V(centre, normal, colour), V(a, normal, colour), V(b, normal, colour), normal);
  }
}

}  // namespace

// Stores three new vertices even where a corner coincides with an earlier one. Corner a stays
// first, and b and c swap places if the face would otherwise point away from `outward`. That
// direction affects the winding only: the corners keep the normals they came with.
void MeshData::Triangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, glm::vec3 outward) {
  const auto base = static_cast<uint32_t>(vertices.size());
  vertices.push_back(a);
  const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
  if (glm::dot(n, outward) >= 0) {
    vertices.push_back(b);
    vertices.push_back(c);
  } else {
    vertices.push_back(c);
    vertices.push_back(b);
  }
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

// Splits along the diagonal a-c and lets each half orient itself. Six vertices are stored, a and c
// twice.
void MeshData::Quad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d,
                    glm::vec3 outward) {
  Triangle(a, b, c, outward);
  Triangle(a, c, d, outward);
}

// Colours and part numbers are copied unchanged, so a mesh should be marked with SetPart before it
// is appended. `other` must not be this same mesh, since its vertices are read while this one's
// array grows.
void MeshData::Append(const MeshData& other, const glm::mat4& placement) {
  const auto base = static_cast<uint32_t>(vertices.size());
  // The inverse transpose keeps normals perpendicular under uneven scaling: with x stretched by 2,
  // a normal along (1, 1, 0) turns to (0.5, 1, 0) before it is normalised. The placement must be
  // invertible, so no axis may be scaled to zero.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(placement)));
  // A negative determinant means a reflection, which would turn the triangles inside out; swapping
  // the last two indices of each one below undoes that.
  const bool mirrored = glm::determinant(glm::mat3(placement)) < 0;
  for (MeshVertex v : other.vertices) {
    v.position = glm::vec3(placement * glm::vec4(v.position, 1.0f));
    v.normal = glm::normalize(normalMatrix * v.normal);
    vertices.push_back(v);
  }
  for (size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    if (mirrored) {
      indices.insert(indices.end(), {base + other.indices[i], base + other.indices[i + 2], base + other.indices[i + 1]});
    } else {
      indices.insert(indices.end(), {base + other.indices[i], base + other.indices[i + 1], base + other.indices[i + 2]});
    }
  }
}

void MeshData::Paint(glm::vec4 colour) {
  for (auto& v : vertices) v.colour = colour;
}

void MeshData::SetPart(int part) {
  for (auto& v : vertices) v.part = static_cast<float>(part);
}

// Starts from a huge value that any real vertex undercuts. An empty mesh therefore gives 1e30 on
// each axis here and -1e30 from Max, so measure only a mesh that has vertices.
glm::vec3 MeshData::Min() const {
  glm::vec3 r(1e30f);
  for (const auto& v : vertices) r = glm::min(r, v.position);
  return r;
}

glm::vec3 MeshData::Max() const {
  glm::vec3 r(-1e30f);
  for (const auto& v : vertices) r = glm::max(r, v.position);
  return r;
}

// Corner 0 lies at 30 degrees and each next one 60 degrees further, so corner 1 is at 90 degrees,
// on the second axis, which callers use as z. With a circumradius of 1, corner 0 is (0.866, 0.5).
glm::vec2 HexCorner(int k, float circumradius) {
  const float a = (30.0f + 60.0f * static_cast<float>(k)) * kPi / 180.0f;
  return {circumradius * std::cos(a), circumradius * std::sin(a)};
}

// Made of a flat top, six bevel quads and six side quads; no face closes the bottom. The bevel
// must be smaller than the apothem, or the top face shrinks to nothing or turns over.
MeshData HexPrism(float apothem, float top, float bottom, float bevel, glm::vec4 topColour, glm::vec4 sideColour) {
  MeshData m;
  const float cos30 = std::cos(kPi / 6.0f);
  // Corners are farther out than the flats by 1 / cos 30. For an apothem of 0.4775 and a bevel of
  // 0.045, the outer corners lie at about 0.551 and the inner ones at about 0.499.
  const float outer = apothem / cos30;
  const float inner = (apothem - bevel) / cos30;
  std::vector<glm::vec3> topRing;
  for (int k = 0; k < 6; ++k) {
    const glm::vec2 c = HexCorner(k, inner);
    topRing.push_back({c.x, top, c.y});
  }
  Fan(m, {0, top, 0}, topRing, {0, 1, 0}, topColour);
  for (int k = 0; k < 6; ++k) {
    const int k1 = (k + 1) % 6;
    const glm::vec2 i0 = HexCorner(k, inner), i1 = HexCorner(k1, inner);
    const glm::vec2 o0 = HexCorner(k, outer), o1 = HexCorner(k1, outer);
    // Side k lies between the corners at 30 + 60k and 90 + 60k degrees, so it faces the angle
    // halfway, 60 + 60k.
    const float mid = (60.0f + 60.0f * static_cast<float>(k)) * kPi / 180.0f;
    const glm::vec3 side(std::cos(mid), 0, std::sin(mid));
    // The bevel goes out as far as it goes down, measured across the flats, so it slopes at 45
    // degrees and its normal is an equal mix of side and up.
    const glm::vec3 bevelNormal = glm::normalize(side + glm::vec3(0, 1, 0));
    const float bevelY = top - bevel;
    // The bevel catches the light: it keeps the top's paint.
    m.Quad(V({i0.x, top, i0.y}, bevelNormal, topColour), V({i1.x, top, i1.y}, bevelNormal, topColour),
           V({o1.x, bevelY, o1.y}, bevelNormal, topColour), V({o0.x, bevelY, o0.y}, bevelNormal, topColour),
           bevelNormal);
    m.Quad(V({o0.x, bevelY, o0.y}, side, sideColour), V({o1.x, bevelY, o1.y}, side, sideColour),
           V({o1.x, bottom, o1.y}, side, sideColour), V({o0.x, bottom, o0.y}, side, sideColour), side);
  }
  return m;
}

MeshData HexPlate(float apothem, float y, glm::vec4 colour) {
  MeshData m;
  std::vector<glm::vec3> ring;
  const float r = apothem / std::cos(kPi / 6.0f);
  for (int k = 0; k < 6; ++k) {
    const glm::vec2 c = HexCorner(k, r);
    ring.push_back({c.x, y, c.y});
  }
  Fan(m, {0, y, 0}, ring, {0, 1, 0}, colour);
  return m;
}

// Uses the same corners and side directions as HexPrism, so the walls stand exactly on the edge of
// a HexPlate with the same apothem.
MeshData LightWalls(float apothem, float y, float height, glm::vec4 colour) {
  MeshData m;
  const float r = apothem / std::cos(kPi / 6.0f);
  for (int k = 0; k < 6; ++k) {
    const glm::vec2 c0 = HexCorner(k, r), c1 = HexCorner((k + 1) % 6, r);
    const float mid = (60.0f + 60.0f * static_cast<float>(k)) * kPi / 180.0f;
    const glm::vec3 side(std::cos(mid), 0, std::sin(mid));
    const MeshVertex a = V({c0.x, y, c0.y}, side, colour), b = V({c1.x, y, c1.y}, side, colour);
    const MeshVertex c = V({c1.x, y + height, c1.y}, side, colour), d = V({c0.x, y + height, c0.y}, side, colour);
    m.Quad(a, b, c, d, side);  // drawn with both faces, as every see-through part
  }
  return m;
}

MeshData Box(glm::vec3 centre, glm::vec3 size, glm::vec4 colour) {
  MeshData m;
  const glm::vec3 h = size * 0.5f;
  for (int axis = 0; axis < 3; ++axis) {
    for (float s : {-1.0f, 1.0f}) {
      glm::vec3 n(0);
      n[axis] = s;
      // The two other axes span the face. The signs go round its edge, and Quad turns the winding
      // for the faces on the negative side, so both values of s can share one table.
      const int a1 = (axis + 1) % 3, a2 = (axis + 2) % 3;
      glm::vec3 corners[4];
      const float signs[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
      for (int c = 0; c < 4; ++c) {
        glm::vec3 p = centre;
        p[axis] += s * h[axis];
        p[a1] += signs[c][0] * h[a1];
        p[a2] += signs[c][1] * h[a2];
        corners[c] = p;
      }
      m.Quad(V(corners[0], n, colour), V(corners[1], n, colour), V(corners[2], n, colour), V(corners[3], n, colour), n);
    }
  }
  return m;
}

// `base` is the centre of the lower end, not the middle. The side is a Surface with one step in
// height, shaded smoothly around the axis.
MeshData Cylinder(glm::vec3 base, float radius, float height, int segments, glm::vec4 colour, bool capped) {
  MeshData m;
  Surface(
      m, segments, 1,
      [&](float u, float v) {
        const float a = u * 2.0f * kPi;
        return base + glm::vec3(radius * std::cos(a), v * height, radius * std::sin(a));
      },
      colour, [&](glm::vec3 p) { return glm::vec3(p.x - base.x, 0, p.z - base.z); });
  // The caps get rings of their own with vertical normals, so the rim stays a sharp edge. Their
  // angles match the side's u steps, which leaves no gap between them.
  if (capped) {
    std::vector<glm::vec3> topRing, bottomRing;
    for (int i = 0; i < segments; ++i) {
      const float a = static_cast<float>(i) / static_cast<float>(segments) * 2.0f * kPi;
      topRing.push_back(base + glm::vec3(radius * std::cos(a), height, radius * std::sin(a)));
      bottomRing.push_back(base + glm::vec3(radius * std::cos(a), 0, radius * std::sin(a)));
    }
    Fan(m, base + glm::vec3(0, height, 0), topRing, {0, 1, 0}, colour);
    Fan(m, base, bottomRing, {0, -1, 0}, colour);
  }
  return m;
}

// u runs around the y axis and v from the bottom pole to the top one. At either pole all values of
// u meet in one point, which is the case Surface handles by borrowing a normal and dropping
// collapsed triangles.
MeshData Ellipsoid(glm::vec3 centre, glm::vec3 radii, int rings, int segments, glm::vec4 colour) {
  MeshData m;
  auto f = [&](float u, float v) {
    const float lon = u * 2.0f * kPi;
    const float lat = (v - 0.5f) * kPi;
    return centre + radii * glm::vec3(std::cos(lat) * std::cos(lon), std::sin(lat), std::cos(lat) * std::sin(lon));
  };
  Surface(m, segments, rings, f, colour, [&](glm::vec3 p) { return p - centre; });
  return m;
}

// Each stripe is a separate surface, so the colours meet at a hard line instead of blending across
// a cell. An even number of stripes is needed for the colours to alternate where the ring closes.
MeshData Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments, glm::vec4 colourA,
               glm::vec4 colourB, int stripes) {
  MeshData m;
  // Whole division, at least one step per stripe: 48 segments in 8 stripes give 6 each, while 50
  // would also give 6, or 48 in all.
  const int perStripe = std::max(1, majorSegments / std::max(1, stripes));
  for (int s = 0; s < stripes; ++s) {
    const float u0 = static_cast<float>(s) / static_cast<float>(stripes);
    const float u1 = static_cast<float>(s + 1) / static_cast<float>(stripes);
    MeshData part;
    auto f = [&](float u, float v) {
      const float a = (u0 + (u1 - u0) * u) * 2.0f * kPi;
      const float b = v * 2.0f * kPi;
      const float r = majorRadius + minorRadius * std::cos(b);
      return glm::vec3(r * std::cos(a), minorRadius * std::sin(b), r * std::sin(a));
    };
    Surface(part, perStripe, minorSegments, f, (s % 2 == 0) ? colourA : colourB, [&](glm::vec3 p) {
      // The nearest point on the big circle; the way from it to p leads out of the tube. This
      // holds while the major radius is larger than the minor one, so that no point reaches the
      // axis.
      const glm::vec3 tubeCentre = glm::normalize(glm::vec3(p.x, 0, p.z)) * majorRadius;
      return p - tubeCentre;
    });
    m.Append(part);
  }
  return m;
}

MeshData QuadXY(glm::vec4 colour) {
  MeshData m;
  const glm::vec3 n(0, 0, -1);
  m.Quad(V({-0.5f, -0.5f, 0}, n, colour), V({0.5f, -0.5f, 0}, n, colour), V({0.5f, 0.5f, 0}, n, colour),
         V({-0.5f, 0.5f, 0}, n, colour), n);
  return m;
}

MeshData QuadXZ(glm::vec4 colour) {
  MeshData m;
  const glm::vec3 n(0, 1, 0);
  m.Quad(V({-0.5f, 0, -0.5f}, n, colour), V({0.5f, 0, -0.5f}, n, colour), V({0.5f, 0, 0.5f}, n, colour),
         V({-0.5f, 0, 0.5f}, n, colour), n);
  return m;
}

// Unlike the flat faces built by Quad, neighbouring cells share their vertices, (cells + 1)
// squared in all. An extent of 10 with 5 cells gives steps of 2 from -5 to 5. `cells` must be at
// least 1, as it divides the extent.
MeshData WaterGrid(float extent, int cells) {
  MeshData m;
  const glm::vec3 n(0, 1, 0);
  const glm::vec4 c(1, 1, 1, 1);
  const float step = extent / static_cast<float>(cells);
  for (int i = 0; i <= cells; ++i)
    for (int j = 0; j <= cells; ++j)
      m.vertices.push_back(V({-extent / 2 + step * static_cast<float>(i), 0, -extent / 2 + step * static_cast<float>(j)},
                             n, c));
  const auto stride = static_cast<uint32_t>(cells + 1);
  for (int i = 0; i < cells; ++i) {
    for (int j = 0; j < cells; ++j) {
      const uint32_t a = static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
      const uint32_t b = a + stride, cc = b + 1, d = a + 1;
      // (b - a) is +x and (d - a) is +z; x cross z points down, so go a, d, cc for an upward face.
      m.indices.insert(m.indices.end(), {a, d, cc, a, cc, b});
    }
  }
  return m;
}

namespace {

// The boat: a rounded hull whose bow points along +z, a wooden deck at the walkable height, a white
// gunwale and a white stripe along the sides.
MeshData BoatHull() {
  MeshData m;
  constexpr float kStern = -0.6f, kBow = 0.74f;
  constexpr float kKeel = -0.8f, kGunwale = 0.38f;
  auto halfWidth = [](float z) {
    // Full beam amidships, a pointed bow and a squared stern.
    const float t = (z - kStern) / (kBow - kStern);
    // Both branches give 0.47 at t = 0.55, so the outline has no step there. The stern, at t = 0,
    // is about 0.37 wide on each side, and the bow, at t = 1, comes to 0.
    if (t < 0.55f) return 0.47f - 0.1f * (0.55f - t) * (0.55f - t) / 0.3f;
    const float b = (t - 0.55f) / 0.45f;
    return 0.47f * std::sqrt(std::max(0.0f, 1.0f - b * b));
  };
  auto hullPoint = [&](float u, float v, float side) {
    const float z = kStern + (kBow - kStern) * u;
    const float y = kKeel + (kGunwale - kKeel) * v;
    // A rounded U section: narrow keel, full sides above.
    const float x = halfWidth(z) * std::pow(std::max(v, 0.0f), 0.4f);
    // The bow rises a little.
    const float rise = 0.08f * u * u * v;
    return glm::vec3(side * x, y + rise, z);
  };
  const glm::vec4 hullTint(1, 1, 1, 1);
  const glm::vec4 white(0.97f, 0.96f, 0.93f, 0);
  const glm::vec4 bottomPaint(0.52f, 0.2f, 0.16f, 0);
  // The bands follow one another in v without gaps, and each is its own surface, so paint edges
  // stay sharp. Alpha 0 keeps the bottom paint and the white stripe fixed while the rest takes the
  // material colour.
  const struct Band {
    float v0, v1;
    glm::vec4 colour;
  } bands[] = {{0.0f, 0.3f, bottomPaint}, {0.3f, 0.74f, hullTint}, {0.74f, 0.84f, white}, {0.84f, 1.0f, hullTint}};
  for (float side : {1.0f, -1.0f}) {
    for (const Band& band : bands) {
      MeshData part;
      auto f = [&](float u, float v) { return hullPoint(u, band.v0 + (band.v1 - band.v0) * v, side); };
      Surface(part, 18, 4, f, band.colour, [&](glm::vec3) { return glm::vec3(side, -0.3f, 0); });
      m.Append(part);
    }
  }
  // Transom.
  {
    // The outline climbs one side from the keel and comes down the other. The fan closes it at the
    // keel, where both ends have x = 0 and so coincide.
    std::vector<glm::vec3> ring;
    for (int j = 0; j <= 8; ++j) ring.push_back(hullPoint(0, static_cast<float>(j) / 8.0f, 1.0f));
    for (int j = 8; j >= 0; --j) ring.push_back(hullPoint(0, static_cast<float>(j) / 8.0f, -1.0f));
    Fan(m, {0, (kKeel + kGunwale) * 0.5f + 0.2f, kStern}, ring, {0, 0, -1}, hullTint);
  }
  // Gunwale rim and the inner wall down to the deck.
  constexpr float kDeck = 0.2f;
  const glm::vec4 innerWood(0.55f, 0.38f, 0.24f, 0);
  // The gunwale takes a light shade of the boat's colour, so the boat reads by colour from above.
  const glm::vec4 rim(1.3f, 1.3f, 1.3f, 1);
  // Equal to the hull's 18 steps in u, so the rim's outer points fall on the top edge of the
  // hull's sides.
  const int n = 18;
  for (float side : {1.0f, -1.0f}) {
    for (int i = 0; i < n; ++i) {
      const float u0 = static_cast<float>(i) / n, u1 = static_cast<float>(i + 1) / n;
      const glm::vec3 o0 = hullPoint(u0, 1, side), o1 = hullPoint(u1, 1, side);
      // Narrowing x to 0.86 gives the rim its width, but at the bow x is 0 and that has no effect.
      // The pull back in z grows to 0.05 there and keeps the rim from vanishing at the tip.
      const glm::vec3 in0(o0.x * 0.86f, o0.y, o0.z - 0.05f * u0 * u0), in1(o1.x * 0.86f, o1.y, o1.z - 0.05f * u1 * u1);
      m.Quad(V(o0, {0, 1, 0}, rim), V(o1, {0, 1, 0}, rim), V(in1, {0, 1, 0}, rim), V(in0, {0, 1, 0}, rim),
             {0, 1, 0});
      const glm::vec3 inward = glm::normalize(glm::vec3(-side, 0, 0));
      m.Quad(V(in0, inward, innerWood), V(in1, inward, innerWood), V({in1.x, kDeck, in1.z}, inward, innerWood),
             V({in0.x, kDeck, in0.z}, inward, innerWood), inward);
    }
  }
  // Stern rim and inner wall.
  {
    const glm::vec3 l = hullPoint(0, 1, -1), r = hullPoint(0, 1, 1);
    const glm::vec3 li(l.x * 0.86f, l.y, l.z + 0.06f), ri(r.x * 0.86f, r.y, r.z + 0.06f);
    m.Quad(V(l, {0, 1, 0}, rim), V(r, {0, 1, 0}, rim), V(ri, {0, 1, 0}, rim), V(li, {0, 1, 0}, rim), {0, 1, 0});
    m.Quad(V(li, {0, 0, 1}, innerWood), V(ri, {0, 0, 1}, innerWood), V({ri.x, kDeck, ri.z}, {0, 0, 1}, innerWood),
           V({li.x, kDeck, li.z}, {0, 0, 1}, innerWood), {0, 0, 1});
  }
  return m;
}

MeshData BoatDeck() {
  MeshData m;
  constexpr float kStern = -0.6f + 0.06f, kBow = 0.74f;
  constexpr float kDeck = 0.2f;
  const glm::vec4 wood(0.78f, 0.6f, 0.4f, 0);
  // The same outline as in BoatHull, written out again; a change to either must be made in both,
  // or the deck will no longer fit the hull.
  auto halfWidth = [](float z) {
    const float t = (z - (-0.6f)) / (0.74f - (-0.6f));
    if (t < 0.55f) return 0.47f - 0.1f * (0.55f - t) * (0.55f - t) / 0.3f;
    const float b = (t - 0.55f) / 0.45f;
    return 0.47f * std::sqrt(std::max(0.0f, 1.0f - b * b));
  };
  const int n = 18;
  for (int i = 0; i < n; ++i) {
    const float z0 = kStern + (kBow - kStern) * static_cast<float>(i) / n;
    const float z1 = kStern + (kBow - kStern) * static_cast<float>(i + 1) / n;
    // The rim's factor of 0.86 again, so the planks reach the inner walls. The deck likewise
    // starts 0.06 ahead of the stern, where the stern's inner wall stands.
    const float w0 = halfWidth(z0) * 0.86f, w1 = halfWidth(z1) * 0.86f;
    m.Quad(V({-w0, kDeck, z0}, {0, 1, 0}, wood), V({w0, kDeck, z0}, {0, 1, 0}, wood), V({w1, kDeck, z1}, {0, 1, 0}, wood),
           V({-w1, kDeck, z1}, {0, 1, 0}, wood), {0, 1, 0});
  }
  return m;
}

}  // namespace

ModelMeshes BuildModelMeshes() {
  ModelMeshes mm;
  const float apothem = kTileApothem * kTileInset;
  const glm::vec4 tint(1, 1, 1, 1);
  const glm::vec4 sideTint(0.74f, 0.7f, 0.66f, 1);
  mm.tile = HexPrism(apothem, kTileTop, kTileBottom, 0.045f, tint, sideTint);
  mm.woodTile = HexPrism(apothem, kTileTop, kTileBottom, 0.03f, tint, glm::vec4(0.62f, 0.6f, 0.58f, 1));
  mm.blackTile = HexPrism(apothem, kTileTop, kTileBottom, 0.05f, tint, glm::vec4(0.8f, 0.8f, 0.8f, 1));
  // Bases: pale stone with a rim and a marker disc in the base's colour.
  mm.baseTile = HexPrism(apothem, kTileTop, kTileBottom, 0.05f, glm::vec4(0.9f, 0.88f, 0.84f, 0),
                         glm::vec4(0.64f, 0.62f, 0.6f, 0));
  // The disc alone has alpha 1, so it takes the material colour while the stone keeps its own. It
  // rises from 0.25 to 0.262, clear of the top face.
  mm.baseTile.Append(Cylinder({0, kTileTop, 0}, 0.36f, 0.012f, 40, tint));
  mm.boat = BoatHull();
  mm.boat.Append(BoatDeck());
  // Slightly wider than the tile and 0.012 above it, so the plate does not lie in the same plane
  // as the tile's top.
  mm.highlight = HexPlate(apothem * 1.02f, kTileTop + 0.012f, tint);
  mm.highlight.Append(LightWalls(apothem * 1.02f, kTileTop + 0.012f, kTileLightHeight, tint));
  mm.ring = Torus(0.34f, 0.1f, 48, 14, glm::vec4(1, 1, 1, 1), glm::vec4(0.9f, 0.16f, 0.14f, 0), 8);
  mm.unitBox = Box({0, 0.15f, 0}, glm::vec3(0.3f), tint);

  // Character: round body and head in the material colour, darker limbs, dark eyes.
  mm.body = Ellipsoid({0, 0.3f, 0}, {0.1f, 0.14f, 0.088f}, 10, 16, tint);
  mm.head = Ellipsoid({0, 0.5f, 0}, {0.092f, 0.092f, 0.092f}, 10, 16, glm::vec4(1.04f, 1.04f, 1.04f, 1));
  // Legs and arms hang down from y = 0, so turning one about its own origin swings it from its top
  // end.
  mm.leg = Cylinder({0, -kLegPivotY, 0}, 0.036f, kLegPivotY, 10, glm::vec4(0.62f, 0.62f, 0.62f, 1));
  mm.arm = Cylinder({0, -0.15f, 0}, 0.03f, 0.15f, 8, glm::vec4(0.85f, 0.85f, 0.85f, 1));
  // The eyes are sunk into the head: its surface is at about z = 0.084 here, and they reach 0.094.
  mm.eyes = Ellipsoid({0.035f, 0.515f, 0.082f}, {0.016f, 0.022f, 0.012f}, 6, 8, glm::vec4(0.08f, 0.08f, 0.1f, 0));
  mm.eyes.Append(Ellipsoid({-0.035f, 0.515f, 0.082f}, {0.016f, 0.022f, 0.012f}, 6, 8, glm::vec4(0.08f, 0.08f, 0.1f, 0)));

  // Takes the mesh by value, so the separate body, head and limb meshes stay unmarked.
  auto part = [](MeshData m, int which) {
    m.SetPart(which);
    return m;
  };
  mm.character.Append(part(mm.body, kPartBody));
  mm.character.Append(part(mm.head, kPartHead));
  mm.character.Append(part(mm.eyes, kPartHead));
  // Both legs are the same mesh in the same place, as are both arms; only the part number tells
  // left from right.
  mm.character.Append(part(mm.leg, kPartLeftLeg));
  mm.character.Append(part(mm.leg, kPartRightLeg));
  mm.character.Append(part(mm.arm, kPartLeftArm));
  mm.character.Append(part(mm.arm, kPartRightArm));
  return mm;
}

}  // namespace hh::render
