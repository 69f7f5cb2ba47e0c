#pragma once
// The characters of the island: one first-in first-out pool of reusable characters, handed out as
// main characters on the bases, shell characters on the tiles and passengers picked up on the way;
// the groups' walks, the boats' passenger counts and the return of everything at a reset.
#include <deque>
#include <vector>

#include "characters/CharacterScript.h"
#include "model/Enums.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/world/Template.h"
#include "platform/media/Render.h"

namespace hh {

class HexagonScript;

class CharactersController : public Component {
 public:
  using Component::Component;

  // Owns one character's wait for the walkable surface. The wait is the controller's sequence; the
  // owner only lets a reset of that character stop exactly its own wait.
  class PathQuestioningOwner : public Component {
   public:
    using Component::Component;
  };

  // Set up by the scene.
  float CharacterSpeed = 0.0f;
  Template<CharacterScript> CharacterPref;
  const Material* CharacterGreenMaterial = nullptr;
  const Material* CharacterRedMaterial = nullptr;
  const Material* CharacterPurpleMaterial = nullptr;

  // The level's boats, set by the game flow before the main characters are placed.
  HexagonScript* GreenBoat = nullptr;
  HexagonScript* RedBoat = nullptr;
  HexagonScript* PurpleBoat = nullptr;

  std::vector<CharacterScript*> mainCharacters;
  std::vector<CharacterScript*> MainGreenCharacters;
  std::vector<CharacterScript*> MainRedCharacters;
  std::vector<CharacterScript*> MainPurpleCharacters;
  std::vector<CharacterScript*> greenCharacters;
  std::vector<CharacterScript*> redCharacters;
  std::vector<CharacterScript*> purpleCharacters;

  int numberOfCharactersInTheGreenBoat = 0;
  int numberOfCharactersInTheRedBoat = 0;
  int numberOfCharactersInThePurpleBoat = 0;

  // Working state (kept visible for tests and tools).
  CharacterScript* editingCharacter = nullptr;
  std::vector<CharacterScript*> createdAllCharacters;
  std::vector<CharacterScript*> shellCharacters;
  std::deque<CharacterScript*> availableCharacters;

  Callback<HexagonScript*, bool> BoatFullAction;
  // Never raised here: copied into each new character's DetectedHexagonWithShellCharacterAction.
  Callback<HexagonScript*, CharacterScript*> QueryIfCharactersCanGetCharactersFromThisHexagonAction;
  Callback<CharacterScript*> FallingCharacterAction;
  // Never raised here: copied into each new character's TheBoatWillSinkAction.
  Callback<HexagonScript*> TheBoatWillSinkAction;

  bool disableCharacterCloning = false;
  // Boats already settled for a group that had picked up nobody (once per boat and level).
  std::vector<HexagonScript*> boatsSettledWithoutPassengers;
  // Groups sent walking in this level, in start order.
  std::vector<HexagonTypeEnum> startedGroups;

  void CharacterCreator(int HowManyCharactersWillItCreate);
  void CharacterQueueEditor(int howManyCharactersWillBeEdited, HexagonTypeEnum WhichBaseCharactersWillBeEdited,
                            const std::vector<Placement*>& spawnPositions);
  void StartCharactersMovement(HexagonTypeEnum whichBaseCharactersWillBeStarted);
  void StopAllCharacters();
  void ResetCharacters();

  void SetShellCharacters(HexagonScript* thrownHexagon, int howMuchWillTheSehellCharacterBe);
  void ReplaceShellCharactersOnHexagon(HexagonScript* TheHexagonWillBeReplaces);
  void UseShellCharacters(HexagonScript* hexagonWhoseCharactersWillBeUsedParameter,
                          CharacterScript* characterCollidingWithHexagonParameter);

  void BoatFull(HexagonScript* whichBoat);

 private:
  void CharacterMover(CharacterScript* willBeMovedCharacter, Vec3 targetDestination);
  Sequence PathQuestioning(CharacterScript* willBeSpawningCharacter, Vec3 spawnPosition);
  void CharacterEntersBoat(HexagonScript* whichBoat, CharacterScript* character);
  void FallingCharacter(CharacterScript* falledCharacter);
  void MainCharacterReachedTheBoat(HexagonScript* whichBoat, CharacterScript* character);
  // Pool top-up before a take while a level is played: 10 or fewer left, 10 more first.
  void TopUpBeforeTake();
  // Takes the front of the pool into editingCharacter; nullptr when the pool is empty.
  CharacterScript* TakeFromPool();
};

}  // namespace hh
