#include "rings/SimitController.h"

#include <algorithm>

#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "rings/DragDrop.h"

namespace hh {

void SimitController::SimitCreator(int numberOfShellCharacterInSimit, Vec3 hexagonPositionsAvailableForSimit) {
  SimitScript* ring = nullptr;
  if (!availableSimits.empty()) {
    ring = availableSimits.front();
    availableSimits.pop_front();
  } else {
    ring = SimitPref.Copy(world(), &placement());
  }
  editedSimit = ring;
  createdSimits.push_back(ring);
  thrownSimits.push_back(ring);

  ring->LifeSimitHitResultAction.AddFrom(LifeSimitHitResultAction);
  ring->TheLifeSimitHasBeenThrownAction.Add(this, &SimitController::TheLifeSimitHasBeenThrown);
  ring->TutorialHandDeactivatorAction.AddFrom(TutorialHandDeactivatorAction);
  ring->DraggingEndAction.Add(this, &SimitController::DraggingEnd);
  ring->DragingAction.Add(this, &SimitController::ObjectDraging);

  // Rings wait low in the water whatever the height of the tile they were given.
  ring->placement().SetPosition(
      Vec3(hexagonPositionsAvailableForSimit.x, kCreateHeight, hexagonPositionsAvailableForSimit.z));
  ring->CreateSimit(numberOfShellCharacterInSimit);
}

void SimitController::ReplaceSimit(SimitScript* simitThatCannotBeSent) {
  simitThatCannotBeSent->ReplaceSimit();
  if (std::find(thrownSimits.begin(), thrownSimits.end(), simitThatCannotBeSent) == thrownSimits.end())
    thrownSimits.push_back(simitThatCannotBeSent);
}

void SimitController::CannotBePlaced() {
  if (dragingSimit) dragingSimit->ReplaceSimit();
}

void SimitController::Dragable(bool isDragable) {
  // A ring held as the rings lock goes back to wait: locked, its release would be ignored, and once
  // unlocked it would float after a pointer that no longer holds it.
  if (!isDragable && dragingSimit) dragingSimit->dragDrop->CancelDrag();
  for (SimitScript* ring : createdSimits) ring->dragDrop->isDragable = isDragable;
}

void SimitController::ResetAllSimit() {
  editedSimit = nullptr;
  // A ring held through a Restart goes to the pool with the others; kept here, a later fail or
  // result screen would put that pooled ring back on show.
  dragingSimit = nullptr;
  thrownSimits.clear();
  for (SimitScript* ring : createdSimits) {
    ring->ResetSimit();
    // Undo every subscription made when the ring was set up, so a reused ring carries one set only.
    ring->LifeSimitHitResultAction.RemoveFrom(LifeSimitHitResultAction);
    ring->TheLifeSimitHasBeenThrownAction.Remove(this, &SimitController::TheLifeSimitHasBeenThrown);
    ring->TutorialHandDeactivatorAction.RemoveFrom(TutorialHandDeactivatorAction);
    ring->DraggingEndAction.Remove(this, &SimitController::DraggingEnd);
    ring->DragingAction.Remove(this, &SimitController::ObjectDraging);
    availableSimits.push_back(ring);
  }
  createdSimits.clear();
}

void SimitController::TheLifeSimitHasBeenThrown(SceneObject* theGroundWhereTheLifeSimitIsLeft,
                                                SimitScript* SimitThatCannotBeSent,
                                                int theNumberOfCharactersInLifeSimit) {
  HexagonScript* tile = theGroundWhereTheLifeSimitIsLeft->Find<HexagonScript>();
  if (!tile) return;
  auto it = std::find(thrownSimits.begin(), thrownSimits.end(), SimitThatCannotBeSent);
  if (it != thrownSimits.end()) thrownSimits.erase(it);
  if (thrownSimits.empty()) StartSequence(InvokeAllSimitUsedActionDelay());
  // The board answers within this call; refused or displaced rings come back through ReplaceSimit.
  TheLifeSimitHasBeenThrownAction(tile, SimitThatCannotBeSent, theNumberOfCharactersInLifeSimit);
}

void SimitController::ObjectDraging(SimitScript* dragingObjectParameter) { dragingSimit = dragingObjectParameter; }

void SimitController::DraggingEnd() { dragingSimit = nullptr; }

Sequence SimitController::InvokeAllSimitUsedActionDelay() {
  // Gives a refusal of the last throw time to put the ring back on the list first.
  co_await WaitSeconds{kAllSimitsUsedDelay};
  if (thrownSimits.empty()) AllSimitsUsed();
}

}  // namespace hh
