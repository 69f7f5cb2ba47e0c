#include "presentation/PathAssist.h"

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "presentation/UIManager.h"

namespace hh {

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
  for (FlatPicture* o : Outlines)
    if (o->object->shown()) o->object->SetShown(false);
  for (TextLabel* l : SumLabels)
    if (l && l->object->shown()) l->object->SetShown(false);
}

void PathAssist::EveryFrame() {
  if (!ui || !ui->assistEnabled) {
    HideAll();
    return;
  }
  size_t used = 0;
  bool labelled[3] = {false, false, false};
  for (const PathSum& p : Sums()) {
    // A boat that has sailed or sunk is done: its path needs no more help.
    if (!p.boat->Hexagon || !p.boat->Hexagon->shown()) continue;
    for (const HexagonScript* tile : p.tiles) {
      if (used >= Outlines.size()) break;
      if (tile->IsTheBroken) continue;
      FlatPicture* o = Outlines[used++];
      const Vec3 c = tile->placement().position();
      o->placement().SetPosition({c.x, kOutlineHeight, c.z});
      o->color = PathColours[p.colour];
      if (!o->object->shown()) o->object->SetShown(true);
    }
    if (TextLabel* label = SumLabels[p.colour]) {
      const Vec3 b = p.boat->placement().position();
      label->placement().SetPosition({b.x, b.y + kLabelHeight, b.z});
      label->text = SumText(p.sum, p.capacity);
      if (!label->object->shown()) label->object->SetShown(true);
      labelled[p.colour] = true;
    }
  }
  for (size_t i = used; i < Outlines.size(); ++i)
    if (Outlines[i]->object->shown()) Outlines[i]->object->SetShown(false);
  for (int c = 0; c < 3; ++c)
    if (SumLabels[c] && !labelled[c] && SumLabels[c]->object->shown()) SumLabels[c]->object->SetShown(false);
}

}  // namespace hh
