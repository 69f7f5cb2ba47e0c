#include "presentation/NumberSpacing.h"

#include <algorithm>
#include <utility>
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
      // A hidden number keeps its height and places no box; a height that is not clear where the
      // camera starts is given up for the next one down, whatever the sunk camera sees.
      if (!shown) break;
      const bool lowest = height - kStep < kLowestBoatNumber;
      bool clear = true;
      for (int k = 0; k < 2 && (clear || lowest); ++k) {
        eye.SetPosition({now.x, heights[k], now.z});
        {
          // Nothing moves while the box is worked out: each pose is checked once.
          const Placement::ReadOnlyScope still;
          boxes[k] = NumberBox(camera, *boat->HexagonTextOfNumber, boat->CounterImage);
        }
        clear = clear && std::none_of(placed[k].begin(), placed[k].end(),
                                      [&](const LabelBox& b) { return b.Overlaps(boxes[k]); });
      }
      if (clear || lowest) break;
      height -= kStep;
    }
    if (shown)
      for (int k = 0; k < 2; ++k) placed[k].push_back(boxes[k]);
  }
  eye.SetPosition(now);
}

void NumberSpacing::InputsNow(const Camera& camera, Inputs& in) const {
  // Nothing moves while the inputs are read: each pose is checked once.
  const Placement::ReadOnlyScope still;
  in.numbers.clear();
  in.pictures.clear();
  in.texts.clear();
  const Vec3 eye = camera.object->placement.position();
  const Vec3 look = camera.object->placement.forward();
  in.numbers.insert(in.numbers.end(), {startHeight, sunkHeight, eye.x, eye.z, look.x, look.y, look.z, camera.fieldOfView,
                                       camera.screenWidth, camera.screenHeight, camera.viewAspect});
  in.pictures.push_back(board);
  if (!board) return;
  for (const HexagonScript* h : board->Hexagons) {
    if (!h->HexagonTextOfNumber || !h->CounterImage) continue;
    // Any other tile's number stands at the one height; only the kind is needed to know that.
    in.numbers.push_back(static_cast<float>(h->ThisHexagonType));
    if (!IsBoat(h->ThisHexagonType)) continue;
    const TextLabel& number = *h->HexagonTextOfNumber;
    const FlatPicture& badge = *h->CounterImage;
    // The tile sorts the boats; the number and its badge hang from the tile's visual, which moves
    // with a sailing or sinking boat.
    const Vec3 tile = h->placement().position();
    in.numbers.insert(in.numbers.end(), {tile.x, tile.y, tile.z});
    for (const Placement* p : {number.object->placement.parent(), badge.object->placement.parent()}) {
      if (!p) continue;
      const Placement::WorldPose& pose = p->worldPose();
      in.numbers.insert(in.numbers.end(), {pose.position.x, pose.position.y, pose.position.z, pose.rotation.w,
                                           pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.scale.x,
                                           pose.scale.y, pose.scale.z});
    }
    in.numbers.insert(in.numbers.end(), {number.size, badge.size.x, badge.size.y});
    in.numbers.push_back(number.object->shownInTree() ? 1.0f : 0.0f);
    in.numbers.push_back(badge.object->shownInTree() ? 1.0f : 0.0f);
    in.pictures.push_back(badge.sprite);
    in.texts.push_back(number.text);
  }
}

void NumberSpacing::EveryFrame() {
  const Camera* camera = world().mainCamera();
  if (!camera) return;
  InputsNow(*camera, inputsNow);
  if (spaced && inputsNow == spacedFor) return;
  Space(*camera);
  std::swap(spacedFor, inputsNow);
  spaced = true;
}

}  // namespace hh
