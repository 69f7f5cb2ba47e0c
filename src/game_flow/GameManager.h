#pragma once
// The game flow: wires the controllers together at wake-up, builds each level from its file, keeps
// the player's progress, takes the start decision, lets the colour groups walk in turn, shows the
// result screens, handles the screen buttons and resets for the next level, and guides the player
// while rings are placed (tile highlight, path highlights, tutorial, promotion label).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model/Enums.h"
#include "model/LevelData.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Sequence.h"
#include "platform/media/Render.h"

namespace hh {

class CameraController;
class HexagonController;
class CharactersController;
class SimitController;
class UIManager;
class SoundManager;
class HexagonScript;
class SimitScript;
class CharacterScript;

class GameManager : public Component {
 public:
  using Component::Component;

  // The controllers, named as their types (use hh:: to name a type inside the class).
  hh::CameraController* CameraController = nullptr;
  hh::HexagonController* HexagonController = nullptr;
  hh::CharactersController* CharactersController = nullptr;
  hh::SimitController* SimitController = nullptr;
  hh::UIManager* UIManager = nullptr;
  hh::SoundManager* SoundManager = nullptr;
  std::vector<FlatPicture*> Highlights;

  int levelDataCount = 1;
  bool startedGame = false;
  bool highlightEnable = false;
  bool isTutorialActive = false;
  bool isPlayButtonClicked = false;
  bool isReseted = false;
  std::vector<HexagonTypeEnum> listHexagonTypeEnum;
  std::vector<HexagonScript*> baseHexagons;
  HexagonScript* lastBoat = nullptr;
  HexagonScript* lastCollidedHexagon = nullptr;
  HexagonScript* lastSinkingBoat = nullptr;
  int highlightIndex = 0;
  std::optional<Properties> jsonProperties;
  JsonModel jsonModel;
  std::vector<HexagonProperties> listOfHexagonProperties;
  std::vector<SimitProperties> listOfSimitProperties;
  int lastMovedMainCharacter = 0;

  // Working state of this game's own rules: the (tile, base kind) pairs whose shell characters a
  // group has already taken in this level, whether the island sank before a decision, and the
  // message of a level file that could not be built.
  std::vector<std::pair<HexagonScript*, HexagonTypeEnum>> convertedTiles;
  bool islandSankThisLevel = false;
  std::string levelLoadError;
  // Raised with one clear message when a level file cannot be built.
  Callback<const std::string&> LevelLoadFailed;
  // Raised once per level when the decision is taken, with whether every colour matched, before the
  // first group walks (tools report the decision from the game's own state through it).
  Callback<bool> DecisionTaken;

  void WakeUp() override;
  void StartUp() override;

  // Level building and progression.
  void LevelCreator();
  void ReadyToCreateCharacters();
  void BoatRotationAdjuster(HexagonScript* boat, Vec3 positionToLook);
  static std::string LevelName(int shownLevel);

  // Game flow.
  void StartTheGame();
  int CharactersCountOnTheRoad(HexagonScript* whichHexagonBasePathCalculate);
  void NextGroupOfCharactersCanMove();
  void QueryIfCharactersCanGetCharactersFromThisHexagon(HexagonScript* hexagonWhoseCharactersWillBeUsedParameter,
                                                        CharacterScript* characterCollidingWithHexagonParameter);
  void BoatFull(HexagonScript* whichBoat, bool isTheBoatFull);
  void TheBoatWillSink(HexagonScript* sinkingBoat);
  void FalledCharacter(CharacterScript* falledCharacter);
  void IslandSank();
  void Fail(bool doAllTheBoatsSink);
  void PlayButtonClicked();
  void ButtonCliced(ButtonEnum whichButtonWasClicked);
  void ResetGame();
  // Reads a refused level file again: a level that builds now plays at once, as after a restart;
  // one still refused shows its message again.
  void TryLevelAgain();
  void SFXEnableControl(bool SFXEnable);
  Sequence FrameChangDelay(int whichFrameSwichTo, float frameChangeDelay);
  Sequence SinkingWarning(float sinkingWarningDelay);

  // Throw guidance.
  void TheLifeSimitHasBeenThrown(HexagonScript* theGroundWhereTheLifeSimitIsLeft, SimitScript* simitThatCannotBeSent,
                                 int theNumberOfCharactersInLifeSimit);
  void TheLifeSimitHasBeenThrown(HexagonScript* thrownHexagon, int theNumberOfShellCharactersWillBeAdded);
  void TheLifeSimitWasNotThrown(HexagonScript* theHexagonWillBeReplaces, SimitScript* simitThatCannotBeSent);
  void ReplaceShellCharactersOnHexagon(HexagonScript* theHexagonWillBeReplaces);
  void LifeSimitHitResult(SceneObject* hexgonUnderneathTheLifeSimit, HexagonScript* theOldHexagonBelowTheLifeSimit,
                          int theNumberOfCharactersInLifeSimit);
  void HexagonPromotion(HexagonScript* hexagonToBeIntroduced);
  void HighligthActivator(HexagonScript* theHexagonForWhichTheHighlightWillBeActivated, Vec3 highlightLookAtPos,
                          Vec3 HighlightOutPoint, Color HighlightColor);
  Sequence HighLightActivatorDelay(float delay, HexagonScript* base, Vec3 highlightLookAtPos, Vec3 HighlightOutPoint,
                                   Color HighlightColor);
  void HighlightMovement(FlatPicture* highlight, Vec3 highlightLookAtPos, Vec3 highlightInPoint,
                         Vec3 HighlightOutPoint);
  Sequence HighlightDelay(FlatPicture* highlight, Vec3 highlightLookAtPos, Vec3 highlightInPoint,
                          Vec3 HighlightOutPoint);
  void TutorialActivator();
  Sequence TutorialMoveDelay();
  void TutorialHandDeactivator();

 private:
  bool LoadLevel();
  // The level-data number that follows the current one.
  int FollowingLevelDataCount();
  int FollowingShownLevel() const;
  HexagonScript* BaseOf(HexagonTypeEnum baseKind) const;
};

}  // namespace hh
