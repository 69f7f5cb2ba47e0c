#pragma once
// Input of one life ring: press and release on the ring, following the pointer while held, and a
// per-frame probe of what lies under the ring. It knows nothing of tiles beyond passing on the tile
// component of the object that was under the ring before.
//
// What the player sees is what counts: the held ring floats at the hold height on the camera's line
// of sight through the point of the island it is seen over, and its probe follows that line, so the
// tile it is drawn over is the tile it is let go on, whatever the row and the camera's height. Under
// a mouse that point is the one under the cursor; a finger would cover it, so under a finger it
// lies a little more than a tile further back. While the pointer is still the point stays, and the
// ring with it, as the camera sinks.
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
  // The line of sight from the hold height to the water is longer than the drop straight down.
  static constexpr float kSightProbeLength = 12.0f;
  // How far beyond the point under a finger the ring is seen: the whole tile it is over stays
  // clear of the fingertip (a tile reaches 1/sqrt(3) from its centre along the rows).
  static constexpr float kFingerLift = 1.2f;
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
  // The point of the island's top the held ring is seen over, and the pointer it was taken from.
  Vec3 aim{0};
  Vec2 aimPointer{0};
  bool aimed = false;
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
  // The ring goes back without being let go on what it was over: the tile under it hears that
  // nothing is there any more (its light goes out), and the next drag starts afresh.
  void LeaveWhatIsUnder();
  // Where a ring at the hold height is seen over `ground` (a point of the island's top) from the
  // main camera now; `ground` itself when the camera is not above the hold height.
  static Vec3 HoldPointOver(World& world, Vec3 ground);
  void ResetDragDrop();
};

}  // namespace hh
