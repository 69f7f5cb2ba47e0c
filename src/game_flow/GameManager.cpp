#include "game_flow/GameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "game_flow/SideLevel.h"
#include "characters/CharacterScript.h"
#include "characters/CharactersController.h"
#include "model/GameConstants.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/UI.h"
#include "presentation/CameraController.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"

namespace hh {

namespace {

// After the last level file the game goes on with files drawn from this one up to the one before the
// last.
constexpr int kFirstReplayedLevel = 5;

bool Contains(const std::vector<HexagonScript*>& list, const HexagonScript* h) {
  return std::find(list.begin(), list.end(), h) != list.end();
}

// At least five digits after the sign: a damaged store's -3 reads "-00003", as 3 reads "00003".
std::string FiveDigits(int number) {
  const long long n = number;  // the magnitude of the lowest int does not fit an int
  char buf[24];
  std::snprintf(buf, sizeof buf, "%s%05lld", n < 0 ? "-" : "", n < 0 ? -n : n);
  return buf;
}
}  // namespace

// LevelName(12) gives "Level00012", so the names of levels up to 99999 sort in number order.
std::string GameManager::LevelName(int shownLevel) { return "Level" + FiveDigits(shownLevel); }

// ---------------------------------------------------------------------------------------------
// Wake-up and start-up

void GameManager::WakeUp() {
  HexagonController->TheLifeSimitHasBeenThrownAction.Add(this, &GameManager::TheLifeSimitHasBeenThrown);
  HexagonController->TheLifeSimitwasNotThrownAction.Add(this, &GameManager::TheLifeSimitWasNotThrown);
  HexagonController->TheBoatHasMoved.Add(this, &GameManager::NextGroupOfCharactersCanMove);
  HexagonController->HexagonReplacementAction.Add(this, &GameManager::TheLifeSimitWasNotThrown);
  HexagonController->HexagonToBeIntroducedAction.Add(this, &GameManager::HexagonPromotion);
  CharactersController->BoatFullAction.Add(this, &GameManager::BoatFull);
  CharactersController->QueryIfCharactersCanGetCharactersFromThisHexagonAction.Add(
      this, &GameManager::QueryIfCharactersCanGetCharactersFromThisHexagon);
  CharactersController->FallingCharacterAction.Add(this, &GameManager::FalledCharacter);
  CharactersController->TheBoatWillSinkAction.Add(this, &GameManager::TheBoatWillSink);
  SimitController->LifeSimitHitResultAction.Add(this, &GameManager::LifeSimitHitResult);
  SimitController->TheLifeSimitHasBeenThrownAction.Add(this, &GameManager::TheLifeSimitHasBeenThrown);
  SimitController->AllSimitsUsed.Add(this, &GameManager::StartTheGame);
  SimitController->TutorialHandDeactivatorAction.Add(this, &GameManager::TutorialHandDeactivator);
  UIManager->ButtonClickedAction.Add(this, &GameManager::ButtonCliced);
  UIManager->TryAgainAction.Add(this, &GameManager::TryLevelAgain);
  UIManager->LeaveButtonClickedAction.Add(this, &GameManager::LeaveSideLevel);
  UIManager->MusicEnable.Add(SoundManager, &hh::SoundManager::MusicEnabledControl);
  UIManager->SfxEnable.Add(this, &GameManager::SFXEnableControl);
  CameraController->IslandSankAction.Add(this, &GameManager::IslandSank);
}

void GameManager::StartUp() {
  world().analytics().Initialize();
  isReseted = false;
  world().input().multiTouchEnabled = false;
  CharactersController->CharacterCreator(50);
  listHexagonTypeEnum.clear();
  for (int i = 0; i < kHexagonTypeCount; ++i) listHexagonTypeEnum.push_back(static_cast<HexagonTypeEnum>(i));

  SettingsStore& store = world().settings();
  if (store.HasKey("LevelDataCount")) {
    levelDataCount = store.GetInt("LevelDataCount");
    UIManager->LevelDataCount = store.GetInt("ShowingLevelDataCount", 0);
    // No level file 0 exists: a damaged store would otherwise keep the game from ever starting.
    if (levelDataCount < 1) levelDataCount = 1;
    if (levelDataCount > kLevelFileCount) {
      levelDataCount = LevelFileOf(levelDataCount);
      store.SetInt("LevelDataCount", levelDataCount);
    }
    LevelCreator();
  } else {
    LevelCreator();
    // A stored file that could not be read may hold a long-played game: no tutorial for that player.
    isTutorialActive = !store.StoredValuesUnread();
  }
}

// ---------------------------------------------------------------------------------------------
// Level building

bool GameManager::LoadLevel() {
  std::string where;
  std::optional<std::string> text;
  std::string message;
  if (sideLevel) {
    where = sideLevel->Describe();
    text = sideLevel->LevelText();
    if (!text) message = "Level of the " + where + " is missing";
  } else {
    const std::string name = "LevelDatas/LevelData_" + std::to_string(levelDataCount);
    where = world().resources().Describe(name);
    text = world().resources().LoadText(name);
    // Missing only when there is no such file: one that is there but cannot be read says so.
    if (!text) message = "Level file " + where + (world().resources().Exists(name) ? " cannot be read" : " is missing");
  }
  if (text) {
    try {
      std::vector<LevelWarning> warnings;
      Properties p = jsonModel.DeserializeJson(*text, warnings);
      ValidateLevel(p, static_cast<int>(HexagonController->Hexagons.size()), kRingFigures, kSpawnPlaces);
      ValidatePlayable(p, static_cast<int>(HexagonController->Hexagons.size()), kRingFigures);
      for (const LevelWarning& w : warnings)
        world().log().Write("Level file " + where + ": field " + w.field + ": " + w.what);
      listOfHexagonProperties = p.ListOfHexagonProperties;
      listOfSimitProperties = p.ListOfSimitProperties;
      jsonProperties = std::move(p);
      levelLoadError.clear();
      UIManager->ShowLevelMessage("");
      return true;
    } catch (const LevelFormatError& e) {
      message = "Level file " + where + ": field " + e.field + ": " + e.what();
    }
  }
  levelLoadError = message;
  world().log().Write(message);
  // On the screen too: a designer trying a level sees why the sea is empty.
  UIManager->ShowLevelMessage(message);
  LevelLoadFailed(message);
  return false;
}

void GameManager::LevelCreator() {
  const int shown = UIManager->LevelDataCount;
  if (sideLevel) {
    sideLevel->Started();
  } else if (!returningFromSideLevel) {
    // The progression's level left for a side level was reported when it was first built, and it
    // is the same level still: it starts once.
    world().analytics().ProgressionEvent(ProgressionStatus::Start, LevelName(shown));
    world().publisher().LevelStarted(shown);
  }
  HexagonController->IntroducesKinds = sideLevel == nullptr;

  // A faulty level file builds nothing: the board stays empty and stored progress is untouched.
  if (LoadLevel()) {
    for (const HexagonProperties& h : listOfHexagonProperties)
      HexagonController->HexagonCreator(h.Row, h.Column, listHexagonTypeEnum[static_cast<size_t>(h.HexagonType)],
                                        h.BoatMaximumCapacity, h.NumberOfBaseCharacters);
    for (const SimitProperties& s : listOfSimitProperties) {
      HexagonScript* tile = HexagonController->Hexagons[static_cast<size_t>(GridIndex(s.Row, s.Column))];
      SimitController->SimitCreator(s.NumberOfShellCharactersInSimit, tile->placement().position());
    }
    ReadyToCreateCharacters();
  }
  // A negative count can only come from a damaged store; it reads as no coins.
  if (world().settings().HasKey("CoinCount"))
    UIManager->NumberOfCoin = std::max(0, world().settings().GetInt("CoinCount"));
  if (isReseted) {
    PlayButtonClicked();
    UIManager->FrameChanger(ScreenEnum::Play);
  } else {
    UIManager->FrameChanger(ScreenEnum::Start);
  }
  world().random().InitState(sideLevel ? sideLevel->RandomSeed() : levelDataCount);
  SoundManager->ChangeBGMMusic(world().random().Range(0, 3));
}

void GameManager::PlaySideLevel(SideLevel* level) {
  if (sideLevel || !level) return;
  resetBeforeSideLevel = isReseted;
  tutorialBeforeSideLevel = isTutorialActive;
  sideLevel = level;
  // The progression's level may have just introduced a kind: its label does not belong to this one.
  UIManager->HidePromotion();
  ResetGame();
  // A side level that cannot be built leaves nothing to play: back to the start screen, which says why.
  if (!levelLoadError.empty()) {
    const std::string why = levelLoadError;
    LeaveSideLevel();
    UIManager->ShowNotice(why);
  }
}

void GameManager::LeaveSideLevel() {
  if (!sideLevel) return;
  SideLevel* left = sideLevel;
  sideLevel = nullptr;
  left->Left();
  returningFromSideLevel = true;
  // The build must see the state the progression's level had: a level waiting on the start screen
  // waits there again (and the first run's tutorial is still to come).
  StopAllSequences();
  isReseted = resetBeforeSideLevel;
  ResetGame();
  returningFromSideLevel = false;
}

// Null means either that the kind is not a base or that this level has no base of that colour, so
// the caller has to test the result.
HexagonScript* GameManager::BaseOf(HexagonTypeEnum baseKind) const {
  switch (baseKind) {
    case HexagonTypeEnum::GreenBase:
      return HexagonController->GreenBase;
    case HexagonTypeEnum::RedBase:
      return HexagonController->RedBase;
    case HexagonTypeEnum::PurpleBase:
      return HexagonController->PurpleBase;
    default:
      return nullptr;
  }
}

// Relies on each colour coming as a pair: a boat that is present reads its base, and a base that
// is present reads its boat. The boats are turned first because the path highlights below copy
// their angles.
void GameManager::ReadyToCreateCharacters() {
  hh::HexagonController& hc = *HexagonController;
  if (hc.GreenBoat) BoatRotationAdjuster(hc.GreenBoat, hc.GreenBase->placement().position());
  if (hc.RedBoat) BoatRotationAdjuster(hc.RedBoat, hc.RedBase->placement().position());
  if (hc.PurpleBoat) BoatRotationAdjuster(hc.PurpleBoat, hc.PurpleBase->placement().position());
  CharactersController->GreenBoat = hc.GreenBoat;
  CharactersController->RedBoat = hc.RedBoat;
  CharactersController->PurpleBoat = hc.PurpleBoat;

  // The boat's position at height 0.5, the same height HighligthActivator gives the picture over
  // the base, so the highlight slides level.
  auto outPoint = [](HexagonScript* boat) {
    const Vec3 p = boat->placement().position();
    return Vec3(p.x, 0.5f, p.z);
  };
  if (hc.GreenBase) {
    // The order of these pushes, green, red, purple, is the order in which the groups walk, since
    // NextGroupOfCharactersCanMove goes through baseHexagons by index.
    baseHexagons.push_back(hc.GreenBase);
    HighligthActivator(hc.GreenBase, hc.GreenBoat->placement().angles(), outPoint(hc.GreenBoat),
                       CharactersController->CharacterGreenMaterial->color);
  }
  if (hc.RedBase) {
    baseHexagons.push_back(hc.RedBase);
    // Red starts 1.5 seconds and purple 2.5 seconds after green, so the highlights do not all set
    // off together. Each takes the next free picture when it starts, not when it is scheduled
    // here.
    StartSequence(HighLightActivatorDelay(1.5f, hc.RedBase, hc.RedBoat->placement().angles(),
                                          outPoint(hc.RedBoat), CharactersController->CharacterRedMaterial->color));
  }
  if (hc.PurpleBase) {
    baseHexagons.push_back(hc.PurpleBase);
    StartSequence(HighLightActivatorDelay(2.5f, hc.PurpleBase, hc.PurpleBoat->placement().angles(),
                                          outPoint(hc.PurpleBoat),
                                          CharactersController->CharacterPurpleMaterial->color));
  }
  if (hc.GreenBase)
    CharactersController->CharacterQueueEditor(hc.GreenBase->NumberOfBaseCharacters, HexagonTypeEnum::GreenBase,
                                               hc.GreenBase->CharacterSpawnPositions);
  if (hc.RedBase)
    CharactersController->CharacterQueueEditor(hc.RedBase->NumberOfBaseCharacters, HexagonTypeEnum::RedBase,
                                               hc.RedBase->CharacterSpawnPositions);
  if (hc.PurpleBase)
    CharactersController->CharacterQueueEditor(hc.PurpleBase->NumberOfBaseCharacters, HexagonTypeEnum::PurpleBase,
                                               hc.PurpleBase->CharacterSpawnPositions);
}

void GameManager::BoatRotationAdjuster(HexagonScript* boat, Vec3 positionToLook) {
  // LookAt turns the boat towards the position, and the 180 degrees added below leave it facing
  // directly away, on a whole degree.
  Placement& t = boat->placement();
  t.LookAt(positionToLook);
  const Vec3 e = t.angles();
  // Round half to even. The look-at leaves float noise in the last digits (91.49999 for 91.5), so
  // the heading is first taken to a ten-thousandth of a degree.
  const double heading = std::round((static_cast<double>(e.y) + 180.0) * 1e4) / 1e4;
  // For 91.49999 the sum is 271.49999, which the step above makes 271.5, and this rounds to the
  // even 272. Without that step the result would be 271. A heading of 90.5 gives 270.5 and rounds
  // to 270.
  const float y = static_cast<float>(std::nearbyint(heading));
  t.SetAngles({e.x, y, e.z});
}

// ---------------------------------------------------------------------------------------------
// The decision and the walk

int GameManager::CharactersCountOnTheRoad(HexagonScript* base) {
  // Path tiles holding 3, 0 and 2 shell characters give 5. The main characters are not part of the
  // sum, and a tile on the paths of two bases counts in full for each of them.
  int sum = 0;
  for (HexagonScript* h : base->TheHexagonsAboveThePathsOfTheMainCharacters)
    sum += static_cast<int>(h->ShellCharactersThatTheHexagonHas.size());
  return sum;
}

void GameManager::StartTheGame() {
  // One decision per level, and none once the island has gone under.
  if (startedGame || islandSankThisLevel) return;
  hh::HexagonController& hc = *HexagonController;
  const auto bases = hc.Bases();
  const auto boats = hc.Boats();
  bool allMatch = true;
  static constexpr const char* kColourNames[3] = {"green", "red", "purple"};
  std::string reason;
  for (size_t i = 0; i < bases.size(); ++i) {
    const int count = bases[i] ? CharactersCountOnTheRoad(bases[i]) : 0;
    const int capacity = bases[i] ? boats[i]->BoatMaximumCapacity : 0;
    if (count != capacity) {
      allMatch = false;
      // The fail screen names every boat that will sink.
      reason += std::string(reason.empty() ? "" : "\n") + "The " + kColourNames[i] + " boat got " +
                std::to_string(count) + " of " + std::to_string(capacity);
    }
  }
  UIManager->FailReason = reason;
  DecisionTaken(allMatch);
  if (allMatch) StartSequence(FrameChangDelay(ScreenIndex(ScreenEnum::Win), 5.0f));
  else Fail(false);
  if (hc.GreenBoat) NextGroupOfCharactersCanMove();
  startedGame = true;
  highlightEnable = false;
}

// lastMovedMainCharacter is the index of the next group, and so also the number of groups sent
// off. It rises even when no group is left: with three groups the fourth call makes it 4, which
// marks the last group as done for the tile query. Forgetting the last tile lets the new group's
// first report through, even on the tile reported last.
void GameManager::NextGroupOfCharactersCanMove() {
  lastCollidedHexagon = nullptr;
  if (lastMovedMainCharacter < static_cast<int>(baseHexagons.size()))
    CharactersController->StartCharactersMovement(
        baseHexagons[static_cast<size_t>(lastMovedMainCharacter)]->ThisHexagonType);
  ++lastMovedMainCharacter;
}

void GameManager::QueryIfCharactersCanGetCharactersFromThisHexagon(HexagonScript* tile, CharacterScript* character) {
  // Stays none for a character that is not a main one. Such a report still updates
  // lastCollidedHexagon below, but takes no shell characters.
  HexagonTypeEnum baseKind = HexagonTypeEnum::none;
  switch (character->whoIsThis) {
    case WhoIsThisCharacterEnum::BaseGreenCharacter:
      baseKind = HexagonTypeEnum::GreenBase;
      break;
    case WhoIsThisCharacterEnum::BaseRedCharacter:
      baseKind = HexagonTypeEnum::RedBase;
      break;
    case WhoIsThisCharacterEnum::BasePurpleCharacter:
      baseKind = HexagonTypeEnum::PurpleBase;
      break;
    default:
      break;
  }
  // A group whose boat has settled rides it away, and its main characters still leave tiles on the
  // way. Such a report must not become the last tile: the walking group would skip that tile.
  for (int i = 0; i < lastMovedMainCharacter - 1 && i < static_cast<int>(baseHexagons.size()); ++i)
    if (baseKind != HexagonTypeEnum::none && baseHexagons[static_cast<size_t>(i)]->ThisHexagonType == baseKind) return;
  // While the second group walks, lastMovedMainCharacter is 2, so the loop above tests index 0
  // only and drops reports from the first group. This line then drops repeated reports of the same
  // tile.
  if (tile == lastCollidedHexagon) return;
  lastCollidedHexagon = tile;
  if (baseKind == HexagonTypeEnum::none) return;
  HexagonScript* base = BaseOf(baseKind);
  if (!base || !Contains(base->TheHexagonsAboveThePathsOfTheMainCharacters, tile)) return;
  // A group takes a tile's shell characters once, however its reports interleave.
  const auto pair = std::make_pair(tile, baseKind);
  if (std::find(convertedTiles.begin(), convertedTiles.end(), pair) != convertedTiles.end()) return;
  // The pair is keyed by colour as well as tile, so a tile on two paths can still serve the other
  // group. It is recorded before the call, so a report raised during that call already finds it.
  convertedTiles.push_back(pair);
  CharactersController->UseShellCharacters(tile, character);
}

// Only the first of several reports in a row about the same boat counts. A full boat escapes, and
// the next group waits for TheBoatHasMoved; a boat that is not full sinks, and TheBoatWillSink
// sends the next group at once.
void GameManager::BoatFull(HexagonScript* whichBoat, bool isTheBoatFull) {
  if (whichBoat == lastBoat) return;
  lastBoat = whichBoat;
  CharactersController->BoatFull(whichBoat);
  CameraController->StopSinking();
  if (isTheBoatFull) HexagonController->BoatEscape(whichBoat);
  else TheBoatWillSink(whichBoat);
}

void GameManager::TheBoatWillSink(HexagonScript* sinkingBoat) {
  // A sinking can be reported through BoatFull and through the characters' own callback. Without
  // this test the second report would advance the group counter again and start a group too early.
  if (sinkingBoat == lastSinkingBoat) return;
  lastSinkingBoat = sinkingBoat;
  sinkingBoat->HexagonFalling();
  NextGroupOfCharactersCanMove();
}

void GameManager::FalledCharacter(CharacterScript* falledCharacter) {
  auto& mains = CharactersController->mainCharacters;
  auto it = std::find(mains.begin(), mains.end(), falledCharacter);
  // Only the list entry goes; the character object is not destroyed here. A main character missing
  // from this list no longer earns its ten coins on the win screen.
  if (it != mains.end()) mains.erase(it);
}

void GameManager::IslandSank() {
  if (!startedGame) Fail(true);
}

void GameManager::Fail(bool doAllTheBoatsSink) {
  if (doAllTheBoatsSink && !startedGame) {
    islandSankThisLevel = true;
    UIManager->FailReason = "The water won";
    HexagonController->SinkingOfBoats();
    CharactersController->StopAllCharacters();
    SoundManager->UseSFX(SFXEnum::IslandSinking);
  }
  if (SimitController->dragingSimit) SimitController->dragingSimit->ReplaceSimit();
  SimitController->Dragable(false);
  highlightEnable = false;
  StartSequence(FrameChangDelay(ScreenIndex(ScreenEnum::Fail), 5.0f));
}

Sequence GameManager::FrameChangDelay(int whichFrameSwichTo, float frameChangeDelay) {
  co_await WaitSeconds{frameChangeDelay};
  {
    // What the win stores (the rule hints it taught, the coins, the next level's numbers) lands
    // together or not at all: never coins without the level they were won on.
    WritesTogether together(world());
    UIManager->WinMadeByThePlayer = !isTutorialActive;
    if (sideLevel) {
      // A side level keeps no progress here: it says what its result screen shows and what a win
      // pays, and nothing is written for a win that pays none.
      int coins = 0;
      if (whichFrameSwichTo == ScreenIndex(ScreenEnum::Win)) coins = sideLevel->Won(WinAward());
      if (whichFrameSwichTo == ScreenIndex(ScreenEnum::Fail)) sideLevel->Lost();
      UIManager->FrameChanger(whichFrameSwichTo);
      SimitController->CannotBePlaced();
      if (coins != 0) UIManager->CoinChanger(coins);
    } else {
      UIManager->FrameChanger(whichFrameSwichTo);
      SimitController->CannotBePlaced();
      if (whichFrameSwichTo == ScreenIndex(ScreenEnum::Win)) {
        UIManager->CoinChanger(WinAward());
        // Progress is kept with the coins: quitting on the win screen does not lose the level.
        world().settings().SetInt("LevelDataCount", FollowingLevelDataCount());
        world().settings().SetInt("ShowingLevelDataCount", FollowingShownLevel());
      }
    }
  }
  if (whichFrameSwichTo == ScreenIndex(ScreenEnum::Win)) SoundManager->UseSFX(SFXEnum::WinCase);
  if (whichFrameSwichTo == ScreenIndex(ScreenEnum::Fail)) SoundManager->UseSFX(SFXEnum::FailCase);
}

// Counted when the win screen comes up: a coin a passenger, ten a main character still standing.
int GameManager::WinAward() const {
  const auto& cc = *CharactersController;
  const int mains = static_cast<int>(cc.mainCharacters.size());
  return static_cast<int>(cc.greenCharacters.size() + cc.redCharacters.size() + cc.purpleCharacters.size()) - mains +
         10 * mains;
}

Sequence GameManager::SinkingWarning(float sinkingWarningDelay) {
  co_await WaitSeconds{sinkingWarningDelay};
  // The decision may have been taken during the wait, and then the water no longer matters.
  if (!startedGame) SoundManager->UseSFX(SFXEnum::IslandSinkingWarning);
}

// The shown number stops at the largest int rather than wrapping to a negative one.
int GameManager::FollowingShownLevel() const {
  const int shown = UIManager->LevelDataCount;
  return shown < std::numeric_limits<int>::max() ? shown + 1 : shown;
}

int GameManager::FollowingLevelDataCount() { return LevelFileOf(levelDataCount + 1); }

int GameManager::LevelFileOf(int number) {
  if (number <= kLevelFileCount) return number;
  world().random().InitState(number);
  return world().random().Range(kFirstReplayedLevel, kLevelFileCount);
}

void GameManager::PlayButtonClicked() {
  // Without a level (its file could not be built) there is no water to run out.
  if (!jsonProperties) return;
  const int duration = jsonProperties->DurationOfWaterSinking;
  CameraController->SinkingDelayController(static_cast<float>(duration));
  // Sounds kSinkingWarningSeconds before the water's time runs out, measured from the same start
  // as the sinking.
  StartSequence(SinkingWarning(static_cast<float>(duration - kSinkingWarningSeconds)));
  UIManager->RemaningTimeJson = static_cast<float>(duration);
  SimitController->Dragable(true);
}

void GameManager::ButtonCliced(ButtonEnum which) {
  const int shown = UIManager->LevelDataCount;
  switch (which) {
    case ButtonEnum::PlayButton:
      isPlayButtonClicked = true;
      PlayButtonClicked();
      if (isTutorialActive) TutorialActivator();
      UIManager->FrameChanger(ScreenEnum::Play);
      break;
    case ButtonEnum::RestartButton:
      // A side level sends its own events (its result, its start again at the build).
      if (!sideLevel) {
        world().analytics().ProgressionEvent(ProgressionStatus::Fail, LevelName(shown));
        world().publisher().LevelFailed(shown);
      }
      ResetGame();
      break;
    case ButtonEnum::NextLevelButton: {
      // A side level's win screen leads back to the progression, which has not moved.
      if (sideLevel) {
        LeaveSideLevel();
        break;
      }
      world().analytics().ProgressionEvent(ProgressionStatus::Complete, LevelName(shown));
      world().publisher().LevelCompleted(shown);
      world().analytics().DesignEvent("Level:" + FiveDigits(shown) + ":Coin",
                                      static_cast<float>(UIManager->NumberOfCoin));
      // The numbers were stored when the win screen came up.
      levelDataCount = FollowingLevelDataCount();
      UIManager->LevelDataCount = FollowingShownLevel();
      ResetGame();
      break;
    }
    case ButtonEnum::SettingsButton:
      UIManager->FrameChanger(ScreenEnum::Settings);
      SimitController->Dragable(false);
      world().timeScale = 0.0f;
      break;
    case ButtonEnum::ResumeButton:
      if (isReseted || isPlayButtonClicked) {
        UIManager->FrameChanger(ScreenEnum::Play);
        // Once the island has gone under there is nothing left to throw a ring onto.
        if (!islandSankThisLevel) SimitController->Dragable(true);
      } else {
        UIManager->FrameChanger(ScreenEnum::Start);
      }
      world().timeScale = 1.0f;
      break;
  }
}

void GameManager::TryLevelAgain() {
  // Only a level file that was refused is read again; a level in play restarts from the settings.
  if (jsonProperties) return;
  // Not a lost level: no fail is reported. The tutorial of a first run waits for the level it
  // teaches on.
  const bool tutorial = isTutorialActive;
  ResetGame();
  isTutorialActive = tutorial;
  if (isTutorialActive && jsonProperties) TutorialActivator();
}

void GameManager::ResetGame() {
  // Coming back from a side level keeps the progression's own reset state.
  if (!returningFromSideLevel) isReseted = true;
  StopAllSequences();
  lastBoat = nullptr;
  lastCollidedHexagon = nullptr;
  lastSinkingBoat = nullptr;
  jsonProperties.reset();
  listOfHexagonProperties.clear();
  listOfSimitProperties.clear();
  baseHexagons.clear();
  lastMovedMainCharacter = 0;
  highlightIndex = 0;
  startedGame = false;
  highlightEnable = false;
  isTutorialActive = false;
  isPlayButtonClicked = false;
  convertedTiles.clear();
  islandSankThisLevel = false;
  for (FlatPicture* h : Highlights) h->object->SetShown(false);
  world().timeScale = 1.0f;
  HexagonController->ResetHexagons();
  CharactersController->ResetCharacters();
  SimitController->ResetAllSimit();
  UIManager->ResetUI();
  CameraController->ResetCameraAndWatherSinking();
  LevelCreator();
  if (returningFromSideLevel) isTutorialActive = tutorialBeforeSideLevel;
}

void GameManager::SFXEnableControl(bool SFXEnable) { SoundManager->SfxEnabled = SFXEnable; }

// ---------------------------------------------------------------------------------------------
// Throw guidance

void GameManager::TheLifeSimitHasBeenThrown(HexagonScript* tile, SimitScript* ring, int count) {
  // Only passes the ring on and changes nothing itself; the two-argument overload below does the
  // work on the label and the shell characters.
  HexagonController->TheLifeSimitHasBeenThrown(tile, ring, count);
}

void GameManager::TheLifeSimitHasBeenThrown(HexagonScript* tile, int count) {
  if (tile->HexagonTextOfNumber) {
    if (count != 0) {
      tile->HexagonTextOfNumber->text = std::to_string(count);
      tile->HexagonTextOfNumber->object->SetShown(true);
    } else {
      tile->HexagonTextOfNumber->object->SetShown(false);
    }
  }
  // After the decision only the label still follows the count; no shell characters are set and no
  // throw is heard.
  if (!startedGame) {
    CharactersController->SetShellCharacters(tile, count);
    SoundManager->UseSFX(SFXEnum::ThrowSimit);
  }
}

void GameManager::TheLifeSimitWasNotThrown(HexagonScript* tile, SimitScript* ring) {
  if (isTutorialActive) return;
  // Nothing is taken back once the level is decided or the island has gone under.
  if (startedGame || islandSankThisLevel) return;
  SoundManager->UseSFX(SFXEnum::Replace);
  ReplaceShellCharactersOnHexagon(tile);
  // The ring may be null, in which case only the tile is cleared.
  if (ring) SimitController->ReplaceSimit(ring);
}

void GameManager::ReplaceShellCharactersOnHexagon(HexagonScript* tile) {
  // Only a ground tile's label shows a ring; a boat's shows its capacity and stays.
  if (tile->HexagonTextOfNumber && IsGround(tile->ThisHexagonType)) {
    tile->HexagonTextOfNumber->object->SetShown(false);
    tile->HexagonTextOfNumber->text = "0";
  }
  CharactersController->ReplaceShellCharactersOnHexagon(tile);
}

void GameManager::LifeSimitHitResult(SceneObject* under, HexagonScript* old, int count) {
  // Nothing lies under the ring when this is null, and an object without a HexagonScript is passed
  // over. The old tile loses its highlight only if it is ground or Black; bases and boats are left
  // as they are.
  if (under)
    if (auto* tile = under->Find<HexagonScript>()) HexagonController->HexagonHighlightActivator(tile, count);
  if (old && (IsGround(old->ThisHexagonType) || old->ThisHexagonType == HexagonTypeEnum::Black))
    old->HexagonHighlightDeactivate();
}

void GameManager::HexagonPromotion(HexagonScript* tile) {
  if (sideLevel) return;
  if (levelDataCount == 1 || levelDataCount == 2 || levelDataCount == 4) UIManager->HexagonPromotionActivator(tile);
}

void GameManager::HighligthActivator(HexagonScript* base, Vec3 lookAt, Vec3 outPoint, Color color) {
  // A colour for which no picture is left simply gets no highlight.
  if (highlightIndex < 0 || highlightIndex >= static_cast<int>(Highlights.size())) return;
  FlatPicture* highlight = Highlights[static_cast<size_t>(highlightIndex)];
  highlight->object->SetShown(true);
  highlight->color = color;
  const Vec3 b = base->placement().position();
  highlight->placement().SetPosition({b.x, 0.5f, b.z});
  // Despite its name, lookAt holds the boat's angles, and only y is used. A boat heading of 272
  // gives (90, 272, 0): the picture lies flat and points along the boat's heading.
  highlight->placement().SetAngles({90.0f, lookAt.y, 0.0f});
  highlightEnable = true;
  HighlightMovement(highlight, lookAt, highlight->placement().position(), outPoint);
  ++highlightIndex;
}

Sequence GameManager::HighLightActivatorDelay(float delay, HexagonScript* base, Vec3 lookAt, Vec3 outPoint,
                                              Color color) {
  // The arguments are taken by value because the sequence outlives the call that started it.
  co_await WaitSeconds{delay};
  // A decision taken meanwhile has ended the highlights; starting one now would cycle for good.
  if (startedGame) co_return;
  HighligthActivator(base, lookAt, outPoint, color);
}

void GameManager::HighlightMovement(FlatPicture* highlight, Vec3 lookAt, Vec3 inPoint, Vec3 outPoint) {
  highlight->object->SetShown(true);
  // One cycle is a two-second slide, then four hidden seconds in HighlightDelay, then a fresh
  // start from inPoint. highlightEnable is tested at the end of each slide, and that is where the
  // cycle ends.
  auto slide = world().tweens().Move(&highlight->placement(), outPoint, 2.0f);
  slide->WithEase(Ease::Linear)->WhenDone([this, highlight, lookAt, inPoint, outPoint] {
    highlight->object->SetShown(false);
    if (highlightEnable) StartSequence(HighlightDelay(highlight, lookAt, inPoint, outPoint));
  });
}

Sequence GameManager::HighlightDelay(FlatPicture* highlight, Vec3 lookAt, Vec3 inPoint, Vec3 outPoint) {
  co_await WaitSeconds{4.0};
  highlight->placement().SetPosition(inPoint);
  HighlightMovement(highlight, lookAt, inPoint, outPoint);
}

void GameManager::TutorialActivator() {
  // The tutorial is built around the first created ring, so a level without rings has none.
  if (SimitController->createdSimits.empty()) return;
  SimitScript* ring = SimitController->createdSimits.front();
  ring->dragDrop->IsTutorialActive = true;
  if (Camera* cam = world().mainCamera()) {
    const Vec3 screen = cam->ToScreen(ring->placement().position());
    if (auto* rect = UIManager->TutorialHand->object->Find<ScreenRect>())
      rect->position = Vec2(screen.x, screen.y - 125.0f);
  }
  UIManager->TutorialHand->object->SetShown(true);
  StartSequence(TutorialMoveDelay());
}

Sequence GameManager::TutorialMoveDelay() {
  co_await WaitSeconds{1.0};
  // Tested again because the rings may have changed during the wait.
  if (SimitController->createdSimits.empty()) co_return;
  SimitScript* ring = SimitController->createdSimits.front();
  ring->TutorialActivateChecker(HexagonController->Hexagons[kTutorialTile]->placement().position());
  UIManager->TutorialHand->sprite = UIManager->TutorialHandClicked;
  // Points at the ring's live placement rather than a copy of its position. It is set before
  // TutorialHandMove, so the hand has its target when the movement is switched on.
  UIManager->SimitPos = &ring->placement();
  UIManager->TutorialHandMove = true;
}

void GameManager::TutorialHandDeactivator() {
  // Only the hand is put away. isTutorialActive stays set until ResetGame.
  UIManager->TutorialHand->sprite = UIManager->TutorialHandNotClicked;
  UIManager->TutorialHand->object->SetShown(false);
  UIManager->TutorialHandMove = false;
}

}  // namespace hh
