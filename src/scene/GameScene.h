#pragma once
// Builds the whole game scene in a world: camera, water, board, the controllers with their templates,
// screens, sound and ads, and the game flow with its references. Every component of the scene is made
// before any wakes up, and all wake up before any starts (the first frame).
#include <memory>

#include "scene/SceneAssets.h"

namespace hh {

class World;
class Camera;
class CameraController;
class GameManager;
class HexagonController;
class CharactersController;
class SimitController;
class UIManager;
class PathAssist;
class NumberSpacing;
class SoundManager;
class ServiceAdvertisement;
class AdsNetwork;
struct AdUnitIds;
class FlatPicture;
class DailyPuzzle;
class DailyPack;
class Log;
class NavSurface;

// The walking surface a build has of its own: Detour in the native builds; null in the browser
// build, whose front end gives the page's one.
std::unique_ptr<NavSurface> DefaultNavSurface(Log* log);
// Gives the world the island's navigation (its hexagon size and walkable height) on `surface`.
void SetIslandNavigation(World& world, std::unique_ptr<NavSurface> surface);

struct GameSceneOptions {
  AdsNetwork* ads = nullptr;         // no ads service when null
  const AdUnitIds* adUnits = nullptr;
  const DailyPack* dailyPack = nullptr;  // the pack built into the game when null
};

class GameScene {
 public:
  GameScene(World& world, const GameSceneOptions& options = {});
  GameScene(const GameScene&) = delete;
  GameScene& operator=(const GameScene&) = delete;

  World& world;
  SceneAssets assets;
  Camera* camera = nullptr;
  CameraController* cameraController = nullptr;
  HexagonController* hexagonController = nullptr;
  CharactersController* charactersController = nullptr;
  SimitController* simitController = nullptr;
  UIManager* uiManager = nullptr;
  NumberSpacing* numberSpacing = nullptr;
  PathAssist* pathAssist = nullptr;
  SoundManager* soundManager = nullptr;
  GameManager* gameManager = nullptr;
  DailyPuzzle* dailyPuzzle = nullptr;
  ServiceAdvertisement* ads = nullptr;
};

}  // namespace hh
