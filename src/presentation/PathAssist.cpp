#include "presentation/PathAssist.h"

#include <algorithm>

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
// Room between a sum and its boat's number, in the sum's drawn font sizes, and inside the window's
// edges, in screen pixels.
constexpr float kGapEm = 0.25f;
constexpr float kEdge = 12.0f;

// A boat still waiting for its path to be filled: shown, not sailing or sinking.
bool Helped(const HexagonScript& boat) { return boat.Hexagon && boat.Hexagon->shown() && !boat.IsLeavingBoat(); }
}  // namespace

PathAssist::PathAssist(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

std::string PathAssist::SumText(int sum, int capacity) {
  return std::to_string(sum) + " / " + std::to_string(capacity);
}

std::vector<PathAssist::PathSum> PathAssist::Sums() const {
  std::vector<PathSum> out;
  if (!board) return out;
  const auto bases = board->Bases();
  const auto boats = board->Boats();
  for (int c = 0; c < 3; ++c) {
    if (!bases[c] || !boats[c]) continue;
    PathSum p;
    p.colour = c;
    p.boat = boats[c];
    p.capacity = boats[c]->BoatMaximumCapacity;
    // The same count the boat is judged by: the shell characters standing on the path's tiles.
    for (const HexagonScript* h : bases[c]->TheHexagonsAboveThePathsOfTheMainCharacters) {
      // The walk's list ends on the boat itself, which is marked already.
      if (!IsBase(h->ThisHexagonType) && !IsBoat(h->ThisHexagonType)) p.tiles.push_back(h);
      p.sum += static_cast<int>(h->ShellCharactersThatTheHexagonHas.size());
    }
    out.push_back(std::move(p));
  }
  return out;
}

void PathAssist::HideAll() {
  watch.Forget();
  for (FlatPicture* o : Outlines)
    if (o->object->shown()) o->object->SetShown(false);
  for (TextLabel* l : SumLabels)
    if (l && l->object->shown()) l->object->SetShown(false);
}

std::vector<LabelBox> PathAssist::OtherLabels(const Camera& camera) const {
  std::vector<LabelBox> out;
  if (board)
    // Boats' and bases' numbers, and the count a ground tile shows once a ring is on it (not the
    // number of a boat that is leaving).
    for (const HexagonScript* h : board->Hexagons) {
      if (h->IsLeavingBoat()) continue;
      const TextLabel* number = h->HexagonTextOfNumber;
      if (!number || number->text.empty() || !number->object->shownInTree()) continue;
      out.push_back(NumberBox(camera, *number, h->CounterImage));
    }
  return out;
}

Vec3 PathAssist::SumAnchor(const Camera& camera, const HexagonScript& boat, const std::string& text, int place) const {
  const TextLabel* number = boat.HexagonTextOfNumber;
  const Vec3 at = number ? number->placement().position() : boat.placement().position();
  const float perUnit = PixelsPerUnit(camera, at);
  if (!number || perUnit <= 0.0f) return at;
  const LabelBox n = NumberBox(camera, *number, boat.CounterImage);
  const LabelBox sum = SumBox(camera, at, text, kSumSize);  // centred on the number's point
  const Vec2 h = sum.half();
  const float gap = kGapEm * DrawnLabelSize(camera, kSumSize, at) * perUnit;
  // The first ring of places touches the number; the second lies one sum further out.
  const float out = static_cast<float>(place / kSideCount);
  const float gapX = gap + out * 2.0f * h.x, gapY = gap + out * 2.0f * h.y;
  Vec2 centre = n.centre();
  switch (static_cast<Side>(place % kSideCount)) {
    case Side::Above: centre.y = n.hi.y + gapY + h.y; break;
    case Side::Below: centre.y = n.lo.y - gapY - h.y; break;
    case Side::Left: centre.x = n.lo.x - gapX - h.x; break;
    case Side::Right: centre.x = n.hi.x + gapX + h.x; break;
    case Side::AboveLeft: centre = {n.lo.x - h.x - out * h.x, n.hi.y + gapY + h.y}; break;
    case Side::AboveRight: centre = {n.hi.x + h.x + out * h.x, n.hi.y + gapY + h.y}; break;
  }
  const Vec2 move = (centre - sum.centre()) / perUnit;
  const Placement& eye = camera.object->placement;
  return at + eye.right() * move.x + eye.up() * move.y;
}

void PathAssist::PlaceSums(const Camera& camera) {
  // The choice is made for the camera where it starts and where it ends; it is put back after.
  Placement& eye = camera.object->placement;
  const Vec3 now = eye.position();
  // Where the camera starts, where it ends, and two heights between (a place may be clear at both
  // ends and not between).
  const float from = startHeight > 0 ? startHeight : now.y, to = sunkHeight > 0 ? sunkHeight : now.y;
  constexpr int kHeights = 4;
  float heights[kHeights];
  for (int k = 0; k < kHeights; ++k) heights[k] = from + (to - from) * static_cast<float>(k) / (kHeights - 1);
  // What a place costs: leaving the view most, then covering a label, then standing further from
  // the boat's number (per ring of places out) or hiding a base's symbol (the base itself still
  // shows whose it is).
  constexpr int kOutOfView = 100, kOnLabel = 10, kFurther = 2, kOnSymbol = 1;
  std::vector<LabelBox> taken[kHeights], symbols[kHeights];
  for (int k = 0; k < kHeights; ++k) {
    eye.SetPosition({now.x, heights[k], now.z});
    taken[k] = OtherLabels(camera);
    if (board)
      for (const HexagonScript* h : board->Hexagons)
        if (IsBase(h->ThisHexagonType) && h->Hexagon && h->Hexagon->shownInTree())
          symbols[k].push_back(BaseTabBox(camera, h->placement().position()));
  }
  // The promotion bubble shows only at the start, where it stands still on the screen.
  if (const ScreenRect* bubble = ui ? ui->ShownPromotionPanel() : nullptr)
    taken[0].push_back(BubbleBox(bubble->position, bubble->size));

  bool labelled[3] = {false, false, false};
  for (const PathSum& p : Sums()) {
    TextLabel* label = SumLabels[p.colour];
    // A boat that sails away or sinks is done: its path needs no more help.
    if (!label || !Helped(*p.boat)) continue;
    label->text = SumText(p.sum, p.capacity);
    label->size = kSumSize;
    label->color = PathColours[p.colour];
    Vec3 best{0};
    LabelBox bestBoxes[kHeights];
    int fewest = -1;
    for (int place = 0; place < kPlaceCount && fewest != 0; ++place) {
      eye.SetPosition({now.x, heights[0], now.z});
      const Vec3 at = SumAnchor(camera, *p.boat, label->text, place);
      int faults = kFurther * (place / kSideCount);
      LabelBox boxes[kHeights];
      for (int k = 0; k < kHeights; ++k) {
        eye.SetPosition({now.x, heights[k], now.z});
        boxes[k] = SumBox(camera, at, label->text, kSumSize);
        const auto covers = [&](const std::vector<LabelBox>& all) {
          return static_cast<int>(
              std::count_if(all.begin(), all.end(), [&](const LabelBox& b) { return b.Overlaps(boxes[k]); }));
        };
        faults += kOnLabel * covers(taken[k]) + kOnSymbol * covers(symbols[k]);
        const ScreenArea v = camera.VisibleArea();
        const float top = viewTop > 0 ? std::min(v.max.y, viewTop) : v.max.y;
        if (boxes[k].lo.x < v.min.x + kEdge || boxes[k].hi.x > v.max.x - kEdge || boxes[k].lo.y < v.min.y + kEdge ||
            boxes[k].hi.y > top - kEdge)
          faults += kOutOfView;
      }
      if (fewest < 0 || faults < fewest) {
        fewest = faults;
        best = at;
        std::copy(std::begin(boxes), std::end(boxes), std::begin(bestBoxes));
      }
    }
    label->placement().SetPosition(best);
    for (int k = 0; k < kHeights; ++k) taken[k].push_back(bestBoxes[k]);
    if (!label->object->shown()) label->object->SetShown(true);
    labelled[p.colour] = true;
  }
  eye.SetPosition(now);
  for (int c = 0; c < 3; ++c)
    if (SumLabels[c] && !labelled[c] && SumLabels[c]->object->shown()) SumLabels[c]->object->SetShown(false);
}

void PathAssist::EveryFrame() {
  if (!ui || !ui->assistEnabled) {
    HideAll();
    return;
  }
  size_t used = 0;
  const std::vector<PathSum> sums = Sums();
  for (const PathSum& p : sums) {
    if (!Helped(*p.boat)) continue;
    for (const HexagonScript* tile : p.tiles) {
      if (used >= Outlines.size()) break;
      if (tile->IsTheBroken) continue;
      FlatPicture* o = Outlines[used++];
      const Vec3 c = tile->placement().position();
      o->placement().SetPosition({c.x, kOutlineHeight, c.z});
      o->color = PathColours[p.colour];
      if (!o->object->shown()) o->object->SetShown(true);
    }
  }
  for (size_t i = used; i < Outlines.size(); ++i)
    if (Outlines[i]->object->shown()) Outlines[i]->object->SetShown(false);
  if (const Camera* camera = world().mainCamera()) {
    InputsNow(*camera, sums, watch.Now());
    if (!watch.Changed()) return;
    PlaceSums(*camera);
    watch.Done();
  }
}

void PathAssist::InputsNow(const Camera& camera, const std::vector<PathSum>& sums, FrameInputs& in) const {
  const Placement::ReadOnlyScope still;  // only read: nothing moves
  const Vec3 eye = camera.object->placement.position();
  const Vec3 look = camera.object->placement.forward();
  in.numbers.insert(in.numbers.end(), {startHeight, sunkHeight, viewTop, eye.x, eye.z, look.x, look.y, look.z,
                                       camera.fieldOfView, camera.screenWidth, camera.screenHeight, camera.viewAspect});
  // Without both heights the camera's own height stands for them.
  if (startHeight <= 0 || sunkHeight <= 0) in.numbers.push_back(eye.y);
  const ScreenRect* bubble = ui ? ui->ShownPromotionPanel() : nullptr;
  in.pictures.push_back(bubble);
  if (bubble) in.numbers.insert(in.numbers.end(), {bubble->position.x, bubble->position.y, bubble->size.x, bubble->size.y});
  if (!board) return;
  for (const HexagonScript* h : board->Hexagons) {
    // The numbers where the spacing has put them this frame, and the bases' symbols.
    const TextLabel* number = h->HexagonTextOfNumber;
    const bool shown = number && !h->IsLeavingBoat() && !number->text.empty() && number->object->shownInTree();
    in.numbers.push_back(shown ? 1.0f : 0.0f);
    if (shown) {
      const Vec3 at = number->placement().position();
      in.numbers.insert(in.numbers.end(), {at.x, at.y, at.z, number->size, number->placement().worldScale().x});
      in.texts.push_back(number->text);
      const FlatPicture* badge = h->CounterImage;
      const bool badgeShown = badge && badge->object->shownInTree() && badge->sprite;
      in.pictures.push_back(badgeShown ? badge->sprite : nullptr);
      if (badgeShown) {
        const Vec3 b = badge->placement().position();
        in.numbers.insert(in.numbers.end(), {b.x, b.y, b.z, badge->size.x, badge->size.y});
      }
    }
    const bool base = IsBase(h->ThisHexagonType) && h->Hexagon && h->Hexagon->shownInTree();
    in.numbers.push_back(base ? 1.0f : 0.0f);
    if (base) {
      const Vec3 at = h->placement().position();
      in.numbers.insert(in.numbers.end(), {at.x, at.y, at.z});
    }
  }
  // What each sum says and whether its boat is still there.
  for (const PathSum& p : sums) {
    in.numbers.insert(in.numbers.end(), {static_cast<float>(p.colour), static_cast<float>(p.sum),
                                         static_cast<float>(p.capacity), Helped(*p.boat) ? 1.0f : 0.0f});
  }
}

}  // namespace hh
