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
// The largest ring each ground kind takes.
constexpr int kSandCapacity = 8;
constexpr int kWoodCapacity = 4;
constexpr int kStoneCapacity = 12;
// Standing places on one tile, for main and shell characters alike.
constexpr int kSpawnPlaces = 12;

// Collision layers. Characters are on the layer that pointer picking skips (kUnpickableLayer), so a
// shell character never swallows a tap on its tile; the ring probe looks for tiles and the water
// surface only.
constexpr int kTileLayer = 7;
constexpr int kSurfaceLayer = 8;

// The sinking warning sounds this long before the water time runs out.
constexpr int kSinkingWarningSeconds = 5;

// The visible water surface; tile sides and boat hulls show down to it.
constexpr float kWaterSurfaceHeight = -0.65f;

// How far the pictures of the board reach, for the level checker's framing: the renderer's models
// stay inside these (its tests hold them to it). A boat about its tile's centre along its heading,
// a ring about its centre (its figures stand on it), a character from the ground it stands on.
constexpr float kBoatLookBow = 0.74f;
constexpr float kBoatLookStern = 0.6f;
constexpr float kBoatLookHalfWidth = 0.47f;
constexpr float kBoatLookTop = 0.48f;  // the bow rises above the gunwale
constexpr float kRingLookRadius = 0.44f;
constexpr float kRingLookBottom = -0.1f;
constexpr float kRingLookTop = 0.32f;
constexpr float kCharacterLookHeight = 0.6f;

}  // namespace hh
