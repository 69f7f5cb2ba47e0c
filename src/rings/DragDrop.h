#pragma once
// Input of one life ring: press and release on the ring, following the pointer while held, and a
// per-frame probe of what lies under the ring. It knows nothing of tiles beyond passing on the tile
// component of the object that was under the ring before. A finger would cover the ring, so a ring
// pressed by touch floats a little beyond it; under a mouse it sits right at the cursor.
#include <cstdint>

#include "model/GameConstants.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/media/Input.h"
#include "platform/physics/Physics.h"

namespace hh {

class SceneObject;
class HexagonScript;

class DragDrop : public Component, public PointerHandler {
 public:
  static constexpr float kHoldHeight = 1.0f;
  static constexpr float kProbeLength = 3.0f;
  static constexpr int kProbedFramesPerSkip = 100;

  explicit DragDrop(SceneObject* owner);

  bool IsTutorialActive = false;
  bool Dragging = false;
  bool isDragable = false;

  // Working state (kept visible for tests and tools).
  int frameDelayCounter = 0;
  float distance = 0;
  uint32_t layerMask = LayerBit(kTileLayer) | LayerBit(kSurfaceLayer);
  PointerKind pointerKind = PointerKind::Touch;  // of the press that holds the ring
  Vec3 direction{0};
  RayHit hit;
  RayHit lastHit;
  const RayHit emptyHit{};

  // The object now under the ring, and the tile component of the one under it before (or none).
  Callback<SceneObject*, HexagonScript*> LifeSimitHitResultAction;
  // The object under the ring when it was let go, or none.
  Callback<SceneObject*> TheLifeSimitHasBeenThrownAction;
  Callback<> DragingAction;

  void EveryFrame() override;
  void PointerPressed(const PointerData* data) override;
  // With no pointer data this is the tutorial's scripted release. A real release counts only while
  // the ring is held: a ring put back meanwhile is not thrown by the late release.
  void PointerReleased(const PointerData* data) override;
  void PointerCancelled(const PointerData* data) override;
  // Lets go of a ring held by the player over nothing, so it goes back to wait.
  void CancelDrag();
  void ResetDragDrop();
};

}  // namespace hh
