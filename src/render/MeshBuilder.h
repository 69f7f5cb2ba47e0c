#pragma once
// Procedural meshes of the game's models, built on the CPU once at start-up. Each vertex carries a
// colour whose alpha says how much the material colour tints it (1: takes the material colour,
// 0: keeps its own), so one mesh can mix fixed paint (a boat's white stripe) with the material.
// Triangles wind counter-clockwise seen from outside, in the world's right-handed coordinates.
#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace hh::render {

struct MeshVertex {
  glm::vec3 position;
  glm::vec3 normal;
  glm::vec4 colour;   // rgb paint, a = material tint weight
  float part = 0.0f;  // which of a figure's moving parts carries the vertex (0: none)
};

struct MeshData {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;

  // Adds a triangle, ordered so that its face points along `outward`.
  void Triangle(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, glm::vec3 outward);
  // Adds a quad a-b-c-d (in order around its edge), facing `outward`.
  void Quad(const MeshVertex& a, const MeshVertex& b, const MeshVertex& c, const MeshVertex& d, glm::vec3 outward);
  void Append(const MeshData& other, const glm::mat4& placement = glm::mat4(1.0f));
  void Paint(glm::vec4 colour);  // sets every vertex colour
  void SetPart(int part);        // marks every vertex as belonging to one moving part
  glm::vec3 Min() const;
  glm::vec3 Max() const;
};

// Tile geometry: pointy-top hexagons 1.0 across the flats, the walkable top at y = 0.25.
constexpr float kTileApothem = 0.5f;
constexpr float kTileTop = 0.25f;
constexpr float kTileBottom = -0.85f;  // reaches into the water so tiles do not hover
// Drawn a little smaller than the grid so neighbouring tiles read as separate stones.
constexpr float kTileInset = 0.955f;

// Corner k (0..5) of a pointy-top hexagon of circumradius r in the x-z plane.
glm::vec2 HexCorner(int k, float circumradius);

// A bevelled hexagonal prism: top face at `top`, sides down to `bottom`.
MeshData HexPrism(float apothem, float top, float bottom, float bevel, glm::vec4 topColour, glm::vec4 sideColour);
// The light of a tile that a held ring is over rises this high above its top, so that it shows
// around the ring, which covers the top itself.
constexpr float kTileLightHeight = 0.5f;
// The walls of a hexagon from height y up by `height`, facing out.
MeshData LightWalls(float apothem, float y, float height, glm::vec4 colour);
// A flat hexagon (facing up) at height y.
MeshData HexPlate(float apothem, float y, glm::vec4 colour);
MeshData Box(glm::vec3 centre, glm::vec3 size, glm::vec4 colour);
MeshData Cylinder(glm::vec3 base, float radius, float height, int segments, glm::vec4 colour, bool capped = true);
// Sphere squashed or stretched by `scale` per axis.
MeshData Ellipsoid(glm::vec3 centre, glm::vec3 radii, int rings, int segments, glm::vec4 colour);
// Torus lying flat (axis y): `stripes` alternating colours around the big circle.
MeshData Torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments, glm::vec4 colourA,
               glm::vec4 colourB, int stripes);
// A unit quad in the local x-y plane, facing -z (towards a camera looking along +z), centred.
MeshData QuadXY(glm::vec4 colour);
// A unit quad in the x-z plane, facing up, centred.
MeshData QuadXZ(glm::vec4 colour);
// A water surface: a grid of `cells` x `cells` quads, `extent` wide, facing up, at y = 0.
MeshData WaterGrid(float extent, int cells);

// The game's models by mesh name. Unknown names give nothing (the renderer draws a small box).
struct ModelMeshes {
  MeshData tile;         // ground tile: top tinted by the material
  MeshData woodTile;     // a raft of planks
  MeshData blackTile;    // dark rock
  MeshData baseTile;     // pale stone with a marker disc in the material colour
  MeshData boat;         // hull in the material colour, wooden deck
  MeshData highlight;    // overlay plate, tinted
  MeshData ring;         // striped life ring
  MeshData unitBox;      // fallback for unknown meshes
  // Character parts, feet at y = 0, facing +z, about 0.6 tall. Legs and arms pivot at their top.
  MeshData body;
  MeshData head;
  MeshData leg;
  MeshData arm;
  MeshData eyes;
  // All of the above in one mesh, each vertex marked with its part (see CharacterPart), so a whole
  // figure is one draw with a matrix per part.
  MeshData character;
};

enum CharacterPart { kPartBody = 1, kPartHead = 2, kPartLeftLeg = 3, kPartRightLeg = 4, kPartLeftArm = 5,
                     kPartRightArm = 6, kPartCount = 7 };
ModelMeshes BuildModelMeshes();

// Where the character parts pivot, in the character's local space.
constexpr float kLegPivotY = 0.17f;
constexpr float kLegSpacing = 0.055f;
constexpr float kArmPivotY = 0.36f;
constexpr float kArmSpacing = 0.115f;

}  // namespace hh::render
