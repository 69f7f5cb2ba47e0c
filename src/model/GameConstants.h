#pragma once
// Numbers that the game, the level checker and the renderers must agree on.
namespace hh {

// Level files LevelData_1 .. LevelData_25 ship with the game.
constexpr int kLevelFileCount = 25;
// Tile positions of the board (10 rows of 7): a level list never needs more records than this.
constexpr int kBoardPositions = 70;
// The first-run tutorial points at this tile (row 4, column 3, at the world origin).
constexpr int kTutorialTile = 31;
// Figures on a ring: as many as the largest tile capacity (stone), so any count can be shown.
constexpr int kRingFigures = 12;
// Standing places on one tile, for main and shell characters alike.
constexpr int kSpawnPlaces = 12;

// Collision layers. Characters are on the layer that pointer picking skips, so a shell character
// never swallows a tap on its tile; the ring probe looks for tiles and the water surface only.
constexpr int kCharacterLayer = 2;
constexpr int kTileLayer = 7;
constexpr int kSurfaceLayer = 8;

}  // namespace hh
