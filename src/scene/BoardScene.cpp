/*
 * Builds the board of a level: the water, then one controller object with every grid position
 * beneath it. Materials and counter pictures are made once and handed to each tile as pointers, so
 * all tiles share them. Each position is given every look a tile may take at once and starts empty
 * and hidden. The layers set here decide what a dragged ring's probe can find.
 */
#include "scene/BoardScene.h"

#include <string>

#include "board/BoardLayout.h"
#include "platform/world/World.h"
#include "platform/navigation/Navigation.h"
#include "presentation/NumberSpacing.h"
#include "scene/TileDrawnShape.h"

namespace hh {

namespace {

// The look starts hidden, so a caller that wants it seen must show it. The look is returned rather
// than its object, which stays reachable through `object`.
ModelLook* Model(World& world, Placement* parent, const std::string& name, const std::string& mesh,
                    const Material* mat) {
  SceneObject* g = world.CreateObject(name, parent);
  auto* r = g->Add<ModelLook>(mesh, mat);
  g->SetShown(false);
  return r;
}

// The materials and counter pictures every tile shares.
struct TileLooks {
  // BuildBoard fills these by position, not by name. Two materials swapped here or there would
  // still compile and only show as wrong colours.
  const Material* sand;
  const Material* stone;
  const Material* wood;
  const Material* black;
  const Material* greenBase;
  const Material* redBase;
  const Material* purpleBase;
  const Material* greenBoat;
  const Material* redBoat;
  const Material* purpleBoat;
  const Material* hlBlue;
  const Material* hlRed;
  const Sprite* counterDefault;
  const Sprite* counterGreen;
  const Sprite* counterRed;
  const Sprite* counterPurple;
};

// Water: the visible surface a little below the tiles and a surface the ring probe can hit, under
// the whole board and around it, below the rings' resting height.
void BuildWater(World& world, SceneAssets& a) {
  SceneObject* water = world.CreateObject("Water");
  // The ring probe's mask covers this layer as well as the tiles', so a ring dragged off a tile
  // gets a new hit and the old tile is reported as left. A ring released here is sent back to its
  // start, because this is not the tile layer.
  water->layer = kSurfaceLayer;
  water->Add<ModelLook>("water", a.MakeMaterial("WaterMat", {0.20f, 0.55f, 0.80f, 1}));
  auto* waterBox = water->Add<CollisionBox>();
  waterBox->size = {60, 0.6f, 60};
  water->placement.offset = {0, kWaterSurfaceHeight, 0};
  // The centre is relative to the water object: the box's top lies 0.35 - 0.3 = 0.05 below the
  // object's own height.
  waterBox->center = {0, -0.35f, 0};  // box from y -1.3 to -0.7
}

// Grid position `i` under `parent`: every look a tile of any kind may take, its number and counter,
// its characters' standing places, in the empty state a reset leaves.
HexagonScript* BuildTile(World& world, Placement* parent, int i, const TileLooks& l) {
  SceneObject* tile = world.CreateObject("Hexagon_" + std::to_string(i), parent);
  // A thrown ring counts only if the object it hit has this layer, and the tile script is then
  // looked up on that same object. Layer, script and box must therefore stay together here, not on
  // the visual child.
  tile->layer = kTileLayer;
  tile->placement.offset = board::TileCentre(i);
  auto* h = tile->Add<HexagonScript>();
  auto* box = tile->Add<CollisionBox>();
  // Relative to the tile, the box reaches from 0.05 - 0.55 = -0.5 up to 0.6.
  box->center = {0, 0.05f, 0};
  box->size = {1.0f, 1.1f, board::kRowSpacing};
  box->enabled = false;
  // The box serves the rules; a finger and a held ring meet the tile where it is drawn.
  box->drawnShape = tile->Add<TileDrawnShape>(h);
  h->HexagonCollider = box;
  h->navigationObstacle = tile->Add<NavObstacle>();

  SceneObject* visual = world.CreateObject("Hexagon", &tile->placement);
  h->Hexagon = visual;
  h->HexagonRenderer = Model(world, &visual->placement, "Plain", "hex_plain", l.sand);
  h->HexagonRenderer->object->SetShown(true);  // shown with the tile; the kind picks its material
  h->WoodHexagonRenderer = Model(world, &visual->placement, "Wood", "hex_wood", l.wood);
  h->BlackModelRenderer = Model(world, &visual->placement, "Black", "hex_black", l.black);
  // Green is only the starting colour; the script receives all three base and boat materials
  // further down.
  h->BaseHexagonRenderer = Model(world, &visual->placement, "Base", "hex_base", l.greenBase);
  h->BoatModelRenderer = Model(world, &visual->placement, "Boat", "boat", l.greenBoat);
  h->HighlightRenderer = Model(world, &visual->placement, "Highlight", "hex_highlight", l.hlBlue);

  SceneObject* counter = world.CreateObject("Counter", &visual->placement);
  counter->placement.offset = {0, NumberSpacing::kNumberHeight, 0};
  h->CounterImage = counter->Add<FlatPicture>();
  h->CounterImage->size = {0.5f, 0.5f};
  // A sibling of the counter, not its child, so either can be hidden without the other.
  SceneObject* number = world.CreateObject("Number", &visual->placement);
  number->placement.offset = {0, NumberSpacing::kNumberHeight, 0};
  h->HexagonTextOfNumber = number->Add<TextLabel>();

  for (int k = 0; k < kSpawnPlaces; ++k) {
    // Standing places hang from the tile itself, so hiding the visual does not touch them. Their
    // order in the list follows `k`.
    SceneObject* spawn = world.CreateObject("Spawn_" + std::to_string(k), &tile->placement);
    spawn->placement.offset = board::SpawnOffset(k);
    h->CharacterSpawnPositions.push_back(&spawn->placement);
  }

  h->DefaultCounterSprite = l.counterDefault;
  h->GreenCounterSprite = l.counterGreen;
  h->RedCounterSprite = l.counterRed;
  h->PurpleCounterSprite = l.counterPurple;
  h->SandMat = l.sand;
  h->StoneMat = l.stone;
  h->GreenMat = l.greenBase;
  h->RedMat = l.redBase;
  h->PurpleMat = l.purpleBase;
  h->HighlightRed = l.hlRed;
  h->HighlightBlue = l.hlBlue;
  h->BoatGreenMat = l.greenBoat;
  h->BoatRedMat = l.redBoat;
  h->BoatPurpleMat = l.purpleBoat;

  // The scene's starting state is the empty grid position that a reset leaves.
  visual->SetShown(false);
  h->HexagonTextOfNumber->text = "0";
  // Hidden separately from the visual, so showing the visual again does not by itself bring up the
  // "0".
  number->SetShown(false);
  number->placement.SetOffsetAngles({30, 30, 0});
  h->CounterImage->sprite = l.counterDefault;
  return h;
}

}  // namespace

HexagonController* BuildBoard(World& world, SceneAssets& a) {
  const Material* sand = a.MakeMaterial("SandMat", {0.93f, 0.80f, 0.55f, 1});
  const Material* stone = a.MakeMaterial("StoneMat", {0.62f, 0.64f, 0.68f, 1});
  const Material* wood = a.MakeMaterial("WoodMat", {0.62f, 0.42f, 0.24f, 1});
  const Material* black = a.MakeMaterial("BlackMat", {0.16f, 0.16f, 0.18f, 1});
  const Material* greenBase = a.MakeMaterial("GreenBaseMat", {0.30f, 0.72f, 0.35f, 1});
  const Material* redBase = a.MakeMaterial("RedBaseMat", {0.86f, 0.30f, 0.28f, 1});
  const Material* purpleBase = a.MakeMaterial("PurpleBaseMat", {0.58f, 0.36f, 0.80f, 1});
  const Material* greenBoat = a.MakeMaterial("BoatGreenMat", {0.25f, 0.65f, 0.30f, 1});
  const Material* redBoat = a.MakeMaterial("BoatRedMat", {0.80f, 0.25f, 0.22f, 1});
  const Material* purpleBoat = a.MakeMaterial("BoatPurpleMat", {0.52f, 0.30f, 0.74f, 1});
  const Material* hlBlue = a.MakeMaterial("HighlightBlue", {0.25f, 0.55f, 1.0f, 0.55f});
  const Material* hlRed = a.MakeMaterial("HighlightRed", {1.0f, 0.25f, 0.2f, 0.55f});
  const Sprite* counterDefault = a.MakeSprite("counter_default");
  const Sprite* counterGreen = a.MakeSprite("counter_Green");
  const Sprite* counterRed = a.MakeSprite("counter_Red");
  const Sprite* counterPurple = a.MakeSprite("counter_Purple");
  // Lives only during this call; each tile copies the pointers it needs and keeps no reference to
  // the struct.
  const TileLooks looks{sand, stone, wood, black, greenBase, redBase, purpleBase, greenBoat, redBoat, purpleBoat,
                        hlBlue, hlRed, counterDefault, counterGreen, counterRed, counterPurple};
  BuildWater(world, a);
  SceneObject* boardObject = world.CreateObject("HexagonController");
  auto* controller = boardObject->Add<HexagonController>();
  // Tiles are added in grid order, so `Hexagons[i]` is the tile at `TileCentre(i)`, named with the
  // same number.
  for (int i = 0; i < board::kTileCount; ++i)
    controller->Hexagons.push_back(BuildTile(world, &boardObject->placement, i, looks));
  return controller;
}

}  // namespace hh
