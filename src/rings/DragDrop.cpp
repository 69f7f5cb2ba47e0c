#include "rings/DragDrop.h"

#include "board/BoardLayout.h"
#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"

namespace hh {

DragDrop::DragDrop(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

namespace {

// Where a ray from the camera meets the island's top, if it goes down to it.
bool OnTop(const Ray& ray, Vec3& out) {
  if (ray.direction.y >= -1e-6f || ray.origin.y <= board::kWalkableHeight) return false;
  out = ray.GetPoint((board::kWalkableHeight - ray.origin.y) / ray.direction.y);
  return true;
}

}  // namespace

Vec3 DragDrop::HoldPointOver(World& world, Vec3 ground) {
  const Camera* camera = world.mainCamera();
  if (!camera) return ground;
  const Vec3 eye = camera->object->placement.position();
  if (eye.y <= kHoldHeight || ground.y >= kHoldHeight) return ground;
  return glm::mix(eye, ground, (eye.y - kHoldHeight) / (eye.y - ground.y));
}

void DragDrop::EveryFrame() {
  // Rings that are not held cost nothing per frame.
  if (!Dragging || !isDragable) return;
  Camera* camera = world().mainCamera();

  if (!IsTutorialActive && camera) {
    const Vec2 pointer = world().input().pointerPosition();
    // A still pointer keeps the point the ring is seen over, so the sinking camera moves nothing.
    Vec3 ground;
    if ((!aimed || pointer != aimPointer) && OnTop(camera->RayThrough(pointer), ground)) {
      if (pointerKind == PointerKind::Touch) ground.z += kFingerLift;
      aim = ground;
      aimPointer = pointer;
      aimed = true;
    }
    if (aimed) placement().SetPosition(HoldPointOver(world(), aim));
  }

  // One frame in every hundred and one is left unprobed.
  if (frameDelayCounter > kProbedFramesPerSkip - 1) {
    frameDelayCounter = 0;
    return;
  }

  // Along the line of sight through the ring: what it is seen over is what lies under it.
  const Vec3 origin = placement().position();
  direction = camera ? origin - camera->object->placement.position() : Vec3(0, -origin.y, 0);
  const auto result = world().physics().FirstSeenHit(Ray{origin, direction}, kSightProbeLength, layerMask,
                                                     DrawnShape::Part::Ground);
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
  aimed = false;  // the ring goes to the pointer at once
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
  LeaveWhatIsUnder();
  TheLifeSimitHasBeenThrownAction(nullptr);
}

void DragDrop::LeaveWhatIsUnder() {
  SceneObject* before = lastHit.object();
  hit = emptyHit;
  lastHit = emptyHit;
  if (before) LifeSimitHitResultAction(nullptr, before->Find<HexagonScript>());
}

void DragDrop::ResetDragDrop() {
  frameDelayCounter = 0;
  distance = 0;
  IsTutorialActive = false;
  Dragging = false;
  isDragable = false;
  pointerKind = PointerKind::Touch;
  direction = Vec3(0);
  aim = Vec3(0);
  aimPointer = Vec2(0);
  aimed = false;
  hit = emptyHit;
  lastHit = emptyHit;
}

}  // namespace hh
