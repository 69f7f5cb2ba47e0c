/*
 * Lends pooled characters to bases, tiles and passing groups, and decides when a group has
 * finished boarding. CharacterQueueEditor places the main characters, SetShellCharacters fills a
 * tile, and UseShellCharacters adds a copy of each shell character to the group that passes.
 * BoatFullAction is raised from CharacterEntersBoat when every picked-up passenger has arrived, or
 * from MainCharacterReachedTheBoat for a group without passengers. The three boat pointers must be
 * set before characters are placed or started, and ResetCharacters clears them.
 */
#include "characters/CharactersController.h"

#include <algorithm>

#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/navigation/Navigation.h"

namespace hh {

namespace {

bool Contains(const std::deque<CharacterScript*>& queue, const CharacterScript* c) {
  return std::find(queue.begin(), queue.end(), c) != queue.end();
}

int PickedUp(const std::vector<CharacterScript*>& group, const std::vector<CharacterScript*>& mains) {
  // Main characters stand in both lists, so the difference is the number of passengers: 3 main
  // characters and 5 copies give 8 - 3 = 5. The sizes become int first, so the subtraction is not
  // done on unsigned values.
  return static_cast<int>(group.size()) - static_cast<int>(mains.size());
}

}  // namespace

void CharactersController::CharacterCreator(int HowManyCharactersWillItCreate) {
  for (int i = 0; i < HowManyCharactersWillItCreate; ++i) {
    CharacterScript* c = CharacterPref.Copy(world(), &placement());
    // A failed copy ends the batch early, so the pool can grow by less than was asked for.
    if (!c) return;
    createdAllCharacters.push_back(c);
    availableCharacters.push_back(c);
    if (c->NavigationAgent) c->NavigationAgent->SetSpeed(CharacterSpeed);
    // The parent that ResetCharacter returns the character to after a boat has carried it.
    c->thisIsPattent = &placement();
    c->DetectedHexagonWithShellCharacterAction.AddFrom(QueryIfCharactersCanGetCharactersFromThisHexagonAction);
    c->EnteredTheBoatAction.Add(this, &CharactersController::CharacterEntersBoat);
    c->FallingCharacterAction.Add(this, &CharactersController::FallingCharacter);
    c->TheBoatWillSinkAction.AddFrom(TheBoatWillSinkAction);
    c->MainCharacterReachedTheBoatAction.Add(this, &CharactersController::MainCharacterReachedTheBoat);
    // Each character gets an owner of its own. If they shared one, resetting a single character
    // would end the spawn waits of the others.
    if (!c->pathQuestioningOwner) c->pathQuestioningOwner = c->object->Add<PathQuestioningOwner>();
  }
}

// Lends from the front while returned characters join at the back, so the one idle longest goes
// first. An empty pool gives null, and callers stop there.
CharacterScript* CharactersController::TakeFromPool() {
  if (availableCharacters.empty()) {
    editingCharacter = nullptr;
    return nullptr;
  }
  editingCharacter = availableCharacters.front();
  availableCharacters.pop_front();
  return editingCharacter;
}

void CharactersController::TopUpBeforeTake() {
  // With 10 left it makes 10 more, and with 11 it makes none, so the pool runs dry only if copies
  // fail.
  if (availableCharacters.size() <= 10) CharacterCreator(10);
}

void CharactersController::CharacterQueueEditor(int howManyCharactersWillBeEdited,
                                                HexagonTypeEnum WhichBaseCharactersWillBeEdited,
                                                const std::vector<Placement*>& spawnPositions) {
  for (int i = 0; i < howManyCharactersWillBeEdited; ++i) {
    // Too few spawn places or characters is a fault of the scene or the caller: stop here.
    if (static_cast<size_t>(i) >= spawnPositions.size() || !spawnPositions[i]) return;
    // There is no top-up on this path: CharacterCreator must already have made enough characters,
    // or the base is left short.
    CharacterScript* c = TakeFromPool();
    if (!c) return;
    if (c->NavigationAgent) c->NavigationAgent->SetEnabled(true);
    mainCharacters.push_back(c);

    std::vector<CharacterScript*>* group = nullptr;
    std::vector<CharacterScript*>* mains = nullptr;
    const Material* material = nullptr;
    WhoIsThisCharacterEnum role = WhoIsThisCharacterEnum::ShellCharacter;
    HexagonScript* boat = nullptr;
    switch (WhichBaseCharactersWillBeEdited) {
      case HexagonTypeEnum::GreenBase:
        group = &greenCharacters, mains = &MainGreenCharacters, material = CharacterGreenMaterial;
        role = WhoIsThisCharacterEnum::BaseGreenCharacter, boat = GreenBoat;
        break;
      case HexagonTypeEnum::RedBase:
        group = &redCharacters, mains = &MainRedCharacters, material = CharacterRedMaterial;
        role = WhoIsThisCharacterEnum::BaseRedCharacter, boat = RedBoat;
        break;
      case HexagonTypeEnum::PurpleBase:
        group = &purpleCharacters, mains = &MainPurpleCharacters, material = CharacterPurpleMaterial;
        role = WhoIsThisCharacterEnum::BasePurpleCharacter, boat = PurpleBoat;
        break;
      default:
        break;
    }
    // A kind that is not a base leaves group null. The character is then shown, but it gets no
    // role, no colour and no spawn wait.
    if (group) {
      group->push_back(c);
      mains->push_back(c);
      if (c->CharacterRenderer) c->CharacterRenderer->material = material;
      c->whoIsThis = role;
      // The controller itself is only the fallback owner, for a character without one of its own.
      Component* owner = c->pathQuestioningOwner ? c->pathQuestioningOwner : this;
      world().sequences().Start(owner, PathQuestioning(c, spawnPositions[i]->position()));
      // Takes over the boat's own heading; it does not turn the character towards the boat.
      if (boat) c->placement().SetRotation(boat->placement().rotation());
    }
    c->object->SetShown(true);
  }
}

Sequence CharactersController::PathQuestioning(CharacterScript* willBeSpawningCharacter, Vec3 spawnPosition) {
  // The agent was enabled only just before and may not be on the surface yet, so the teleport
  // waits for that.
  co_await WaitUntil{[willBeSpawningCharacter] {
    return willBeSpawningCharacter->NavigationAgent && willBeSpawningCharacter->NavigationAgent->OnSurface();
  }};
  willBeSpawningCharacter->NavigationAgent->Teleport(spawnPosition);
}

void CharactersController::StartCharactersMovement(HexagonTypeEnum whichBaseCharactersWillBeStarted) {
  HexagonScript* boat = nullptr;
  std::vector<CharacterScript*>* group = nullptr;
  switch (whichBaseCharactersWillBeStarted) {
    case HexagonTypeEnum::GreenBase:
      boat = GreenBoat, group = &greenCharacters;
      break;
    case HexagonTypeEnum::RedBase:
      boat = RedBoat, group = &redCharacters;
      break;
    case HexagonTypeEnum::PurpleBase:
      boat = PurpleBoat, group = &purpleCharacters;
      break;
    default:
      return;
  }
  if (!boat) return;
  // Listed once, however often the group is started. MainCharacterReachedTheBoat needs the entry
  // to tell a group on its walk from one that has not set out.
  if (std::find(startedGroups.begin(), startedGroups.end(), whichBaseCharactersWillBeStarted) == startedGroups.end())
    startedGroups.push_back(whichBaseCharactersWillBeStarted);
  const Vec3 target = boat->placement().position();
  // The group holds main characters and any passengers, so all of them get the same target.
  for (size_t i = 0; i < group->size(); ++i) CharacterMover((*group)[i], target);
}

void CharactersController::CharacterMover(CharacterScript* willBeMovedCharacter, Vec3 targetDestination) {
  willBeMovedCharacter->CharacterAnimatorController(AnimatorParametersEnum::Run, true);
  willBeMovedCharacter->CharacterMove(targetDestination);
}

void CharactersController::StopAllCharacters() {
  for (CharacterScript* c : createdAllCharacters) {
    c->CharacterStop();
    c->CharacterAnimatorController(AnimatorParametersEnum::Run, false);
  }
}

void CharactersController::ResetCharacters() {
  numberOfCharactersInTheGreenBoat = 0;
  numberOfCharactersInTheRedBoat = 0;
  numberOfCharactersInThePurpleBoat = 0;
  GreenBoat = nullptr;
  RedBoat = nullptr;
  PurpleBoat = nullptr;
  editingCharacter = nullptr;
  disableCharacterCloning = false;
  boatsSettledWithoutPassengers.clear();
  startedGroups.clear();

  // A character queued twice could be lent to two places at once, so each is looked up before it
  // is returned.
  for (const auto* list : {&shellCharacters, &greenCharacters, &redCharacters, &purpleCharacters})
    for (CharacterScript* c : *list)
      if (!Contains(availableCharacters, c)) availableCharacters.push_back(c);

  shellCharacters.clear();
  greenCharacters.clear();
  redCharacters.clear();
  purpleCharacters.clear();
  mainCharacters.clear();
  MainGreenCharacters.clear();
  MainRedCharacters.clear();
  MainPurpleCharacters.clear();

  // Picks up characters that were lent out without entering any of the lists above.
  for (CharacterScript* c : createdAllCharacters)
    if (!Contains(availableCharacters, c)) availableCharacters.push_back(c);
  createdAllCharacters.clear();

  // Runs after the groups are cleared and covers idle characters too, so everything in the queue
  // starts the next level hidden and in the shell role.
  for (CharacterScript* c : availableCharacters) c->ResetCharacter();
}

void CharactersController::SetShellCharacters(HexagonScript* thrownHexagon, int howMuchWillTheSehellCharacterBe) {
  editingCharacter = nullptr;
  if (!thrownHexagon) return;
  for (int i = 0; i < howMuchWillTheSehellCharacterBe; ++i) {
    // A tile with too few standing places is a fault of the scene: stop here.
    if (static_cast<size_t>(i) >= thrownHexagon->CharacterSpawnPositions.size()) return;
    TopUpBeforeTake();
    CharacterScript* c = TakeFromPool();
    if (!c) return;
    shellCharacters.push_back(c);
    // A shell character only stands, and its agent is not turned on here, so its position is set
    // directly.
    c->placement().SetPosition(thrownHexagon->CharacterSpawnPositions[i]->position());
    c->object->SetShown(true);
    c->whoIsThis = WhoIsThisCharacterEnum::ShellCharacter;
    // This list is what marks the tile as holding a ring: HexagonController and the tile's click
    // both test whether it is empty.
    thrownHexagon->ShellCharactersThatTheHexagonHas.push_back(c);
  }
}

void CharactersController::ReplaceShellCharactersOnHexagon(HexagonScript* TheHexagonWillBeReplaces) {
  if (!TheHexagonWillBeReplaces) return;
  for (CharacterScript* c : TheHexagonWillBeReplaces->ShellCharactersThatTheHexagonHas) {
    editingCharacter = c;
    // Taken off the list before it goes back to the queue, so it is not held as both placed and
    // idle.
    shellCharacters.erase(std::remove(shellCharacters.begin(), shellCharacters.end(), c), shellCharacters.end());
    c->ResetCharacter();
    availableCharacters.push_back(c);
  }
  // Cleared only after the loop, which walks this same list. Once empty, the tile counts as free
  // for another ring.
  TheHexagonWillBeReplaces->ShellCharactersThatTheHexagonHas.clear();
}

void CharactersController::UseShellCharacters(HexagonScript* hexagonWhoseCharactersWillBeUsedParameter,
                                              CharacterScript* characterCollidingWithHexagonParameter) {
  HexagonScript* tile = hexagonWhoseCharactersWillBeUsedParameter;
  CharacterScript* passer = characterCollidingWithHexagonParameter;
  if (!tile || !passer) return;
  tile->HowManyCharacterGroupsWillPassThrough -= 1;
  editingCharacter = nullptr;
  // True for the last group to pass. On a tile crossed by two paths the count goes from 2 to 1 for
  // the first group, which leaves the shell characters standing, and to 0 for the second, which
  // uses them up. Both groups get their copies.
  disableCharacterCloning = tile->HowManyCharacterGroupsWillPassThrough == 0;

  // A reference to the tile's own list, so nothing in the loop may add to it or remove from it.
  const std::vector<CharacterScript*>& shells = tile->ShellCharactersThatTheHexagonHas;
  for (size_t i = 0; i < shells.size(); ++i) {
    TopUpBeforeTake();
    CharacterScript* copy = TakeFromPool();
    if (!copy) return;
    // The colour comes from the character passing by, so the copy matches its group.
    if (copy->CharacterRenderer)
      copy->CharacterRenderer->material = passer->CharacterRenderer ? passer->CharacterRenderer->material : nullptr;
    if (copy->NavigationAgent) copy->NavigationAgent->SetEnabled(true);
    copy->object->SetShown(true);
    if (copy->NavigationAgent) {
      // The agent may still be stopped from an earlier use, since ResetCharacter and BoatFull both
      // leave it so; a stopped passenger would not set off.
      copy->NavigationAgent->SetStopped(false);
      copy->NavigationAgent->Teleport(shells[i]->placement().position());
    }

    std::vector<CharacterScript*>* group = nullptr;
    WhoIsThisCharacterEnum role = WhoIsThisCharacterEnum::ShellCharacter;
    HexagonScript* boat = nullptr;
    switch (passer->whoIsThis) {
      case WhoIsThisCharacterEnum::BaseGreenCharacter:
        group = &greenCharacters, role = WhoIsThisCharacterEnum::GreenCharacter, boat = GreenBoat;
        break;
      case WhoIsThisCharacterEnum::BaseRedCharacter:
        group = &redCharacters, role = WhoIsThisCharacterEnum::RedCharacter, boat = RedBoat;
        break;
      case WhoIsThisCharacterEnum::BasePurpleCharacter:
        group = &purpleCharacters, role = WhoIsThisCharacterEnum::PurpleCharacter, boat = PurpleBoat;
        break;
      default:
        break;
    }
    if (group) {
      // Joins the group but not the main list, which is how PickedUp grows. With 3 main
      // characters, a tile of 2 makes the group 5 and the expected arrivals 2.
      group->push_back(copy);
      // The passenger role lets the copy take a place in the boat and keeps it from collecting
      // shell characters itself.
      copy->whoIsThis = role;
      if (boat) {
        const Vec3 target = boat->placement().position();
        copy->placement().LookAt(target);
        CharacterMover(copy, target);
      }
    }

    // The used characters are reset and hidden, but stay in shellCharacters and in the tile's
    // list. They are not lent again until ResetCharacters or ReplaceShellCharactersOnHexagon
    // returns them to the queue.
    if (disableCharacterCloning) shells[i]->ResetCharacter();
  }
}

void CharactersController::CharacterEntersBoat(HexagonScript* whichBoat, CharacterScript* character) {
  character->CharacterAnimatorController(AnimatorParametersEnum::Run, false);
  character->CharacterAnimatorController(AnimatorParametersEnum::Win, true);
  if (!whichBoat) return;
  int* count = nullptr;
  // Worked out anew at each arrival, because the group can still grow while its first passengers
  // are boarding.
  int pickedUp = 0;
  switch (whichBoat->ThisHexagonType) {
    case HexagonTypeEnum::GreenBoat:
      count = &numberOfCharactersInTheGreenBoat, pickedUp = PickedUp(greenCharacters, MainGreenCharacters);
      break;
    case HexagonTypeEnum::RedBoat:
      count = &numberOfCharactersInTheRedBoat, pickedUp = PickedUp(redCharacters, MainRedCharacters);
      break;
    case HexagonTypeEnum::PurpleBoat:
      count = &numberOfCharactersInThePurpleBoat, pickedUp = PickedUp(purpleCharacters, MainPurpleCharacters);
      break;
    default:
      return;
  }
  *count += 1;
  // The second argument tells whether the boat is exactly full. In a boat for 4, a group of 3 ends
  // with false and a group of 4 with true. With 5 the count stops at 4, since the fifth finds no
  // place, so this is not raised and TheBoatWillSinkAction is raised instead.
  if (*count == pickedUp) BoatFullAction(whichBoat, *count == whichBoat->BoatMaximumCapacity);
}

void CharactersController::MainCharacterReachedTheBoat(HexagonScript* whichBoat, CharacterScript*) {
  if (!whichBoat) return;
  HexagonTypeEnum base = HexagonTypeEnum::none;
  int pickedUp = 0;
  switch (whichBoat->ThisHexagonType) {
    case HexagonTypeEnum::GreenBoat:
      base = HexagonTypeEnum::GreenBase, pickedUp = PickedUp(greenCharacters, MainGreenCharacters);
      break;
    case HexagonTypeEnum::RedBoat:
      base = HexagonTypeEnum::RedBase, pickedUp = PickedUp(redCharacters, MainRedCharacters);
      break;
    case HexagonTypeEnum::PurpleBoat:
      base = HexagonTypeEnum::PurpleBase, pickedUp = PickedUp(purpleCharacters, MainPurpleCharacters);
      break;
    default:
      return;
  }
  // Only a group on its walk that has picked up nobody: otherwise its passengers settle the boat.
  if (pickedUp != 0) return;
  // Touching the boat before the group was started does not count as an arrival.
  if (std::find(startedGroups.begin(), startedGroups.end(), base) == startedGroups.end()) return;
  // Several main characters of one group can arrive, and each may report more than once; only the
  // first report settles the boat.
  if (std::find(boatsSettledWithoutPassengers.begin(), boatsSettledWithoutPassengers.end(), whichBoat) !=
      boatsSettledWithoutPassengers.end())
    return;
  boatsSettledWithoutPassengers.push_back(whichBoat);
  // No passengers were picked up at this point, so the second argument is true only for a boat of
  // capacity 0.
  BoatFullAction(whichBoat, pickedUp == whichBoat->BoatMaximumCapacity);
}

void CharactersController::BoatFull(HexagonScript* whichBoat) {
  if (!whichBoat) return;
  std::vector<CharacterScript*>* group = nullptr;
  HexagonScript* boat = nullptr;
  switch (whichBoat->ThisHexagonType) {
    case HexagonTypeEnum::GreenBoat:
      group = &greenCharacters, boat = GreenBoat;
      break;
    case HexagonTypeEnum::RedBoat:
      group = &redCharacters, boat = RedBoat;
      break;
    case HexagonTypeEnum::PurpleBoat:
      group = &purpleCharacters, boat = PurpleBoat;
      break;
    default:
      return;
  }
  // The stored pointer serves as the parent, so after ResetCharacters has cleared it the call does
  // nothing.
  if (!boat) return;
  // Includes the main characters, so they travel with the boat as well.
  for (CharacterScript* c : *group) {
    if (c->NavigationAgent && c->NavigationAgent->OnSurface()) {
      c->NavigationAgent->ClearPath();
      c->NavigationAgent->SetStopped(true);
    }
    // Ends waits still pending, such as BoatEnteredDelay or CharacterFallingDelay, which could
    // otherwise count or drop a character already tied to the boat.
    c->StopAllSequences();
    // The agent has to be off before the character hangs under the boat, so that only the boat's
    // movement carries it.
    if (c->NavigationAgent) c->NavigationAgent->SetEnabled(false);
    c->placement().SetParent(&boat->placement(), true);
  }
}

void CharactersController::FallingCharacter(CharacterScript* falledCharacter) { FallingCharacterAction(falledCharacter); }

}  // namespace hh
