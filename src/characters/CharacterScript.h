#pragma once
// One character of the pool: a main character on a base, a shell character on a tile, or a passenger
// walking to its boat. It reacts to the tiles its trigger box touches: it falls with a broken tile,
// takes a place in the boat of its colour, and as a main character reports each tile with shell
// characters that it leaves.
#include <vector>

#include "model/Enums.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/media/Render.h"
#include "platform/physics/Physics.h"

namespace hh {

class HexagonScript;
class NavAgent;

class CharacterScript : public Component, public ContactListener {
 public:
  using Component::Component;

  // Set up by the template.
  ModelLook* CharacterRenderer = nullptr;
  AnimationFlags* CharacterAnimation = nullptr;
  const Material* DefaultMaterial = nullptr;
  CollisionBox* CharacterBoxColider = nullptr;
  NavAgent* NavigationAgent = nullptr;

  WhoIsThisCharacterEnum whoIsThis = WhoIsThisCharacterEnum::ShellCharacter;
  Placement* thisIsPattent = nullptr;
  bool oneFalling = false;

  Callback<HexagonScript*, CharacterScript*> DetectedHexagonWithShellCharacterAction;
  Callback<HexagonScript*, CharacterScript*> EnteredTheBoatAction;
  Callback<CharacterScript*> FallingCharacterAction;
  Callback<HexagonScript*> TheBoatWillSinkAction;
  // A main character stands in its own boat and no tile it still touches can hand its group more
  // passengers (lets a group that picked up nobody still settle its boat).
  Callback<HexagonScript*, CharacterScript*> MainCharacterReachedTheBoatAction;

  // Working state (kept visible for tests and tools).
  // A passenger takes one place at most, however often it leaves and re-enters its boat's volume.
  bool tookAPlaceInTheBoat = false;
  // Tiles the trigger box touches now, in the order the contacts started.
  std::vector<HexagonScript*> touchingHexagons;
  // Owns this character's wait for the walkable surface (started by the controller), so a reset
  // can stop exactly that wait.
  Component* pathQuestioningOwner = nullptr;

  void ResetCharacter();
  void CharacterMove(Vec3 destination);
  void CharacterStop();
  void CharacterAnimatorController(AnimatorParametersEnum whichAnimation, bool animationState);

  void ContactStarted(CollisionBox* other) override;
  void ContactKept(CollisionBox* other) override;
  void ContactEnded(CollisionBox* other) override;

  Sequence CharacterFallingDelay();

 private:
  void FallingCharacter();
  Sequence BoatEnteredDelay(HexagonScript* whichBoat);
  bool IsMainCharacter() const;
  void ReportIfStandingInOwnBoat();
};

}  // namespace hh
