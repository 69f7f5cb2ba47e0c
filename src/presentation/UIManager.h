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

  // Our own additions. The assist (see PathAssist) is off unless the player turns it on; the
  // game flow says why a level failed before the fail screen shows.
  bool assistEnabled = false;
  std::string FailReason;
  static constexpr const char* kAssistKey = "IsAssistEnabled";

  Callback<ButtonEnum> ButtonClickedAction;
  Callback<bool> MusicEnable;
  Callback<bool> SfxEnable;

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
  void ChangeEnableButtonImage(ScreenPicture* image, bool isEnable);

 private:
  // Reads a stored setting; when absent, stores it as on. Returns (value, was stored).
  std::pair<bool, bool> ReadSetting(const std::string& key);
  void Bind(Button* button, void (UIManager::*handler)());
  void ReleaseButtons(UIFrameController* screen);
  void SetToggleImage(Button* toggle, bool isEnable);
  void ShowMessageOn(UIFrameController* screen);
  void ShowRuleHints(UIFrameController* screen);
};

}  // namespace hh
