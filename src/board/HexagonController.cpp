/*
 * Turns the board's fixed set of tiles into the current level and takes it apart again.
 * HexagonCreator configures one tile at a time and notes the bases and boats; a base may come
 * before its boat, so its path analysis waits in a sequence. Decisions about thrown rings leave as
 * callbacks for other objects to carry out. ResetHexagons belongs between two levels, since it
 * undoes the callback links and pointers that HexagonCreator sets.
 */
#include "board/HexagonController.h"

#include <stdexcept>
#include <string>

#include "model/LevelData.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"

namespace hh {

void HexagonController::HexagonCreator(int row, int column, HexagonTypeEnum hexagonType, int boattMaximumCapacity,
                                       int numberOfBaseCharacters) {
  const int index = GridIndex(row, column);
  // The test runs before any state is touched, so a position outside the board throws and leaves
  // the level as it was.
  if (index < 0 || index >= static_cast<int>(Hexagons.size()))
    throw std::out_of_range("grid index " + std::to_string(index) + " is outside the board");
  editedHexagon = Hexagons[static_cast<size_t>(index)];
  editedHexagon->SetHexagonProperties(hexagonType, boattMaximumCapacity);
  switch (hexagonType) {
    case HexagonTypeEnum::Sand:
    case HexagonTypeEnum::Wood:
    case HexagonTypeEnum::Stone: {
      const std::string key = ToString(hexagonType);
      if (!world().settings().HasKey(key)) {
        HexagonToBeIntroducedAction(editedHexagon);
        world().settings().SetInt(key, 1);
      }
      break;
    }
    case HexagonTypeEnum::GreenBase:
    case HexagonTypeEnum::RedBase:
    case HexagonTypeEnum::PurpleBase:
      if (hexagonType == HexagonTypeEnum::GreenBase) GreenBase = editedHexagon;
      if (hexagonType == HexagonTypeEnum::RedBase) RedBase = editedHexagon;
      if (hexagonType == HexagonTypeEnum::PurpleBase) PurpleBase = editedHexagon;
      editedHexagon->NumberOfBaseCharacters = numberOfBaseCharacters;
      // The analysis needs the boat's position, and the boat may not have been created yet.
      StartSequence(CalculationOfHexagonsAboveThePathsOfTheMainCharactersWaitUntil(hexagonType, editedHexagon));
      break;
    case HexagonTypeEnum::GreenBoat:
      GreenBoat = editedHexagon;
      break;
    case HexagonTypeEnum::RedBoat:
      RedBoat = editedHexagon;
      break;
    case HexagonTypeEnum::PurpleBoat:
      PurpleBoat = editedHexagon;
      break;
    case HexagonTypeEnum::Black:
    case HexagonTypeEnum::none:
      break;
  }
  // Black and none tiles reach this point too, so they fall with the rest in SinkingOfBoats.
  createdHexagons.push_back(editedHexagon);
  editedHexagon->TheHexagonIsBrokenAction.Add(this, &HexagonController::TheHexagonIsBroken);
  editedHexagon->HexagonReplacementAction.AddFrom(HexagonReplacementAction);
}

bool HexagonController::SimitIsReadyForBreakthrough(HexagonScript* tile, int n) {
  // The limit is inclusive: a tile of capacity 3 takes a ring of 3 and refuses one of 4. The kind
  // has to be tested as well, because bases, boats and black tiles have capacity 0, which a count
  // of 0 would pass.
  return IsGround(tile->ThisHexagonType) && n <= tile->ThisHexagonMaximumShellCharacterCapacity;
}

void HexagonController::HexagonHighlightActivator(HexagonScript* tile, int n) {
  // A black tile lights up too, but in the refusing colour.
  if (IsGround(tile->ThisHexagonType) || tile->ThisHexagonType == HexagonTypeEnum::Black)
    tile->HexagonHighlightActivate(SimitIsReadyForBreakthrough(tile, n));
}

void HexagonController::TheLifeSimitHasBeenThrown(HexagonScript* tile, SimitScript* ring, int n) {
  if (IsGround(tile->ThisHexagonType) || tile->ThisHexagonType == HexagonTypeEnum::Black)
    tile->HexagonHighlightDeactivate();
  if (SimitIsReadyForBreakthrough(tile, n)) {
    // The held ring goes back before ThrownSimit is overwritten; afterwards the tile would no
    // longer know which ring to return.
    if (!tile->ShellCharactersThatTheHexagonHas.empty()) TheLifeSimitwasNotThrownAction(tile, tile->ThrownSimit);
    tile->ThrownSimit = ring;
    TheLifeSimitHasBeenThrownAction(tile, n);
  } else {
    // A refused ring also costs the tile the one it holds: both are sent back, the old one first.
    if (!tile->ShellCharactersThatTheHexagonHas.empty()) TheLifeSimitwasNotThrownAction(tile, tile->ThrownSimit);
    TheLifeSimitwasNotThrownAction(tile, ring);
  }
}

void HexagonController::BoatEscape(HexagonScript* whichBoat) {
  if (!whichBoat->IsTheBroken) whichBoat->BoatIsOnTheMove();
  TheBoatHasMoved();
}

void HexagonController::SinkingOfBoats() {
  for (HexagonScript* tile : createdHexagons) {
    if (tile == GreenBoat || tile == RedBoat || tile == PurpleBoat) continue;
    const float delay = world().random().Range(0.0f, 1.1f);
    // The wait runs on the tile, not on the controller, so the tile's StopAllSequences in
    // ResetHexagons can cancel it.
    tile->StartSequence(tile->HexagonFallingDelay(delay));
  }
}

void HexagonController::TheHexagonIsBroken() { TheHexagonIsBrokenAction(); }

void HexagonController::ResetHexagons() {
  editedHexagon = nullptr;
  GreenBoat = RedBoat = PurpleBoat = nullptr;
  GreenBase = RedBase = PurpleBase = nullptr;
  createdHexagons.clear();
  // Goes through Hexagons rather than createdHexagons, so tiles the last level did not use are
  // brought to the same blank state.
  for (HexagonScript* tile : Hexagons) {
    // Falls still pending from a sunk island would otherwise break a tile of the next level.
    tile->StopAllSequences();
    tile->ResetHexagon();
    tile->TheHexagonIsBrokenAction.Remove(this, &HexagonController::TheHexagonIsBroken);
    tile->HexagonReplacementAction.RemoveFrom(HexagonReplacementAction);
  }
}

Sequence HexagonController::CalculationOfHexagonsAboveThePathsOfTheMainCharactersWaitUntil(
    HexagonTypeEnum hexagonType, HexagonScript* baseHexagon) {
  if (hexagonType == HexagonTypeEnum::GreenBase) {
    // The member is read afresh at each check, so the base and its boat can be created in either
    // order. BoatHexagonsCreated is raised once for each base whose wait ends: a level with two
    // such bases raises it twice.
    co_await WaitUntil{[this] { return GreenBoat != nullptr; }};
    baseHexagon->CalculationOfHexagonsAboveThePathsOfTheMainCharacters(GreenBoat->placement().position());
    BoatHexagonsCreated();
  }
  if (hexagonType == HexagonTypeEnum::RedBase) {
    co_await WaitUntil{[this] { return RedBoat != nullptr; }};
    baseHexagon->CalculationOfHexagonsAboveThePathsOfTheMainCharacters(RedBoat->placement().position());
    BoatHexagonsCreated();
  }
  if (hexagonType == HexagonTypeEnum::PurpleBase) {
    co_await WaitUntil{[this] { return PurpleBoat != nullptr; }};
    baseHexagon->CalculationOfHexagonsAboveThePathsOfTheMainCharacters(PurpleBoat->placement().position());
    BoatHexagonsCreated();
  }
}

}  // namespace hh
