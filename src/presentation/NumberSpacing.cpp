#include "presentation/NumberSpacing.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "platform/world/World.h"
#include "presentation/LabelSpace.h"
#include "presentation/UIManager.h"

namespace hh {

namespace {
// A boat's number goes down in small steps; a count moves over its top in larger ones.
constexpr float kStep = 0.05f, kCountStep = 0.1f;

// Puts a tile's number (and its badge) `step` steps from where it stands by itself: a boat's
// number lower towards the boat; any other tile's forward (towards the camera) or back over its
// top, since it floats just above the heads of the crowd there. False when the number can go no
// further.
bool PlaceNumber(HexagonScript& tile, int step) {
  const bool boat = IsBoat(tile.ThisHexagonType);
  // A boat's number only goes down; another tile's forward and back in turn: 0, +1, -1, +2, -2...
  const int along = boat ? step : (step % 2 == 1 ? (step + 1) / 2 : -(step / 2));
  const float by = (boat ? kStep : kCountStep) * static_cast<float>(along);
  const Vec3 offset = boat ? Vec3(0, NumberSpacing::kNumberHeight - by, 0) : Vec3(0, NumberSpacing::kNumberHeight, -by);
  if (boat ? offset.y < NumberSpacing::kLowestNumber : std::abs(by) > NumberSpacing::kFurthestOverTop + 1e-4f)
    return false;
  for (Placement* p : {&tile.HexagonTextOfNumber->object->placement, &tile.CounterImage->object->placement})
    p->offset = offset;
  return true;
}

const ScreenRect* ShownBubble(const UIManager* ui) { return ui ? ui->ShownPromotionPanel() : nullptr; }
}  // namespace

NumberSpacing::NumberSpacing(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

void NumberSpacing::Space(const Camera& camera) {
  if (!board) return;
  std::vector<HexagonScript*> shown;
  for (HexagonScript* h : board->Hexagons) {
    // A leaving boat's number keeps the place it had.
    if (!h->HexagonTextOfNumber || !h->CounterImage || h->IsLeavingBoat()) continue;
    PlaceNumber(*h, 0);  // a hidden number waits where it stands by itself
    if (h->HexagonTextOfNumber->object->shownInTree()) shown.push_back(h);
  }
  // Far numbers first, a row from left to right: a near number gives way to the ones behind it.
  std::sort(shown.begin(), shown.end(), [](const HexagonScript* a, const HexagonScript* b) {
    const Vec3 p = a->placement().position(), q = b->placement().position();
    return p.z != q.z ? p.z > q.z : p.x < q.x;
  });
  Placement& eye = camera.object->placement;
  const Vec3 now = eye.position();
  const float heights[2] = {startHeight > 0 ? startHeight : now.y, sunkHeight > 0 ? sunkHeight : now.y};
  std::vector<LabelBox> placed[2];
  // The bubble shows for a few seconds at the start, where it stands still on the screen.
  if (const ScreenRect* bubble = ShownBubble(ui)) placed[0].push_back(BubbleBox(bubble->position, bubble->size));
  for (HexagonScript* tile : shown) {
    LabelBox boxes[2];
    for (int step = 0; PlaceNumber(*tile, step); ++step) {
      bool clear = true;
      for (int k = 0; k < 2; ++k) {
        eye.SetPosition({now.x, heights[k], now.z});
        {
          // Nothing moves while the box is worked out: each pose is checked once.
          const Placement::ReadOnlyScope still;
          boxes[k] = NumberBox(camera, *tile->HexagonTextOfNumber, tile->CounterImage);
        }
        clear = clear && std::none_of(placed[k].begin(), placed[k].end(),
                                      [&](const LabelBox& b) { return b.Overlaps(boxes[k]); });
      }
      if (clear) break;
    }
    // A number with no clear place stays at the last it tried (its boxes were measured there).
    for (int k = 0; k < 2; ++k) placed[k].push_back(boxes[k]);
  }
  eye.SetPosition(now);
}

void NumberSpacing::InputsNow(const Camera& camera, FrameInputs& in) const {
  const Placement::ReadOnlyScope still;  // the tiles' poses are read, nothing moves
  const Vec3 eye = camera.object->placement.position();
  const Vec3 look = camera.object->placement.forward();
  in.numbers.insert(in.numbers.end(), {startHeight, sunkHeight, eye.x, eye.z, look.x, look.y, look.z, camera.fieldOfView,
                                       camera.screenWidth, camera.screenHeight, camera.viewAspect});
  in.pictures.push_back(board);
  if (!board) return;
  const ScreenRect* bubble = ShownBubble(ui);
  in.pictures.push_back(bubble);
  if (bubble) in.numbers.insert(in.numbers.end(), {bubble->position.x, bubble->position.y, bubble->size.x, bubble->size.y});
  for (const HexagonScript* h : board->Hexagons) {
    if (!h->HexagonTextOfNumber || !h->CounterImage) continue;
    // A hidden number stands at the one height and a leaving boat's where it was; only that is
    // needed to know that.
    const bool leaving = h->IsLeavingBoat(), shown = !leaving && h->HexagonTextOfNumber->object->shownInTree();
    in.numbers.push_back(leaving ? 2.0f : shown ? 1.0f : 0.0f);
    if (!shown) continue;
    const TextLabel& number = *h->HexagonTextOfNumber;
    const FlatPicture& badge = *h->CounterImage;
    // The tile sorts the numbers; the number and its badge hang from the tile's visual, which a
    // boat turns and moves (a ground tile's visual stands still on its tile, which does not turn).
    const Vec3 tile = h->placement().position();
    in.numbers.insert(in.numbers.end(), {tile.x, tile.y, tile.z});
    const Placement* numberParent = number.object->placement.parent();
    const Placement* badgeParent = badge.object->placement.parent();
    const bool boat = IsBoat(h->ThisHexagonType);
    for (const Placement* p : {numberParent, badgeParent == numberParent ? nullptr : badgeParent}) {
      if (!p || !boat) continue;
      const Placement::WorldPose& pose = p->worldPose();
      in.numbers.insert(in.numbers.end(), {pose.position.x, pose.position.y, pose.position.z, pose.rotation.w,
                                           pose.rotation.x, pose.rotation.y, pose.rotation.z, pose.scale.x,
                                           pose.scale.y, pose.scale.z});
    }
    in.numbers.insert(in.numbers.end(), {number.size, badge.size.x, badge.size.y});
    in.numbers.push_back(badge.object->shownInTree() ? 1.0f : 0.0f);
    in.pictures.push_back(badge.sprite);
    in.texts.push_back(number.text);
  }
}

void NumberSpacing::EveryFrame() {
  const Camera* camera = world().mainCamera();
  if (!camera) return;
  InputsNow(*camera, watch.Now());
  if (!watch.Changed()) return;
  Space(*camera);
  watch.Done();
}

}  // namespace hh
