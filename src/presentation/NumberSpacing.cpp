#include "presentation/NumberSpacing.h"

#include <algorithm>
#include <vector>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/media/Camera.h"
#include "platform/world/World.h"
#include "presentation/LabelSpace.h"

namespace hh {

namespace {
constexpr float kStep = 0.05f;

void SetHeight(HexagonScript& boat, float height) {
  for (Placement* p : {&boat.HexagonTextOfNumber->object->placement, &boat.CounterImage->object->placement})
    p->offset.y = height;
}
}  // namespace

NumberSpacing::NumberSpacing(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

void NumberSpacing::Space(const Camera& camera) {
  if (!board) return;
  std::vector<HexagonScript*> boats;
  for (HexagonScript* h : board->Hexagons) {
    if (!h->HexagonTextOfNumber || !h->CounterImage) continue;
    if (IsBoat(h->ThisHexagonType)) boats.push_back(h);
    else SetHeight(*h, kNumberHeight);  // a boat's tile of an earlier level
  }
  // Far boats first: a near number gives way to the ones behind it.
  std::sort(boats.begin(), boats.end(), [](const HexagonScript* a, const HexagonScript* b) {
    return a->placement().position().z > b->placement().position().z;
  });
  Placement& eye = camera.object->placement;
  const Vec3 now = eye.position();
  const float heights[2] = {startHeight > 0 ? startHeight : now.y, sunkHeight > 0 ? sunkHeight : now.y};
  std::vector<LabelBox> placed[2];
  for (HexagonScript* boat : boats) {
    const bool shown = boat->HexagonTextOfNumber->object->shownInTree();
    float height = kNumberHeight;
    LabelBox boxes[2];
    for (;;) {
      SetHeight(*boat, height);
      bool clear = true;
      for (int k = 0; k < 2; ++k) {
        eye.SetPosition({now.x, heights[k], now.z});
        boxes[k] = NumberBox(camera, *boat->HexagonTextOfNumber, boat->CounterImage);
        clear = clear && std::none_of(placed[k].begin(), placed[k].end(),
                                      [&](const LabelBox& b) { return b.Overlaps(boxes[k]); });
      }
      if (clear || !shown || height - kStep < kLowestBoatNumber) break;
      height -= kStep;
    }
    if (shown)
      for (int k = 0; k < 2; ++k) placed[k].push_back(boxes[k]);
  }
  eye.SetPosition(now);
}

void NumberSpacing::EveryFrame() {
  if (const Camera* camera = world().mainCamera()) Space(*camera);
}

}  // namespace hh
