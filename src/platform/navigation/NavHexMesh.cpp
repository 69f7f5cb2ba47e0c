#include "platform/navigation/NavHexMesh.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "platform/navigation/NavSurface.h"
#include "platform/navigation/NavTuning.h"
#include "platform/outside/Services.h"

namespace hh::navmesh {
namespace {

using navtuning::kNoIndex;

// Stage 1: a usable size and height, and the centres that are numbers, once each, sorted by x.
bool CheckInput(const std::vector<glm::vec2>& centresIn, float r, float height, Log* log,
                std::vector<glm::vec2>& centres) {
  if (!std::isfinite(r) || r <= 0.0f || !std::isfinite(height)) {
    Report(log, "walkable surface: bad hexagon size %g or height %g, no surface built", r, height);
    return false;
  }
  const float tol = r * 1e-3f;
  centres.clear();
  centres.reserve(centresIn.size());
  for (const glm::vec2& c : centresIn)
    if (std::isfinite(c.x) && std::isfinite(c.y)) centres.push_back(c);
  std::sort(centres.begin(), centres.end(),
            [](const glm::vec2& a, const glm::vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  std::vector<glm::vec2> unique;
  unique.reserve(centres.size());
  for (const glm::vec2& c : centres) {
    bool dup = false;
    for (size_t k = unique.size(); k-- > 0 && c.x - unique[k].x <= tol;)
      if (std::fabs(c.y - unique[k].y) <= tol) {
        dup = true;
        break;
      }
    if (!dup) unique.push_back(c);
  }
  centres.swap(unique);
  if (centres.empty()) return false;
  if (static_cast<int>(centres.size()) > NavSurface::kMaxHexagons) {
    // Detour indexes vertices with 16 bits and the mesh reserves room for this many polygons.
    Report(log, "walkable surface: %zu hexagons exceed the limit of %d, no surface built",
           centres.size(), NavSurface::kMaxHexagons);
    return false;
  }
  return true;
}

// Stage 2: the hexagons' corners, quantised, with corners that coincide welded into one vertex;
// vertOf[i * 6 + k] is the vertex of corner k of hexagon i.
bool WeldVertices(const std::vector<glm::vec2>& centres, float r, float height, Log* log, Hexagons& out,
                  std::vector<int>& vertOf) {
  const float tol = r * 1e-3f;
  // Pointy-top corners, walked clockwise seen from above (the winding Detour expects).
  static const float kAngles[6] = {30, -30, -90, -150, 150, 90};
  float cx[6], cz[6];
  for (int k = 0; k < 6; ++k) {
    const double a = kAngles[k] * 3.14159265358979323846 / 180.0;
    cx[k] = static_cast<float>(r * std::cos(a));
    cz[k] = static_cast<float>(r * std::sin(a));
  }
  const int n = static_cast<int>(centres.size());
  std::vector<glm::vec2> corner(static_cast<size_t>(n) * 6);
  float minX = INFINITY, minZ = INFINITY, maxX = -INFINITY, maxZ = -INFINITY;
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 6; ++k) {
      glm::vec2 p(centres[i].x + cx[k], centres[i].y + cz[k]);
      corner[i * 6 + k] = p;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minZ = std::min(minZ, p.y);
      maxZ = std::max(maxZ, p.y);
    }

  // Quantisation step: fine, but coarse enough for the extent to fit in 16 bits.
  const float extent = std::max(maxX - minX, maxZ - minZ);
  float cs = std::min(0.001f, r * 0.01f);
  if (extent / cs > 60000.0f) cs = extent / 60000.0f;
  if (cs > r * 0.05f || !std::isfinite(extent)) {
    Report(log, "walkable surface: hexagons spread over %g units, too far for one mesh", extent);
    return false;
  }
  out.cs = cs;
  out.ch = navtuning::kCellHeight;
  out.bmin[0] = minX - cs;
  out.bmin[1] = height;
  out.bmin[2] = minZ - cs;
  out.bmax[0] = maxX + cs;
  out.bmax[1] = height + out.ch;
  out.bmax[2] = maxZ + cs;

  // Sweep the corners in x order against the ones just behind.
  const int m = n * 6;
  std::vector<int> order(m);
  for (int i = 0; i < m; ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](int a, int b) { return corner[a].x < corner[b].x; });
  vertOf.assign(m, -1);
  std::vector<int> firstCorner;  // a corner standing for each welded vertex
  firstCorner.reserve(m / 2);
  for (int p = 0; p < m; ++p) {
    const int a = order[p];
    for (int q = p - 1; q >= 0 && corner[a].x - corner[order[q]].x <= tol; --q) {
      const int b = order[q];
      if (std::fabs(corner[a].y - corner[b].y) <= tol) {
        vertOf[a] = vertOf[b];
        break;
      }
    }
    if (vertOf[a] < 0) {
      vertOf[a] = static_cast<int>(firstCorner.size());
      firstCorner.push_back(a);
    }
  }
  out.vertCount = static_cast<int>(firstCorner.size());
  // Cannot happen under the hexagon cap (6 corners each at most).
  if (out.vertCount >= 0xffff) return false;
  out.verts.resize(static_cast<size_t>(out.vertCount) * 3);
  for (int v = 0; v < out.vertCount; ++v) {
    const glm::vec2 p = corner[firstCorner[v]];
    out.verts[v * 3 + 0] = static_cast<unsigned short>(std::lround((p.x - out.bmin[0]) / cs));
    out.verts[v * 3 + 1] = 0;
    out.verts[v * 3 + 2] = static_cast<unsigned short>(std::lround((p.y - out.bmin[2]) / cs));
  }
  return true;
}

// Stage 3: one polygon per hexagon, linked to the polygon across each edge the two share.
void LinkNeighbours(const std::vector<int>& vertOf, Hexagons& out) {
  const int n = static_cast<int>(vertOf.size() / 6);
  out.polyCount = n;
  out.polys.assign(static_cast<size_t>(n) * 12, kNoIndex);
  // Edges keyed by their unordered vertex pair; a pair seen twice is a shared edge.
  std::vector<std::pair<uint64_t, int>> edges;
  edges.reserve(vertOf.size());
  for (int i = 0; i < n; ++i)
    for (int k = 0; k < 6; ++k) {
      const uint32_t va = static_cast<uint32_t>(vertOf[i * 6 + k]);
      const uint32_t vb = static_cast<uint32_t>(vertOf[i * 6 + (k + 1) % 6]);
      out.polys[i * 12 + k] = static_cast<unsigned short>(va);
      const uint64_t key = (static_cast<uint64_t>(std::min(va, vb)) << 32) | std::max(va, vb);
      edges.emplace_back(key, i * 6 + k);
    }
  std::sort(edges.begin(), edges.end());
  for (size_t e = 0; e + 1 < edges.size(); ++e) {
    if (edges[e].first != edges[e + 1].first) continue;
    // Exactly two polygons on an edge make a link; more would be overlapping input, left unlinked.
    const bool more = e + 2 < edges.size() && edges[e + 2].first == edges[e].first;
    if (!more) {
      const int a = edges[e].second, b = edges[e + 1].second;
      out.polys[(a / 6) * 12 + 6 + a % 6] = static_cast<unsigned short>(b / 6);
      out.polys[(b / 6) * 12 + 6 + b % 6] = static_cast<unsigned short>(a / 6);
    }
    while (e + 1 < edges.size() && edges[e + 1].first == edges[e].first) ++e;
  }
}

}  // namespace

void Report(Log* log, const char* format, ...) {
  if (!log) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  log->Write(line);
}

bool BuildHexagons(const std::vector<glm::vec2>& hexCentres, float circumradius, float height, Log* log,
                   Hexagons& out) {
  std::vector<glm::vec2> centres;
  std::vector<int> vertOf;
  if (hexCentres.empty() || !CheckInput(hexCentres, circumradius, height, log, centres) ||
      !WeldVertices(centres, circumradius, height, log, out, vertOf))
    return false;
  LinkNeighbours(vertOf, out);
  out.flags.assign(out.polyCount, navtuning::kWalkFlag);
  out.areas.assign(out.polyCount, navtuning::kWalkArea);
  return true;
}

}  // namespace hh::navmesh
