/*
 * Switches between the game's screens, fills in their texts and turns button clicks into events
 * for the game flow. FrameChanger is the centre: it releases the old screen's buttons, then binds
 * and fills the new one from state kept here, such as the level message, daily status and
 * settings. The setters for that state store it first and touch the current screen only if there
 * is one, so they work before any screen is shown. EveryFrame drives what moves by itself: the
 * save status line, the time bar and the tutorial hand. ResetUI leaves no screen current until the
 * next FrameChanger.
 */
#include "presentation/UIManager.h"

#include <algorithm>
#include <limits>

#include "board/HexagonScript.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "presentation/RuleHints.h"
#include "presentation/UIFrameController.h"

namespace hh {

UIManager::UIManager(SceneObject* owner) : Component(owner) { wantsEveryFrame = true; }

// Returns the value and whether it was already stored. A missing key is written as 1 and comes
// back as {true, false}, which tells StartUp to raise no event for it.
std::pair<bool, bool> UIManager::ReadSetting(const std::string& key) {
  SettingsStore& store = world().settings();
  if (store.HasKey(key)) return {store.GetInt(key) != 0, true};
  store.SetInt(key, 1);
  return {true, false};
}

// Runs once the game flow has subscribed (it does so at wake-up), so the stored sound settings
// reach the sound player through it.
void UIManager::StartUp() {
  const auto [music, musicStored] = ReadSetting("IsMusicEnabled");
  musicEnabled = music;
  if (musicStored) MusicEnable(musicEnabled);

  hapticEnabled = ReadSetting("IsHapticEnabled").first;

  const auto [sound, soundStored] = ReadSetting("IsSoundEnabled");
  soundEnabled = sound;
  if (soundStored) SfxEnable(soundEnabled);

  // Unlike the three above, nothing is written until the player first turns it on.
  assistEnabled = world().settings().GetInt(kAssistKey, 0) != 0;
}

// Three states, taken in order: a save problem shows its line for as long as it lasts; the first
// frame without it swaps in the saved-again line and starts the countdown; later frames run the
// countdown and hide the panel. progressNotSaved is what makes the middle step happen once per
// problem.
void UIManager::FollowSaveState() {
  if (!SaveStatusPanel || !SaveStatusText) return;
  if (!world().settings().SaveProblem().empty()) {
    progressNotSaved = true;
    savedAgainShownFor = 0;
    SaveStatusText->text = kNotSavedText;
    SaveStatusPanel->SetShown(true);
    return;
  }
  if (progressNotSaved) {
    progressNotSaved = false;
    savedAgainShownFor = kSavedAgainSeconds;
    SaveStatusText->text = kSavedAgainText;
    SaveStatusPanel->SetShown(true);
    return;
  }
  if (savedAgainShownFor <= 0) return;
  // Real time: the line goes also while the game is paused.
  savedAgainShownFor -= world().realFrameSeconds();
  if (savedAgainShownFor <= 0) SaveStatusPanel->SetShown(false);
}

void UIManager::EveryFrame() {
  FollowSaveState();
  // The bar holds whenever the game is paused or slowed, so it only runs at the normal pace.
  if (CalculateRemaningTimeProgressBarCountDown && world().timeScale == 1.0f) {
    // Despite its name this counts up, from the 0 that ResetUI sets: with RemaningTimeJson at 60,
    // the bar is half full at 30. The time is added even on a screen without a bar.
    remaningTime += world().frameSeconds();
    if (currentUIFrameController && currentUIFrameController->RemaningTimeProgressBar)
      currentUIFrameController->RemaningTimeProgressBar->value = remaningTime;
  }
  // Projected anew each frame, so the hand stays by SimitPos while it or the camera moves.
  if (TutorialHandMove && TutorialHand && SimitPos && world().mainCamera()) {
    const Vec3 screen = world().mainCamera()->ToScreen(SimitPos->position());
    if (auto* rect = TutorialHand->object->Find<ScreenRect>())
      rect->position = Vec2(screen.x, screen.y + kTutorialHandOffsetY);
  }
}

// Handlers are added, not replaced. Without ReleaseButtons on leaving a screen, coming back to
// Play from Settings would bind the same handler a second time.
void UIManager::Bind(Button* button, void (UIManager::*handler)()) {
  if (button) button->clicked.Add(this, handler);
}

void UIManager::ReleaseButtons(UIFrameController* screen) {
  for (int slot = 1; slot <= 5; ++slot)
    if (Button* b = screen->ButtonAt(slot)) b->ClearClickHandlers();
  // These two lie outside the five numbered slots. A further button bound in FrameChanger needs
  // its own release here.
  if (screen->AssistToggle) screen->AssistToggle->ClearClickHandlers();
  if (screen->TryAgainButton) screen->TryAgainButton->ClearClickHandlers();
}

void UIManager::FrameChanger(int frameIndex) {
  if (currentUIFrameController) {
    currentUIFrameController->object->SetShown(false);
    ReleaseButtons(currentUIFrameController);
  }
  // Off for every screen; only the Play case below turns it on again.
  CalculateRemaningTimeProgressBarCountDown = false;

  // The scene's screens cover ScreenEnum's members; any other index is a fault of the caller and throws here.
  currentUIFrameController = UIFrameControllers.at(static_cast<size_t>(frameIndex));
  UIFrameController* screen = currentUIFrameController;
  screen->object->SetShown(true);

  // A caption for a side level marks the whole level as one: it replaces the level number here and
  // picks the Win and Fail variants below.
  const bool side = !SideLevelCaption.empty();
  // Index 0 is the start screen, the only one that shows the notice, so going to any other screen
  // drops it.
  if (frameIndex != 0) Notice.clear();
  auto setLevel = [&] {
    if (screen->LevelText)
      screen->LevelText->text = side ? SideLevelCaption : "Level " + std::to_string(LevelDataCount);
  };
  auto setLevelAndCoins = [&] {
    setLevel();
    if (screen->CoinText) screen->CoinText->text = std::to_string(NumberOfCoin);
  };
  switch (static_cast<ScreenEnum>(frameIndex)) {
    case ScreenEnum::Start:
      Bind(screen->Button1, &UIManager::PlayButtonClicked);
      Bind(screen->Button2, &UIManager::SettingsButtonClicked);
      Bind(screen->Button3, &UIManager::DailyButtonClicked);
      setLevelAndCoins();
      if (screen->DailyText) screen->DailyText->text = DailyStatus;
      ShowMessageOn(screen);
      break;
    case ScreenEnum::Play:
      Bind(screen->Button1, &UIManager::SettingsButtonClicked);
      setLevelAndCoins();
      ShowMessageOn(screen);
      Bind(screen->TryAgainButton, &UIManager::TryAgainButtonClicked);
      // The value is left alone: coming back from the settings screen continues the fill.
      if (screen->RemaningTimeProgressBar) screen->RemaningTimeProgressBar->maxValue = RemaningTimeJson;
      // With a message there is no level to play, so the bar stands still.
      CalculateRemaningTimeProgressBarCountDown = LevelMessage.empty();
      ShowRuleHints(screen);
      break;
    case ScreenEnum::Settings:
      SetToggleImage(screen->Button1, musicEnabled);
      SetToggleImage(screen->Button2, hapticEnabled);
      SetToggleImage(screen->Button3, soundEnabled);
      Bind(screen->Button1, &UIManager::MusicEnableButtonClicked);
      Bind(screen->Button2, &UIManager::HapticEnableButtonClicked);
      Bind(screen->Button3, &UIManager::SoundButtonEnableClicked);
      Bind(screen->Button4, &UIManager::ResumeButtonClicked);
      Bind(screen->Button5, &UIManager::RestartButtonClicked);
      SetToggleImage(screen->AssistToggle, assistEnabled);
      Bind(screen->AssistToggle, &UIManager::AssistEnableButtonClicked);
      break;
    case ScreenEnum::Win:
      Bind(screen->Button1, &UIManager::NextLevelButtonClicked);
      SetCaption(screen->Button1, side ? "Continue" : "Next level");
      setLevel();
      if (side) {
        // Must follow setLevel, which has just written the caption into the same text.
        if (screen->LevelText && !SideLevelResult.empty()) screen->LevelText->text = SideLevelResult;
        // The coins of this win, if it pays any, replace it.
        if (screen->CoinText) screen->CoinText->text = "0";
      } else {
        // LevelDataCount must still be the level just won: at 3, the hint that first comes in at
        // level 3 is stored as learned too.
        if (WinMadeByThePlayer) LearnRuleHints(LevelDataCount, world().settings());
      }
      break;
    case ScreenEnum::Fail:
      Bind(screen->Button1, &UIManager::RestartButtonClicked);
      // Both kinds of level share this screen, so the way out is shown or hidden on each entry,
      // and bound only for a side level.
      if (screen->Button2) {
        screen->Button2->object->SetShown(side);
        if (side) Bind(screen->Button2, &UIManager::LeaveButtonClicked);
      }
      setLevel();
      if (screen->ReasonText) screen->ReasonText->text = FailReason;
      break;
    default:
      break;
  }
}

void UIManager::ShowRuleHints(UIFrameController* screen) {
  const auto hints = RuleHintsFor(LevelDataCount, world().settings());
  for (size_t i = 0; i < screen->RuleTexts.size(); ++i) {
    ScreenText* line = screen->RuleTexts[i];
    line->text = i < hints.size() ? hints[i]->text : "";
    line->object->SetShown(i < hints.size());
  }
}

// Call it once the win screen is current: the amount goes to whichever screen is current, and
// FrameChanger would overwrite it with "0" on a side level's win.
void UIManager::CoinChanger(int numberOfCoinPrameters) {
  // The total stops at the limits of an int instead of wrapping round.
  const long long total = static_cast<long long>(NumberOfCoin) + numberOfCoinPrameters;
  // With 2147483647 coins, adding 10 gives 2147483657 in the wider type, which is clamped back to
  // 2147483647.
  NumberOfCoin = static_cast<int>(
      std::clamp<long long>(total, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
  world().settings().SetInt("CoinCount", NumberOfCoin);
  // The amount added, not the total: the win screen shows the coins of this level.
  if (currentUIFrameController && currentUIFrameController->CoinText)
    currentUIFrameController->CoinText->text = std::to_string(numberOfCoinPrameters);
}

void UIManager::HexagonPromotionActivator(HexagonScript* hexagonToBeIntroduced) {
  if (!hexagonToBeIntroduced || !HexagonPromotionLabel) return;
  Placement* panelTransform = HexagonPromotionLabel->object->placement.parent();
  if (!panelTransform) return;
  SceneObject* panel = panelTransform->object;
  // Projected once, at activation. Unlike the tutorial hand, the panel does not follow its tile if
  // the camera moves afterwards.
  if (const Camera* cam = world().mainCamera()) {
    const Vec3 screen = cam->ToScreen(hexagonToBeIntroduced->placement().position());
    if (auto* rect = panel->Find<ScreenRect>()) rect->position = Vec2(screen.x, screen.y + kPromotionOffsetY);
  }
  panel->SetShown(true);
  StartSequence(HexagonPromotionDeactivateDelay(panel));
  switch (hexagonToBeIntroduced->ThisHexagonType) {
    case HexagonTypeEnum::Sand:
      HexagonPromotionLabel->text = "Max 8";
      break;
    case HexagonTypeEnum::Wood:
      HexagonPromotionLabel->text = "Max 4";
      break;
    case HexagonTypeEnum::Stone:
      HexagonPromotionLabel->text = "Max 12";
      break;
    default:
      break;  // other kinds are never introduced; the label keeps what it shows
  }
}

// Each activation has its own: an earlier one still waiting hides the panel at its own time.
Sequence UIManager::HexagonPromotionDeactivateDelay(SceneObject* panel) {
  // The panel pointer is held across the wait, so the panel must outlive it.
  co_await WaitSeconds{5};
  panel->SetShown(false);
  HexagonPromotionLabel->text = "";
}

void UIManager::ResetUI() {
  if (currentUIFrameController) {
    ReleaseButtons(currentUIFrameController);
    currentUIFrameController->object->SetShown(false);
    // FrameChanger sets only a bar's maximum, so the old fill would stay. A bar on a screen other
    // than the current one gets its value from the zeroed remaningTime once EveryFrame runs it.
    if (Slider* bar = currentUIFrameController->RemaningTimeProgressBar) {
      bar->maxValue = 0;
      bar->value = 0;
    }
  }
  currentUIFrameController = nullptr;
  remaningTime = 0;
  RemaningTimeJson = 0;
  CalculateRemaningTimeProgressBarCountDown = false;
  TutorialHandMove = false;
  FailReason.clear();
  // A reset can cut the tutorial's ring flight short, and then nothing else would hide the hand.
  if (TutorialHand) TutorialHand->object->SetShown(false);
}

// Does not start or stop the time bar: FrameChanger reads the message for that on entering Play,
// so it has to be set before then.
void UIManager::ShowLevelMessage(const std::string& message) {
  LevelMessage = message;
  if (currentUIFrameController) ShowMessageOn(currentUIFrameController);
}

void UIManager::ShowMessageOn(UIFrameController* screen) {
  if (!screen->MessagePanel) return;
  // A level that cannot be built says so first; the start screen's notice has the panel otherwise.
  const bool startScreen = !UIFrameControllers.empty() && screen == UIFrameControllers.front();
  // The start screen falls back to the notice when there is no level message; any other screen
  // takes the level message even when empty, which hides the panel below.
  const std::string& message = !LevelMessage.empty() || !startScreen ? LevelMessage : Notice;
  const std::vector<std::string> lines = WrapLines(message, kMessageLineChars, screen->MessageLines.size());
  for (size_t i = 0; i < screen->MessageLines.size(); ++i)
    screen->MessageLines[i]->text = i < lines.size() ? lines[i] : std::string();
  screen->MessagePanel->SetShown(!message.empty());
}

// A HexagonPromotionDeactivateDelay already waiting is not cancelled; it hides and blanks the
// panel again when its time comes.
void UIManager::HidePromotion() {
  if (!HexagonPromotionLabel) return;
  if (Placement* panel = HexagonPromotionLabel->object->placement.parent()) panel->object->SetShown(false);
  HexagonPromotionLabel->text = "";
}

// A result other than nullptr means the panel is on show and has a rectangle to measure.
const ScreenRect* UIManager::ShownPromotionPanel() const {
  if (!HexagonPromotionLabel) return nullptr;
  const Placement* panel = HexagonPromotionLabel->object->placement.parent();
  if (!panel || !panel->object->shownInTree()) return nullptr;
  return panel->object->Find<ScreenRect>();
}

void UIManager::ShowDailyStatus(const std::string& status) {
  DailyStatus = status;
  if (currentUIFrameController && currentUIFrameController->DailyText)
    currentUIFrameController->DailyText->text = status;
}

// Given on another screen, the notice is only stored. It appears if the start screen comes next
// and is cleared if a different one does.
void UIManager::ShowNotice(const std::string& notice) {
  Notice = notice;
  if (currentUIFrameController) ShowMessageOn(currentUIFrameController);
}

void UIManager::SetCaption(Button* button, const std::string& caption) {
  if (!button) return;
  if (auto* text = button->object->Find<ScreenText>()) text->text = caption;
}

// With width 10, "Level file missing" becomes "Level file" and "missing". With room for one line
// only, it becomes "Level f...": cut to 7 characters, plus the three dots. Widths count bytes, not
// characters.
std::vector<std::string> UIManager::WrapLines(const std::string& text, size_t width, size_t lineCount) {
  std::vector<std::string> lines;
  if (width == 0 || lineCount == 0) return lines;
  size_t at = 0;
  while (at < text.size() && lines.size() < lineCount) {
    while (at < text.size() && text[at] == ' ') ++at;
    // Only spaces were left, so no empty line is added.
    if (at >= text.size()) break;
    size_t end = std::min(text.size(), at + width);
    if (end < text.size()) {
      // Break after the last space that fits; a longer word (a file path) is cut where the line ends.
      const size_t space = text.rfind(' ', end);
      // The search starts at end itself, so a word that exactly fills the width is kept whole. It
      // can also run back into lines already taken, hence the check against at.
      if (space != std::string::npos && space > at) {
        end = space;
      } else {
        // Never inside a character of several bytes.
        while (end > at + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
      }
    }
    // Trims only the line's copy. The text at `at` is no space, so at least one character remains
    // and the loop moves on.
    size_t last = end;
    while (last > at && text[last - 1] == ' ') --last;
    lines.push_back(text.substr(at, last - at));
    at = end;
  }
  while (at < text.size() && text[at] == ' ') ++at;
  // Text left over means the lines ran out; spaces alone do not count.
  if (at < text.size() && !lines.empty()) {
    std::string& last = lines.back();
    if (last.size() + 3 > width) last.resize(width > 3 ? width - 3 : 0);
    last += "...";
  }
  return lines;
}

// Bind takes handlers without arguments, so each button kind has its own. Settings and Restart are
// each bound on two screens and report the same value from both, so a subscriber cannot tell the
// screens apart by it.
void UIManager::PlayButtonClicked() { ButtonClickedAction(ButtonEnum::PlayButton); }
void UIManager::SettingsButtonClicked() { ButtonClickedAction(ButtonEnum::SettingsButton); }
void UIManager::ResumeButtonClicked() { ButtonClickedAction(ButtonEnum::ResumeButton); }
void UIManager::RestartButtonClicked() { ButtonClickedAction(ButtonEnum::RestartButton); }
void UIManager::NextLevelButtonClicked() { ButtonClickedAction(ButtonEnum::NextLevelButton); }
void UIManager::TryAgainButtonClicked() { TryAgainAction(); }
void UIManager::DailyButtonClicked() { DailyButtonClickedAction(); }
void UIManager::LeaveButtonClicked() { LeaveButtonClickedAction(); }

// Bound only on the settings screen, which is why Button1 of the current screen is taken to be the
// music toggle. The other toggles rely on the same.
void UIManager::MusicEnableButtonClicked() {
  musicEnabled = !musicEnabled;
  MusicEnable(musicEnabled);
  world().settings().SetInt("IsMusicEnabled", musicEnabled ? 1 : 0);
  if (currentUIFrameController) SetToggleImage(currentUIFrameController->Button1, musicEnabled);
}

// No event is raised for haptics, here or in StartUp; the change is only kept in the field and the
// store.
void UIManager::HapticEnableButtonClicked() {
  hapticEnabled = !hapticEnabled;
  world().settings().SetInt("IsHapticEnabled", hapticEnabled ? 1 : 0);
  if (currentUIFrameController) SetToggleImage(currentUIFrameController->Button2, hapticEnabled);
}

void UIManager::SoundButtonEnableClicked() {
  soundEnabled = !soundEnabled;
  SfxEnable(soundEnabled);
  world().settings().SetInt("IsSoundEnabled", soundEnabled ? 1 : 0);
  if (currentUIFrameController) SetToggleImage(currentUIFrameController->Button3, soundEnabled);
}

// The first click is what creates this key, since StartUp only reads it.
void UIManager::AssistEnableButtonClicked() {
  assistEnabled = !assistEnabled;
  world().settings().SetInt(kAssistKey, assistEnabled ? 1 : 0);
  if (currentUIFrameController) SetToggleImage(currentUIFrameController->AssistToggle, assistEnabled);
}

void UIManager::ChangeEnableButtonImage(ScreenPicture* image, bool isEnable) {
  if (image) image->sprite = isEnable ? Toggle_On : Toggle_Off;
}

// A screen without this toggle, or a toggle without a picture, is passed over.
void UIManager::SetToggleImage(Button* toggle, bool isEnable) {
  if (toggle) ChangeEnableButtonImage(toggle->object->Find<ScreenPicture>(), isEnable);
}

}  // namespace hh
