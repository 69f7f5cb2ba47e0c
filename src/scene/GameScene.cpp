#include "scene/GameScene.h"

#include "board/BoardLayout.h"
#include "characters/CharactersController.h"
#include "daily/DailyPack.h"
#include "daily/DailyPuzzle.h"
#include "game_flow/GameManager.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#if HH_NATIVE_SERVICES
#include "platform/navigation/DetourNavSurface.h"
#endif
#include "platform/navigation/Navigation.h"
#include "presentation/CameraController.h"
#include "presentation/NumberSpacing.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "rings/SimitController.h"
#include "scene/BoardScene.h"
#include "scene/CharacterTemplate.h"
#include "scene/RingTemplate.h"
#include "scene/ScreensScene.h"

namespace hh {

namespace {
constexpr int kHighlightCount = 3;

// Framing. The camera looks at the island over the waiting rings and, while the water rises, only
// sinks (to CameraController::kSunkHeight), so everything moves outward on the screen as it goes
// down. The island is wider than it is deep on a portrait screen and the end height is low, so the
// width decides: only a camera well in front of the island with a wide lens keeps it all in view,
// and the start height stays close to the end so that the island is not small at the start.
// Chosen with the level checker's framing check, which holds every level to it: tiles, boats,
// labels and waiting rings below the top bar from the start until the sinking warning in windows
// from 9:19.5 to 16:9 (the window's vertical field of view stays within 75 degrees), the island
// centred, and the start screen's Play button over open water.
constexpr float kCameraFieldOfView = 64.0f;
constexpr Vec3 kCameraStart{0.0f, 6.0f, -10.0f};
constexpr float kCameraPitch = 36.0f;  // degrees below the horizon
}

std::unique_ptr<NavSurface> DefaultNavSurface([[maybe_unused]] Log* log) {
#if HH_NATIVE_SERVICES
  return std::make_unique<DetourNavSurface>(log);
#else
  return nullptr;
#endif
}

void SetIslandNavigation(World& world, std::unique_ptr<NavSurface> surface) {
  world.SetNavigation(std::make_unique<Navigation>(std::move(surface), board::kCircumradius, board::kWalkableHeight));
}

GameScene::GameScene(World& w, const GameSceneOptions& options) : world(w) {
  // The host gives the world its surface; a scene built without one walks on the build's own.
  if (!world.navigation())
    if (std::unique_ptr<NavSurface> surface = DefaultNavSurface(&world.log()))
      SetIslandNavigation(world, std::move(surface));

  // The camera looks down on the island from the near side; it is the placement that sinks.
  SceneObject* camObject = world.CreateObject("Main Camera");
  camera = camObject->Add<Camera>();
  camera->fieldOfView = kCameraFieldOfView;
  camObject->placement.SetPosition(kCameraStart);
  camObject->placement.SetAngles({kCameraPitch, 0.0f, 0.0f});
  world.SetMainCamera(camera);
  cameraController = camObject->Add<CameraController>();

  hexagonController = BuildBoard(world, assets);

  SceneObject* rings = world.CreateObject("SimitController");
  simitController = rings->Add<SimitController>();
  simitController->SimitPref = MakeRingTemplate(assets);

  SceneObject* characters = world.CreateObject("CharactersController");
  charactersController = characters->Add<CharactersController>();
  charactersController->CharacterPref = MakeCharacterTemplate(assets);
  charactersController->CharacterSpeed = kCharacterSpeed;
  charactersController->CharacterGreenMaterial = assets.MakeMaterial("CharacterGreen", {0.26f, 0.78f, 0.32f, 1});
  charactersController->CharacterRedMaterial = assets.MakeMaterial("CharacterRed", {0.92f, 0.28f, 0.25f, 1});
  charactersController->CharacterPurpleMaterial = assets.MakeMaterial("CharacterPurple", {0.62f, 0.36f, 0.88f, 1});

  uiManager = BuildScreens(world, assets);
  soundManager = BuildSound(world, assets);
  if (options.ads && options.adUnits) ads = BuildAds(world, *options.ads, *options.adUnits);

  SceneObject* flow = world.CreateObject("GameManager");
  gameManager = flow->Add<GameManager>();
  gameManager->CameraController = cameraController;
  gameManager->HexagonController = hexagonController;
  gameManager->CharactersController = charactersController;
  gameManager->SimitController = simitController;
  gameManager->UIManager = uiManager;
  gameManager->SoundManager = soundManager;
  const Sprite* highlightSprite = assets.MakeSprite("path_highlight");
  for (int i = 0; i < kHighlightCount; ++i) {
    SceneObject* h = world.CreateObject("Highlight_" + std::to_string(i));
    auto* sprite = h->Add<FlatPicture>();
    sprite->sprite = highlightSprite;
    sprite->size = {0.55f, 0.8f};
    h->SetShown(false);
    gameManager->Highlights.push_back(sprite);
  }
  const Color pathColours[3] = {charactersController->CharacterGreenMaterial->color,
                                charactersController->CharacterRedMaterial->color,
                                charactersController->CharacterPurpleMaterial->color};
  // The island's numbers find their heights before the assist puts its sums beside them.
  numberSpacing = world.CreateObject("NumberSpacing")->Add<NumberSpacing>();
  numberSpacing->board = hexagonController;
  numberSpacing->ui = uiManager;
  numberSpacing->startHeight = camera->placement().position().y;
  numberSpacing->sunkHeight = CameraController::kSunkHeight;
  pathAssist = BuildPathAssist(world, assets, uiManager, hexagonController, pathColours);

  SceneObject* daily = world.CreateObject("DailyPuzzle");
  dailyPuzzle = daily->Add<DailyPuzzle>();
  dailyPuzzle->gameManager = gameManager;
  dailyPuzzle->uiManager = uiManager;
  dailyPuzzle->pack = options.dailyPack ? options.dailyPack : &DailyPack::Shipped();

  world.WakeUpPending();
}

}  // namespace hh
