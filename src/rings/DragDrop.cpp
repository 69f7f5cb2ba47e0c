#include "rings/DragDrop.h"

#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"

namespace hh {

DragDrop::DragDrop(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

void DragDrop::EveryFrame() {
  // Rings that are not held cost nothing per frame.
  if (!Dragging || !isDragable) return;

  if (!IsTutorialActive) {
    const Ray ray = world().mainCamera()->RayThrough(world().input().pointerPosition());
    if (pointerKind == PointerKind::Mouse) {
      // Where the cursor's ray crosses the hold height: drawn under the cursor.
      if (ray.direction.y < 0.0f && ray.origin.y > kHoldHeight) {
        const Vec3 p = ray.GetPoint((kHoldHeight - ray.origin.y) / ray.direction.y);
        placement().SetPosition({p.x, kHoldHeight, p.z});
      }
    } else {
      const Vec3 p = ray.GetPoint(distance);
      // Pushed away from the camera by the point's height so the finger does not cover the ring.
      placement().SetPosition({p.x, kHoldHeight, p.z + (p.y + 0.25f)});
    }
  }

  // One frame in every hundred and one is left unprobed.
  if (frameDelayCounter > kProbedFramesPerSkip - 1) {
    frameDelayCounter = 0;
    return;
  }

  // Towards height 0: down while above it, up while below it (the tutorial's flight starts low).
  const Vec3 origin = placement().position();
  direction = Vec3(origin.x, 0.0f, origin.z) - origin;
  const auto result = world().physics().FirstHit(Ray{origin, direction}, kProbeLength, layerMask);
  hit = result ? *result : emptyHit;
  if (hit && hit.object() != lastHit.object()) {
    SceneObject* before = lastHit.object();
    HexagonScript* beforeTile = before ? before->Find<HexagonScript>() : nullptr;
    LifeSimitHitResultAction(hit.object(), beforeTile);
    lastHit = hit;
  }
  ++frameDelayCounter;
}

void DragDrop::PointerPressed(const PointerData* data) {
  if (!isDragable) return;
  DragingAction();
  if (IsTutorialActive) return;
  distance = glm::distance(placement().position(), world().mainCamera()->object->placement.position());
  pointerKind = data ? data->kind : PointerKind::Touch;
  Dragging = true;
}

void DragDrop::PointerReleased(const PointerData* data) {
  const bool realRelease = !IsTutorialActive && data != nullptr && Dragging;
  const bool scriptedRelease = IsTutorialActive && data == nullptr;
  if (!isDragable || !(realRelease || scriptedRelease)) return;
  Dragging = false;
  TheLifeSimitHasBeenThrownAction(lastHit.object());
}

void DragDrop::PointerCancelled(const PointerData*) { CancelDrag(); }

void DragDrop::CancelDrag() {
  // The tutorial's flight is not the player's to cancel.
  if (!isDragable || !Dragging || IsTutorialActive) return;
  Dragging = false;
  TheLifeSimitHasBeenThrownAction(nullptr);
}

void DragDrop::ResetDragDrop() {
  frameDelayCounter = 0;
  distance = 0;
  IsTutorialActive = false;
  Dragging = false;
  isDragable = false;
  pointerKind = PointerKind::Touch;
  direction = Vec3(0);
  hit = emptyHit;
  lastHit = emptyHit;
}

}  // namespace hh
