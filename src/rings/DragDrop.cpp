#include "rings/DragDrop.h"

#include "board/HexagonScript.h"
#include "platform/Camera.h"
#include "platform/GameObject.h"
#include "platform/World.h"

namespace hh {

DragDrop::DragDrop(GameObject* owner) : Component(owner) { wantsUpdate = true; }

void DragDrop::Update() {
  // Rings that are not held cost nothing per frame.
  if (!Dragging || !isDragable) return;

  if (!IsTutorialActive) {
    const Ray ray = world().mainCamera()->ScreenPointToRay(world().input().pointerPosition());
    const Vec3 p = ray.GetPoint(distance);
    // Pushed away from the camera by the point's height so the finger does not cover the ring.
    transform().SetPosition({p.x, kHoldHeight, p.z + (p.y + 0.25f)});
  }

  // One frame in every hundred and one is left unprobed.
  if (frameDelayCounter > kProbedFramesPerSkip - 1) {
    frameDelayCounter = 0;
    return;
  }

  // Towards height 0: down while above it, up while below it (the tutorial's flight starts low).
  const Vec3 origin = transform().position();
  direction = Vec3(origin.x, 0.0f, origin.z) - origin;
  const auto result = world().physics().Raycast(Ray{origin, direction}, kProbeLength, layerMask);
  hit = result ? *result : emptyHit;
  if (hit && hit.gameObject() != lastHit.gameObject()) {
    GameObject* before = lastHit.gameObject();
    HexagonScript* beforeTile = before ? before->GetComponent<HexagonScript>() : nullptr;
    LifeSimitHitResultAction(hit.gameObject(), beforeTile);
    lastHit = hit;
  }
  ++frameDelayCounter;
}

void DragDrop::PointerPressed(const PointerData*) {
  if (!isDragable) return;
  DragingAction();
  if (IsTutorialActive) return;
  distance = glm::distance(transform().position(), world().mainCamera()->gameObject->transform.position());
  Dragging = true;
}

void DragDrop::PointerReleased(const PointerData* data) {
  const bool realRelease = !IsTutorialActive && data != nullptr;
  const bool scriptedRelease = IsTutorialActive && data == nullptr;
  if (!isDragable || !(realRelease || scriptedRelease)) return;
  Dragging = false;
  TheLifeSimitHasBeenThrownAction(lastHit.gameObject());
}

void DragDrop::ResetDragDrop() {
  frameDelayCounter = 0;
  distance = 0;
  IsTutorialActive = false;
  Dragging = false;
  isDragable = false;
  direction = Vec3(0);
  hit = emptyHit;
  lastHit = emptyHit;
}

}  // namespace hh
