#pragma once
// The polygon mesh of a walkable surface made of hexagons, as every surface build hands it to its
// navigation library: one polygon per hexagon, corners welded, neighbours linked across shared edges.
#include <vector>

#include <glm/glm.hpp>

namespace hh {

class Log;

namespace navmesh {

struct Hexagons {
  std::vector<unsigned short> verts;  // quantised x, y, z
  std::vector<unsigned short> polys;  // 6 vertex indices then 6 neighbour entries per polygon
  std::vector<unsigned short> flags;  // per polygon
  std::vector<unsigned char> areas;   // per polygon
  int vertCount = 0;
  int polyCount = 0;
  float bmin[3] = {};
  float bmax[3] = {};
  float cs = 0.001f;
  float ch = 0.01f;
};

// The mesh of the hexagons as NavSurface::Build takes them. False leaves no mesh: no usable centre,
// or a refused input (said in one line to `log`, if any).
bool BuildHexagons(const std::vector<glm::vec2>& hexCentres, float circumradius, float height, Log* log,
                   Hexagons& out);

// One line to `log`, if any.
[[gnu::format(printf, 2, 3)]] void Report(Log* log, const char* format, ...);

}  // namespace navmesh
}  // namespace hh
