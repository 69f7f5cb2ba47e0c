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
class SideLevel;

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
  // The level played beside the progression (the daily puzzle), or none while the progression's
  // own level is played.
  SideLevel* sideLevel = nullptr;

  // Leaves the progression's level waiting on the start screen and plays `level` at once; its
  // result screens lead back through LeaveSideLevel. Ignored while a side level is played.
  void PlaySideLevel(SideLevel* level);
  // Builds the progression's level again and shows the start screen, as it was before the side
  // level: no event is sent again for a level whose start was reported already.
  void LeaveSideLevel();

  // Subscribes the game flow to the controllers' callbacks and the screens' buttons.
  void WakeUp() override;
  // Builds the stored level on the start screen; a first run starts at level 1 with the tutorial.
  void StartUp() override;

  // Level building and progression.
  // Builds the current level from its file (or the side level's text), reports its start once,
  // shows the start screen (the play screen after a restart) and picks the level's music.
  void LevelCreator();
  // Turns each boat towards its base, starts the path highlights and queues each base's characters.
  void ReadyToCreateCharacters();
  // Sets `boat`'s heading from its base at `positionToLook`: half a turn from looking at it, rounded
  // to a whole degree.
  void BoatRotationAdjuster(HexagonScript* boat, Vec3 positionToLook);
  // The name the analytics know a level by: "Level" and the shown number in five digits.
  static std::string LevelName(int shownLevel);

  // Game flow.
  // The decision once the last ring is placed: every boat's count against its capacity, the win or
  // fail screen on its way, and the first group set walking.
  void StartTheGame();
  // How many shell characters wait on the tiles of `whichHexagonBasePathCalculate`'s path.
  int CharactersCountOnTheRoad(HexagonScript* whichHexagonBasePathCalculate);
  // Sets the next colour's group walking (green, then red, then purple).
  void NextGroupOfCharactersCanMove();
  // A walking main character reached a tile: its group takes the tile's shell characters once, if
  // the tile lies on its path.
  void QueryIfCharactersCanGetCharactersFromThisHexagon(HexagonScript* hexagonWhoseCharactersWillBeUsedParameter,
                                                        CharacterScript* characterCollidingWithHexagonParameter);
  // A group has boarded `whichBoat`: it sails when filled exactly, otherwise it sinks.
  void BoatFull(HexagonScript* whichBoat, bool isTheBoatFull);
  // Sinks `sinkingBoat` once and sets the next group walking.
  void TheBoatWillSink(HexagonScript* sinkingBoat);
  // A main character fell into the water: it no longer counts for the win award.
  void FalledCharacter(CharacterScript* falledCharacter);
  // The water ran out: before the decision, the level is lost.
  void IslandSank();
  // Ends the level as lost (with `doAllTheBoatsSink`, the island and every boat go under first) and
  // shows the fail screen after a delay.
  void Fail(bool doAllTheBoatsSink);
  // Starts the level's water and lets the rings be dragged.
  void PlayButtonClicked();
  // What each screen button does: play, restart, the next level, the settings screen and back.
  void ButtonCliced(ButtonEnum whichButtonWasClicked);
  // Clears the board, the characters, the rings, the screens and the camera, and builds the current
  // level again.
  void ResetGame();
  // Reads a refused level file again: a level that builds now plays at once, as after a restart;
  // one still refused shows its message again.
  void TryLevelAgain();
  // Turns the sound effects on or off.
  void SFXEnableControl(bool SFXEnable);
  // After `frameChangeDelay` seconds shows screen `whichFrameSwichTo` (win or fail); a win pays its
  // coins and stores the next level with them, in one write (a side level is told its result).
  Sequence FrameChangDelay(int whichFrameSwichTo, float frameChangeDelay);
  // Sounds the sinking warning after `sinkingWarningDelay` seconds, unless the level is decided.
  Sequence SinkingWarning(float sinkingWarningDelay);

  // Throw guidance.
  // A ring was let go over a tile: the board decides whether the tile takes it.
  void TheLifeSimitHasBeenThrown(HexagonScript* theGroundWhereTheLifeSimitIsLeft, SimitScript* simitThatCannotBeSent,
                                 int theNumberOfCharactersInLifeSimit);
  // The tile took a ring: its number shows the ring's count and its shell characters stand on it.
  void TheLifeSimitHasBeenThrown(HexagonScript* thrownHexagon, int theNumberOfShellCharactersWillBeAdded);
  // A ring leaves its tile (tapped, replaced or refused): back to its place, unless the level is
  // decided or the tutorial holds it.
  void TheLifeSimitWasNotThrown(HexagonScript* theHexagonWillBeReplaces, SimitScript* simitThatCannotBeSent);
  // Takes a ground tile's shell characters and its number away.
  void ReplaceShellCharactersOnHexagon(HexagonScript* theHexagonWillBeReplaces);
  // A held ring moved: lights the tile under it and puts out the one it left.
  void LifeSimitHitResult(SceneObject* hexgonUnderneathTheLifeSimit, HexagonScript* theOldHexagonBelowTheLifeSimit,
                          int theNumberOfCharactersInLifeSimit);
  // Shows the label that introduces a ground kind on the levels that bring one (1, 2 and 4).
  void HexagonPromotion(HexagonScript* hexagonToBeIntroduced);
  // Starts the next path highlight on the base, sliding towards `HighlightOutPoint` in `HighlightColor`.
  void HighligthActivator(HexagonScript* theHexagonForWhichTheHighlightWillBeActivated, Vec3 highlightLookAtPos,
                          Vec3 HighlightOutPoint, Color HighlightColor);
  // HighligthActivator after `delay` seconds, unless the level has been decided by then.
  Sequence HighLightActivatorDelay(float delay, HexagonScript* base, Vec3 highlightLookAtPos, Vec3 HighlightOutPoint,
                                   Color HighlightColor);
  // Slides the highlight from its base to the out point in 2 s; it comes round again while highlights
  // are on.
  void HighlightMovement(FlatPicture* highlight, Vec3 highlightLookAtPos, Vec3 highlightInPoint,
                         Vec3 HighlightOutPoint);
  // After 4 s puts the highlight back at `highlightInPoint` and slides it again.
  Sequence HighlightDelay(FlatPicture* highlight, Vec3 highlightLookAtPos, Vec3 highlightInPoint,
                          Vec3 HighlightOutPoint);
  // Shows the tutorial hand over the first ring and starts its flight.
  void TutorialActivator();
  // After 1 s flies the first ring to the tutorial tile, the hand pressed and following it.
  Sequence TutorialMoveDelay();
  // Hides the tutorial hand.
  void TutorialHandDeactivator();

 private:
  bool LoadLevel();
  int WinAward() const;
  // The level-data number that follows the current one.
  int FollowingLevelDataCount();
  int FollowingShownLevel() const;
  // The level file played as level-data number `number`: the number itself up to the last file;
  // beyond it a draw seeded with the number, so a number always gives the same file.
  int LevelFileOf(int number);
  HexagonScript* BaseOf(HexagonTypeEnum baseKind) const;

  // What PlaySideLevel keeps of the progression's level for LeaveSideLevel.
  bool resetBeforeSideLevel = false;
  bool tutorialBeforeSideLevel = false;
  bool returningFromSideLevel = false;
};

}  // namespace hh
