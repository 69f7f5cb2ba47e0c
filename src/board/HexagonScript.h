#pragma once
// One hexagon tile of the board. The tile object stays active for the whole run; its visible part
// (`Hexagon`) is shown while the tile belongs to a level.
#include <vector>

#include "model/Enums.h"
#include "platform/core/Callback.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"
#include "platform/media/Input.h"
#include "platform/media/Render.h"
#include "platform/physics/Physics.h"

namespace hh {

class SimitScript;
class CharacterScript;
class NavObstacle;

class HexagonScript final : public Component, public PointerHandler {
 public:
  using Component::Component;

  // Set up by the scene.
  SceneObject* Hexagon = nullptr;
  TextLabel* HexagonTextOfNumber = nullptr;
  FlatPicture* CounterImage = nullptr;
  CollisionBox* HexagonCollider = nullptr;
  // Enabled while the tile is out of play, so it is the reverse of the visible part and the
  // collider.
  NavObstacle* navigationObstacle = nullptr;
  ModelLook* BoatModelRenderer = nullptr;
  ModelLook* BlackModelRenderer = nullptr;
  ModelLook* BaseHexagonRenderer = nullptr;
  ModelLook* WoodHexagonRenderer = nullptr;
  ModelLook* HexagonRenderer = nullptr;
  ModelLook* HighlightRenderer = nullptr;
  const Sprite* DefaultCounterSprite = nullptr;
  const Sprite* GreenCounterSprite = nullptr;
  const Sprite* RedCounterSprite = nullptr;
  const Sprite* PurpleCounterSprite = nullptr;
  const Material* SandMat = nullptr;
  const Material* StoneMat = nullptr;
  const Material* GreenMat = nullptr;
  const Material* RedMat = nullptr;
  const Material* PurpleMat = nullptr;
  const Material* HighlightRed = nullptr;
  const Material* HighlightBlue = nullptr;
  const Material* BoatGreenMat = nullptr;
  const Material* BoatRedMat = nullptr;
  const Material* BoatPurpleMat = nullptr;
  std::vector<Placement*> CharacterSpawnPositions;

  // Level state.
  int NumberOfBaseCharacters = 0;
  int NumberOfCharactersBoatHexagonHas = 0;
  // Raised by bases whose line to their boat hits this tile; it grows together with
  // CharacterGroupToPass.
  int HowManyCharacterGroupsWillPassThrough = 0;
  int BoatMaximumCapacity = 0;
  // Largest ring the tile accepts: 8 for sand, 4 for wood, 12 for stone, and 0 for bases, boats
  // and Black.
  int ThisHexagonMaximumShellCharacterCapacity = 0;
  bool IsTheBroken = false;
  // Meaningful while the tile has shell characters; the code tests that list before it passes this
  // pointer on.
  SimitScript* ThrownSimit = nullptr;
  // Holds base kinds, not boat kinds, in the order in which the bases traced their lines.
  std::vector<HexagonTypeEnum> CharacterGroupToPass;
  HexagonTypeEnum ThisHexagonType = HexagonTypeEnum::none;
  std::vector<CharacterScript*> ShellCharactersThatTheHexagonHas;
  // Filled on a base tile with the tiles its own line hit.
  std::vector<HexagonScript*> TheHexagonsAboveThePathsOfTheMainCharacters;

  Callback<> TheHexagonIsBrokenAction;
  Callback<HexagonScript*, SimitScript*> HexagonReplacementAction;

  // Working state (kept visible for tests and tools).
  bool isHaveEmission = false;
  Vec3 startPos{0};
  TweenPtr BoatMoveSequence;
  // A boat that sails away or sinks: it is done, and the labels about it no longer give way to it.
  bool IsLeavingBoat() const { return IsBoat(ThisHexagonType) && (BoatMoveSequence || IsTheBroken); }
  float maxDistance = 0;
  Vec3 thisPosition{0};
  Vec3 direction{0};
  std::vector<RayHit> hits;
  std::vector<RayHit> addedHits;

  void StartUp() override;
  void SetHexagonProperties(HexagonTypeEnum thisHexagonTypeParameters, int boatMaximumCapacityParameters);
  void ResetHexagon();
  void HexagonHighlightActivate(bool IsTheSimitReadyForTheBreakthrough);
  void HexagonHighlightDeactivate();
  void PointerClicked(const PointerData* data) override;
  void HexagonFalling();
  Sequence HexagonFallingDelay(float delay);
  void ShakeHexagon();
  void BoatIsOnTheMove();
  void CalculationOfHexagonsAboveThePathsOfTheMainCharacters(Vec3 targetBoatPosition);
  Sequence SetTextRotationDelay();

 private:
  static void Show(ModelLook* r, bool shown);
};

}  // namespace hh
