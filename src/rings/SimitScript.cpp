#include "rings/SimitScript.h"

#include <string>

#include "board/BoardLayout.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Render.h"
#include "rings/DragDrop.h"

namespace hh {

void SimitScript::StartUp() {
  // Once per ring: a pooled ring keeps these when it is reused.
  dragDrop->LifeSimitHitResultAction.Add(this, &SimitScript::LifeSimitHitResult);
  dragDrop->TheLifeSimitHasBeenThrownAction.Add(this, &SimitScript::TheLifeSimitHasBeenThrown);
  dragDrop->DragingAction.Add(this, &SimitScript::Draging);
}

void SimitScript::CreateSimit(int numberOfShellCharacterInSimit) {
  // A count beyond the template's figures is a level fault: at() stops here with out_of_range.
  for (int i = 0; i < numberOfShellCharacterInSimit; ++i)
    Lifesavers.at(static_cast<size_t>(i))->object->SetShown(true);
  NumberOfShellCharacterInSimit = numberOfShellCharacterInSimit;
  NumberOfShellCharacterInSimitText->text = std::to_string(numberOfShellCharacterInSimit);
  StartPos = placement().position();
  object->SetShown(true);
}

void SimitScript::TutorialActivateChecker(Vec3 hexagonPos) {
  // The probe runs during the flight so the release knows the tile under the ring.
  dragDrop->Dragging = true;
  // It ends where it is seen over the tile's top, as a ring the player holds would be.
  const Vec3 over = DragDrop::HoldPointOver(world(), Vec3(hexagonPos.x, board::kWalkableHeight, hexagonPos.z));
  world()
      .tweens()
      .Move(&placement(), over, 2.0f)
      ->WhenDone([this] {
        dragDrop->PointerReleased(nullptr);
        dragDrop->Dragging = false;
        TutorialHandDeactivatorAction();
      });
}

void SimitScript::ToUsedSimit() { object->SetShown(false); }

void SimitScript::BackToStart() {
  // The ring is a child of the ring controller; the start is taken relative to it.
  placement().offset = Vec3(StartPos.x, kReturnHeight, StartPos.z);
}

void SimitScript::ReplaceSimit() {
  BackToStart();
  // Put back while held: not let go on the tile it was over, which must not stay lit.
  if (dragDrop->Dragging) dragDrop->LeaveWhatIsUnder();
  dragDrop->Dragging = false;
  object->SetShown(true);
}

void SimitScript::ResetSimit() {
  NumberOfShellCharacterInSimit = 0;
  NumberOfShellCharacterInSimitText->text.clear();
  StartPos = Vec3(0);
  dragDrop->ResetDragDrop();
  object->SetShown(false);
  for (Placement* figure : Lifesavers) figure->object->SetShown(false);
}

void SimitScript::LifeSimitHitResult(SceneObject* hexgonUnderneathTheLifeSimit,
                                     HexagonScript* theOldHexagonBelowTheLifeSimit) {
  LifeSimitHitResultAction(hexgonUnderneathTheLifeSimit, theOldHexagonBelowTheLifeSimit,
                           NumberOfShellCharacterInSimit);
}

void SimitScript::TheLifeSimitHasBeenThrown(SceneObject* theGroundWhereTheLifeSimitIsLeft) {
  DraggingEndAction();
  if (!theGroundWhereTheLifeSimitIsLeft || theGroundWhereTheLifeSimitIsLeft->layer != kTileLayer) {
    BackToStart();
    return;
  }
  ToUsedSimit();
  TheLifeSimitHasBeenThrownAction(theGroundWhereTheLifeSimitIsLeft, this, NumberOfShellCharacterInSimit);
}

void SimitScript::Draging() { DragingAction(this); }

}  // namespace hh
