#include "scene/BoardScene.h"

#include <string>

#include "platform/Navigation.h"
#include "platform/World.h"
#include "scene/BoardLayout.h"

namespace hh {

namespace {

MeshRenderer* Model(World& world, Transform* parent, const std::string& name, const std::string& mesh,
                    const Material* mat) {
  GameObject* g = world.CreateObject(name, parent);
  auto* r = g->AddComponent<MeshRenderer>(mesh, mat);
  g->SetActive(false);
  return r;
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

  // Water: the visible surface a little below the tiles and a surface the ring probe can hit,
  // under the whole board and around it, below the rings' resting height.
  GameObject* water = world.CreateObject("Water");
  water->layer = board::kSurfaceLayer;
  water->AddComponent<MeshRenderer>("water", a.MakeMaterial("WaterMat", {0.20f, 0.55f, 0.80f, 1}));
  auto* waterBox = water->AddComponent<BoxCollider>();
  waterBox->size = {60, 0.6f, 60};
  water->transform.localPosition = {0, -0.65f, 0};
  waterBox->center = {0, -0.35f, 0};  // box from y -1.3 to -0.7

  GameObject* boardObject = world.CreateObject("HexagonController");
  auto* controller = boardObject->AddComponent<HexagonController>();

  for (int i = 0; i < board::kTileCount; ++i) {
    GameObject* tile = world.CreateObject("Hexagon_" + std::to_string(i), &boardObject->transform);
    tile->layer = board::kTileLayer;
    tile->transform.localPosition = board::TileCentre(i);
    auto* h = tile->AddComponent<HexagonScript>();
    auto* box = tile->AddComponent<BoxCollider>();
    box->center = {0, 0.05f, 0};
    box->size = {1.0f, 1.1f, board::kRowSpacing};
    box->enabled = false;
    h->HexagonCollider = box;
    h->navigationObstacle = tile->AddComponent<NavMeshObstacle>();

    GameObject* visual = world.CreateObject("Hexagon", &tile->transform);
    h->Hexagon = visual;
    h->HexagonRenderer = Model(world, &visual->transform, "Plain", "hex_plain", sand);
    h->HexagonRenderer->gameObject->SetActive(true);  // shown with the tile; the kind picks its material
    h->WoodHexagonRenderer = Model(world, &visual->transform, "Wood", "hex_wood", wood);
    h->BlackModelRenderer = Model(world, &visual->transform, "Black", "hex_black", black);
    h->BaseHexagonRenderer = Model(world, &visual->transform, "Base", "hex_base", greenBase);
    h->BoatModelRenderer = Model(world, &visual->transform, "Boat", "boat", greenBoat);
    h->HighlightRenderer = Model(world, &visual->transform, "Highlight", "hex_highlight", hlBlue);

    GameObject* counter = world.CreateObject("Counter", &visual->transform);
    counter->transform.localPosition = {0, 0.9f, 0};
    h->CounterImage = counter->AddComponent<SpriteRenderer>();
    h->CounterImage->size = {0.5f, 0.5f};
    GameObject* number = world.CreateObject("Number", &visual->transform);
    number->transform.localPosition = {0, 0.9f, 0};
    h->HexagonTextOfNumber = number->AddComponent<TextLabel>();

    for (int k = 0; k < board::kSpawnPlaces; ++k) {
      GameObject* spawn = world.CreateObject("Spawn_" + std::to_string(k), &tile->transform);
      spawn->transform.localPosition = board::SpawnOffset(k);
      h->CharacterSpawnPositions.push_back(&spawn->transform);
    }

    h->DefaultCounterSprite = counterDefault;
    h->GreenCounterSprite = counterGreen;
    h->RedCounterSprite = counterRed;
    h->PurpleCounterSprite = counterPurple;
    h->SandMat = sand;
    h->StoneMat = stone;
    h->GreenMat = greenBase;
    h->RedMat = redBase;
    h->PurpleMat = purpleBase;
    h->HighlightRed = hlRed;
    h->HighlightBlue = hlBlue;
    h->BoatGreenMat = greenBoat;
    h->BoatRedMat = redBoat;
    h->BoatPurpleMat = purpleBoat;

    // The scene's starting state is the empty grid position that a reset leaves.
    visual->SetActive(false);
    h->HexagonTextOfNumber->text = "0";
    number->SetActive(false);
    number->transform.SetLocalEulerAngles({30, 30, 0});
    h->CounterImage->sprite = counterDefault;
    controller->Hexagons.push_back(h);
  }
  return controller;
}

}  // namespace hh
