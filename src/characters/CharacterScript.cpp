/*
 * Turns a character's contacts with tiles into falling, boarding or reports to the controller,
 * with whoIsThis deciding which of them apply. ContactStarted and ContactEnded keep
 * touchingHexagons current, and ReportIfStandingInOwnBoat judges from that list whether a main
 * character has arrived, so the list must be updated before the report. Boarding and falling each
 * finish in a short sequence on the character, which ResetCharacter stops before the character is
 * used again.
 */
#include "characters/CharacterScript.h"

#include <algorithm>
#include <string>

#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/navigation/Navigation.h"

namespace hh {

namespace {

HexagonScript* TileOf(CollisionBox* other) {
  // Gives null for a missing collider and for one that belongs to no tile; the contact handlers
  // ignore both.
  return other ? other->object->Find<HexagonScript>() : nullptr;
}

// The boat a passenger of this role may board.
bool BoardsThisBoat(WhoIsThisCharacterEnum role, HexagonTypeEnum boat) {
  return (boat == HexagonTypeEnum::PurpleBoat && role == WhoIsThisCharacterEnum::PurpleCharacter) ||
         (boat == HexagonTypeEnum::RedBoat && role == WhoIsThisCharacterEnum::RedCharacter) ||
         (boat == HexagonTypeEnum::GreenBoat && role == WhoIsThisCharacterEnum::GreenCharacter);
}

// The boat a main character of this role walks to.
bool IsOwnBoatOfMain(WhoIsThisCharacterEnum role, HexagonTypeEnum boat) {
  return (boat == HexagonTypeEnum::GreenBoat && role == WhoIsThisCharacterEnum::BaseGreenCharacter) ||
         (boat == HexagonTypeEnum::RedBoat && role == WhoIsThisCharacterEnum::BaseRedCharacter) ||
         (boat == HexagonTypeEnum::PurpleBoat && role == WhoIsThisCharacterEnum::BasePurpleCharacter);
}

}  // namespace

void CharacterScript::ResetCharacter() {
  StopAllSequences();
  // The spawn wait runs on the controller; a leftover one would later move this reused character
  // to an old spawn place.
  if (pathQuestioningOwner) pathQuestioningOwner->StopAllSequences();
  if (CharacterRenderer) CharacterRenderer->material = DefaultMaterial;
  if (NavigationAgent) {
    // The path is dropped while the agent is still enabled and on the surface; the agent is
    // switched off only afterwards.
    if (NavigationAgent->OnSurface()) {
      NavigationAgent->ClearPath();
      NavigationAgent->SetStopped(true);
    }
    NavigationAgent->SetEnabled(false);
  }
  whoIsThis = WhoIsThisCharacterEnum::ShellCharacter;
  oneFalling = false;
  tookAPlaceInTheBoat = false;
  touchingHexagons.clear();
  placement().SetPosition(Vec3(0.0f));
  placement().SetRotation(Quat(1, 0, 0, 0));
  // BoatFull hangs characters under their boat. Without this step a reused character would still
  // move with that tile.
  placement().SetParent(thisIsPattent, true);
  object->SetShown(false);
}

void CharacterScript::CharacterMove(Vec3 destination) {
  if (!NavigationAgent) return;
  if (NavigationAgent->OnSurface()) NavigationAgent->ClearPath();
  NavigationAgent->SetDestination(Vec3(destination.x, 0.0f, destination.z));
}

void CharacterScript::CharacterStop() {
  if (NavigationAgent && NavigationAgent->OnSurface()) NavigationAgent->SetStopped(true);
}

void CharacterScript::CharacterAnimatorController(AnimatorParametersEnum whichAnimation, bool animationState) {
  // A hidden animator takes no flag, so a caller has to show the character before it sets an
  // animation.
  if (!CharacterAnimation || !CharacterAnimation->object->shown()) return;
  CharacterAnimation->SetFlag(ToString(whichAnimation), animationState);
}

bool CharacterScript::IsMainCharacter() const {
  return whoIsThis == WhoIsThisCharacterEnum::BaseGreenCharacter ||
         whoIsThis == WhoIsThisCharacterEnum::BaseRedCharacter ||
         whoIsThis == WhoIsThisCharacterEnum::BasePurpleCharacter;
}

void CharacterScript::ContactStarted(CollisionBox* other) {
  HexagonScript* tile = TileOf(other);
  if (!tile) return;
  if (std::find(touchingHexagons.begin(), touchingHexagons.end(), tile) == touchingHexagons.end())
    touchingHexagons.push_back(tile);

  // Shell characters are left out here, but ContactKept has no such test, so they fall once their
  // contact with a broken tile lasts. oneFalling keeps a character that touches two broken tiles
  // from falling twice.
  if (whoIsThis != WhoIsThisCharacterEnum::ShellCharacter && tile->IsTheBroken && !oneFalling) {
    FallingCharacter();
    oneFalling = true;
  }

  if (BoardsThisBoat(whoIsThis, tile->ThisHexagonType)) {
    // Crowding passengers leave and re-enter the boat's volume; the place is taken once.
    if (tookAPlaceInTheBoat) return;
    // With 2 free places, the first two passengers take them and the third raises
    // TheBoatWillSinkAction.
    if (tile->NumberOfCharactersBoatHexagonHas > 0) {
      tile->NumberOfCharactersBoatHexagonHas -= 1;
      tookAPlaceInTheBoat = true;
      // The place is taken at once and only the arrival is reported later, so passengers who crowd
      // in during the delay already see the reduced number.
      StartSequence(BoatEnteredDelay(tile));
      if (tile->HexagonTextOfNumber)
        tile->HexagonTextOfNumber->text = std::to_string(tile->NumberOfCharactersBoatHexagonHas);
    } else {
      TheBoatWillSinkAction(tile);
    }
    return;
  }

  if (IsMainCharacter() && IsOwnBoatOfMain(whoIsThis, tile->ThisHexagonType)) ReportIfStandingInOwnBoat();
}

void CharacterScript::ContactKept(CollisionBox* other) {
  HexagonScript* tile = TileOf(other);
  if (!tile) return;
  if (tile->IsTheBroken && !oneFalling) {
    FallingCharacter();
    oneFalling = true;
  }
}

void CharacterScript::ContactEnded(CollisionBox* other) {
  HexagonScript* tile = TileOf(other);
  if (!tile) return;
  // The tile has to leave the list before the report below, or its shell characters would still
  // hold that report back.
  touchingHexagons.erase(std::remove(touchingHexagons.begin(), touchingHexagons.end(), tile),
                         touchingHexagons.end());
  if (!IsMainCharacter()) return;
  // Comes before the arrival report, so that passengers added in answer to this callback are
  // already counted when the controller asks whether the group picked up anyone.
  if (!tile->IsTheBroken && !tile->ShellCharactersThatTheHexagonHas.empty())
    DetectedHexagonWithShellCharacterAction(tile, this);
  ReportIfStandingInOwnBoat();
}

// May report the same boat more than once; the controller keeps only the first. A main character
// touching both its boat and a tile with shell characters reports nothing yet: leaving that tile
// calls this again, and then the boat is reported.
void CharacterScript::ReportIfStandingInOwnBoat() {
  if (!IsMainCharacter()) return;
  HexagonScript* boat = nullptr;
  for (HexagonScript* t : touchingHexagons) {
    if (IsOwnBoatOfMain(whoIsThis, t->ThisHexagonType)) {
      boat = t;
      continue;
    }
    // Leaving this tile may still hand the group passengers; wait for that.
    if (!t->IsTheBroken && !t->ShellCharactersThatTheHexagonHas.empty()) return;
  }
  if (boat) MainCharacterReachedTheBoatAction(boat, this);
}

void CharacterScript::FallingCharacter() {
  // The walk ends now, but the agent stays enabled until CharacterFallingDelay is ready to drop
  // the character.
  if (NavigationAgent && NavigationAgent->OnSurface()) {
    NavigationAgent->ClearPath();
    NavigationAgent->SetStopped(true);
  }
  StartSequence(CharacterFallingDelay());
  FallingCharacterAction(this);
}

Sequence CharacterScript::CharacterFallingDelay() {
  // As long as the shake in HexagonScript::ShakeHexagon, so the character drops at about the same
  // time as its tile.
  co_await WaitSeconds{0.5};
  // The agent steers the same placement that the tween moves down, so it goes off first.
  if (NavigationAgent) NavigationAgent->SetEnabled(false);
  world().tweens().MoveY(&placement(), placement().position().y - 20.0f, 2.0f);
}

Sequence CharacterScript::BoatEnteredDelay(HexagonScript* whichBoat) {
  co_await WaitSeconds{0.25};
  EnteredTheBoatAction(whichBoat, this);
}

}  // namespace hh
