#pragma once
// The screens: one shown at a time, its buttons bound exactly while it is shown; level and coin
// labels, the water-time bar, the three stored player settings and the label that introduces a
// ground kind; besides them the rule reminders, the fail reason and the assist toggle. It decides nothing: clicks and sound settings go out through callbacks.
#include <string>
#include <utility>
#include <vector>

#include "model/Enums.h"
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Sequence.h"
#include "platform/media/Render.h"
#include "platform/media/UI.h"

namespace hh {

class UIFrameController;
class HexagonScript;
class Placement;

class UIManager : public Component {
 public:
  explicit UIManager(SceneObject* owner);

  // Set up by the scene.
  ScreenPicture* TutorialHand = nullptr;
  ScreenText* HexagonPromotionLabel = nullptr;  // its parent object is the promotion panel
  const Sprite* TutorialHandClicked = nullptr;
  const Sprite* TutorialHandNotClicked = nullptr;
  const Sprite* Toggle_On = nullptr;
  const Sprite* Toggle_Off = nullptr;
  std::vector<UIFrameController*> UIFrameControllers;  // in ScreenEnum order: start, play, settings, win, fail

  bool CalculateRemaningTimeProgressBarCountDown = false;
  int LevelDataCount = 1;
  int NumberOfCoin = 0;
  float RemaningTimeJson = 0;
  Placement* SimitPos = nullptr;
  bool TutorialHandMove = false;
  float remaningTime = 0;
  // Why the level file could not be built, shown on the start and play screens; empty while a level
  // is in play. Without a level there is no water time, so the bar does not run.
  std::string LevelMessage;

  // Working state.
  bool musicEnabled = true;
  bool hapticEnabled = true;
  bool soundEnabled = true;
  UIFrameController* currentUIFrameController = nullptr;

  // Whether progress is being saved, in one line over every screen (set up by the scene): shown while
  // the store's writes do not land, and for a few seconds once they land again. Only the store
  // decides; the line follows it each frame.
  SceneObject* SaveStatusPanel = nullptr;
  ScreenText* SaveStatusText = nullptr;
  static constexpr const char* kNotSavedText = "Progress is not being saved right now";
  static constexpr const char* kSavedAgainText = "Progress is saved again";
  static constexpr float kSavedAgainSeconds = 4.0f;
  bool progressNotSaved = false;
  float savedAgainShownFor = 0;  // real seconds left of the "saved again" line

  // Our own additions. The assist (see PathAssist) is off unless the player turns it on; the
  // game flow says why a level failed before the fail screen shows.
  bool assistEnabled = false;
  std::string FailReason;
  // False when the coming win is the tutorial's (it placed the ring): a rule line is learned only
  // by a win the player made.
  bool WinMadeByThePlayer = true;
  static constexpr const char* kAssistKey = "IsAssistEnabled";

  // A level played beside the progression (the daily puzzle) names itself here ("Day 214") in
  // place of the level number; its win screen shows SideLevelResult ("Day 214 solved, streak 5").
  // While a caption is set, the win screen's button goes back ("Continue") and the fail screen
  // has a Back button beside Restart; no rule hint is learned there.
  std::string SideLevelCaption;
  std::string SideLevelResult;
  // The start screen's line under the Daily button's row ("Daily streak 3"), and a notice on its
  // message panel (a day without a daily puzzle), kept until another screen shows.
  std::string DailyStatus;
  std::string Notice;

  Callback<ButtonEnum> ButtonClickedAction;
  Callback<bool> MusicEnable;
  Callback<bool> SfxEnable;
  // Try again, under the message of a level that could not be built: read the level file again.
  Callback<> TryAgainAction;
  // Our own: the start screen's Daily button, and the fail screen's Back button of a side level.
  Callback<> DailyButtonClickedAction;
  Callback<> LeaveButtonClickedAction;

  // Screen-pixel offsets from the projected point.
  static constexpr float kTutorialHandOffsetY = -125.0f;
  static constexpr float kPromotionOffsetY = 200.0f;

  void StartUp() override;
  void EveryFrame() override;

  void FrameChanger(int frameIndex);
  void FrameChanger(ScreenEnum screen) { FrameChanger(ScreenIndex(screen)); }
  void CoinChanger(int numberOfCoinPrameters);
  void HexagonPromotionActivator(HexagonScript* hexagonToBeIntroduced);
  Sequence HexagonPromotionDeactivateDelay(SceneObject* panel);
  void ResetUI();
  void ShowLevelMessage(const std::string& message);
  void ShowDailyStatus(const std::string& status);
  void ShowNotice(const std::string& notice);
  // Hides the label that introduces a ground kind at once (a level beside the progression starts).
  void HidePromotion();
  // The panel of that label while it shows, else null: the world's labels keep clear of it.
  const ScreenRect* ShownPromotionPanel() const;
  // The message in at most `lineCount` lines of at most `width` characters, broken at spaces where
  // it can be; what does not fit ends the last line with "...".
  static std::vector<std::string> WrapLines(const std::string& text, size_t width, size_t lineCount);
  static constexpr size_t kMessageLineChars = 40;

  void PlayButtonClicked();
  void SettingsButtonClicked();
  void ResumeButtonClicked();
  void RestartButtonClicked();
  void NextLevelButtonClicked();
  void MusicEnableButtonClicked();
  void HapticEnableButtonClicked();
  void SoundButtonEnableClicked();
  void AssistEnableButtonClicked();
  void TryAgainButtonClicked();
  void DailyButtonClicked();
  void LeaveButtonClicked();
  void ChangeEnableButtonImage(ScreenPicture* image, bool isEnable);

 private:
  // Reads a stored setting; when absent, stores it as on. Returns (value, was stored).
  std::pair<bool, bool> ReadSetting(const std::string& key);
  void Bind(Button* button, void (UIManager::*handler)());
  void ReleaseButtons(UIFrameController* screen);
  void SetToggleImage(Button* toggle, bool isEnable);
  void ShowMessageOn(UIFrameController* screen);
  void ShowRuleHints(UIFrameController* screen);
  void FollowSaveState();
  static void SetCaption(Button* button, const std::string& caption);
};

}  // namespace hh
