/*
 * Carries one board tile through a level: it takes on a kind, lights up under a ring, finds the
 * tiles on the way to a boat, sails off or falls, and goes blank again. SetHexagonProperties shows
 * the look of the new kind without hiding every earlier one, so ResetHexagon has to come between
 * two kinds. IsTheBroken is the state shared with the characters, which read it on contact to know
 * that they must fall. StartUp has to run before the first reset, because it stores the place the
 * tile returns to.
 */
#include "board/HexagonScript.h"

#include <algorithm>
#include <string>

#include "model/GameConstants.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/navigation/Navigation.h"

namespace hh {

void HexagonScript::Show(ModelLook* r, bool shown) {
  if (r) r->object->SetShown(shown);
}

void HexagonScript::StartUp() { startPos = placement().position(); }

void HexagonScript::SetHexagonProperties(HexagonTypeEnum kind, int boatMaximumCapacity) {
  ThisHexagonType = kind;
  BoatMaximumCapacity = boatMaximumCapacity;
  if (Hexagon) Hexagon->SetShown(true);
  if (HexagonCollider) HexagonCollider->enabled = true;
  // ResetHexagon turns the obstacle on while the tile is out of play; here it goes off whatever
  // the kind.
  if (navigationObstacle) navigationObstacle->SetEnabled(false);

  auto plain = [&](const Material* mat, int capacity) {
    Show(HexagonRenderer, true);
    if (HexagonRenderer) HexagonRenderer->material = mat;
    ThisHexagonMaximumShellCharacterCapacity = capacity;
  };
  // Swaps the tile's own mesh for a special model. A null material leaves the model's own in
  // place, as for the black tile, and capacity 0 keeps rings off.
  auto model = [&](ModelLook* shown, const Material* mat) {
    Show(HexagonRenderer, false);
    Show(shown, true);
    if (shown && mat) shown->material = mat;
    ThisHexagonMaximumShellCharacterCapacity = 0;
  };
  auto boat = [&](const Material* mat, const Sprite* badge) {
    model(BoatModelRenderer, mat);
    if (CounterImage) CounterImage->sprite = badge;
  };
  switch (kind) {
    case HexagonTypeEnum::Sand:
      plain(SandMat, kSandCapacity);
      break;
    // Wood fits neither helper: it has a separate mesh like the models, yet it takes a ring like
    // plain ground.
    case HexagonTypeEnum::Wood:
      Show(HexagonRenderer, false);
      Show(WoodHexagonRenderer, true);
      ThisHexagonMaximumShellCharacterCapacity = kWoodCapacity;
      break;
    case HexagonTypeEnum::Stone:
      plain(StoneMat, kStoneCapacity);
      break;
    case HexagonTypeEnum::Black:
      model(BlackModelRenderer, nullptr);
      break;
    case HexagonTypeEnum::GreenBase:
      model(BaseHexagonRenderer, GreenMat);
      break;
    case HexagonTypeEnum::RedBase:
      model(BaseHexagonRenderer, RedMat);
      break;
    case HexagonTypeEnum::PurpleBase:
      model(BaseHexagonRenderer, PurpleMat);
      break;
    case HexagonTypeEnum::GreenBoat:
      boat(BoatGreenMat, GreenCounterSprite);
      break;
    case HexagonTypeEnum::RedBoat:
      boat(BoatRedMat, RedCounterSprite);
      break;
    case HexagonTypeEnum::PurpleBoat:
      boat(BoatPurpleMat, PurpleCounterSprite);
      break;
    case HexagonTypeEnum::none:
      break;
  }
  if (IsBoat(kind) && HexagonTextOfNumber) {
    HexagonTextOfNumber->object->SetShown(true);
    HexagonTextOfNumber->text = std::to_string(BoatMaximumCapacity);
    StartSequence(SetTextRotationDelay());
  }
  // Holds the places still free, which CharacterScript::ContactStarted counts down. Starting at 4,
  // four passengers board and the fifth finds 0.
  NumberOfCharactersBoatHexagonHas = BoatMaximumCapacity;
}

void HexagonScript::ResetHexagon() {
  placement().SetPosition(startPos);
  placement().SetRotation(Quat(1, 0, 0, 0));
  if (navigationObstacle) navigationObstacle->SetEnabled(true);
  if (Hexagon) Hexagon->SetShown(false);
  if (HexagonCollider) HexagonCollider->enabled = false;
  if (HexagonTextOfNumber) {
    HexagonTextOfNumber->text = "0";
    HexagonTextOfNumber->object->SetShown(false);
    HexagonTextOfNumber->placement().SetOffsetAngles({30, 30, 0});
  }
  if (CounterImage) CounterImage->sprite = DefaultCounterSprite;
  Show(WoodHexagonRenderer, false);
  Show(BoatModelRenderer, false);
  Show(BaseHexagonRenderer, false);
  Show(BlackModelRenderer, false);
  NumberOfBaseCharacters = 0;
  NumberOfCharactersBoatHexagonHas = 0;
  HowManyCharacterGroupsWillPassThrough = 0;
  IsTheBroken = false;
  CharacterGroupToPass.clear();
  ThisHexagonType = HexagonTypeEnum::none;
  ShellCharactersThatTheHexagonHas.clear();
  TheHexagonsAboveThePathsOfTheMainCharacters.clear();
  // IsLeavingBoat tests this pointer, so a tile reused as a boat would otherwise count as one
  // already under way.
  BoatMoveSequence = nullptr;
  BoatMaximumCapacity = 0;
  maxDistance = 0;
  direction = Vec3(0);
  thisPosition = Vec3(0);
  hits.clear();
  // Left filled, this list could make the next level's path analysis skip hits as already counted.
  addedHits.clear();
  HexagonHighlightDeactivate();
}

void HexagonScript::HexagonHighlightActivate(bool ready) {
  Show(HighlightRenderer, true);
  // The colour is chosen on the first call only. Later calls keep it, even with a different
  // answer, until HexagonHighlightDeactivate clears the flag.
  if (!isHaveEmission) {
    if (HighlightRenderer) HighlightRenderer->material = ready ? HighlightBlue : HighlightRed;
    isHaveEmission = true;
  }
}

void HexagonScript::HexagonHighlightDeactivate() {
  Show(HighlightRenderer, false);
  isHaveEmission = false;
}

void HexagonScript::PointerClicked(const PointerData*) {
  // The characters, not ThrownSimit, tell whether a ring lies here, because ResetHexagon leaves
  // ThrownSimit as it was.
  if (!ShellCharactersThatTheHexagonHas.empty()) HexagonReplacementAction(this, ThrownSimit);
}

void HexagonScript::HexagonFalling() {
  // Set before the callback and the shake, so listeners already see a broken tile and the end of
  // the shake knows to drop it.
  IsTheBroken = true;
  TheHexagonIsBrokenAction();
  ShakeHexagon();
}

Sequence HexagonScript::HexagonFallingDelay(float delay) {
  co_await WaitSeconds{delay};
  HexagonFalling();
}

void HexagonScript::ShakeHexagon() {
  auto shake = world().tweens().ShakePosition(&placement(), 0.5f, 0.15f, 10, 90.0f, true);
  shake->WithEase(Ease::Linear)->WhenDone([this] {
    // Only a broken tile drops after the shake. If a reset has cleared the flag in the meantime,
    // the tile stays on the board.
    if (!IsTheBroken) return;
    world().tweens().MoveY(&placement(), placement().position().y - 20.0f, 1.5f);
  });
}

void HexagonScript::BoatIsOnTheMove() {
  if (IsTheBroken) return;
  const Vec3 f = placement().forward();
  BoatMoveSequence = world().tweens().CreateSequence();
  // The vector comes from the heading alone, without the boat's position: a forward of (0, 0, 1)
  // gives (0, -0.25, 15).
  auto move = world().tweens().Move(&placement(), Vec3(15.0f * f.x, -0.25f, 15.0f * f.z), 10.0f);
  move->WithEase(Ease::Linear);
  BoatMoveSequence->Append(move);
}

void HexagonScript::CalculationOfHexagonsAboveThePathsOfTheMainCharacters(Vec3 target) {
  const Vec3 p = placement().position();
  // Both ends are put at height 0.4, so the ray runs level. From (-3, 0, 0) to (3, 0, 0) it starts
  // at (-3, 0.4, 0), points along (6, 0, 0) and reaches 6 units, to the boat's centre.
  thisPosition = Vec3(p.x, 0.4f, p.z);
  direction = Vec3(target.x - p.x, 0.0f, target.z - p.z);
  maxDistance = glm::distance(Vec3(p.x, 0.4f, p.z), Vec3(target.x, 0.4f, target.z));
  hits = world().physics().AllHits(Ray{thisPosition, direction}, maxDistance, kPickableLayers, true);
  for (const RayHit& hit : hits) {
    if (std::find(addedHits.begin(), addedHits.end(), hit) != addedHits.end()) continue;
    addedHits.push_back(hit);
    if (auto* h = hit.object()->Find<HexagonScript>()) {
      TheHexagonsAboveThePathsOfTheMainCharacters.push_back(h);
      // Counts the bases whose path crosses this tile: two crossing paths give 2.
      // UseShellCharacters lowers it with each group and gives up the tile's characters when it
      // reaches 0.
      h->HowManyCharacterGroupsWillPassThrough += 1;
      h->CharacterGroupToPass.push_back(ThisHexagonType);
    }
  }
}

Sequence HexagonScript::SetTextRotationDelay() {
  co_await WaitSeconds{0.1};
  // The label faces the fixed camera: the yaw is the y part of the tile's rotation quaternion read
  // as degrees, which stays within a degree of zero for any heading.
  if (HexagonTextOfNumber)
    HexagonTextOfNumber->placement().SetAngles({30.0f, placement().rotation().y, 0.0f});
}

}  // namespace hh
