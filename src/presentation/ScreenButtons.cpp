/*
 * Turns a button's name into the control that carries it on the current screen. The screen is
 * found by its position in UIManager's list, and a fixed table maps screen and name to a
 * UIFrameController field, so one name can mean different fields on different screens. Nothing is
 * cached, so a lookup follows the latest FrameChanger.
 */
#include "presentation/ScreenButtons.h"

#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"
#include "model/Enums.h"

namespace hh {

int CurrentScreenIndex(const UIManager& ui) {
  for (size_t i = 0; i < ui.UIFrameControllers.size(); ++i)
    if (ui.UIFrameControllers[i] == ui.currentUIFrameController) return static_cast<int>(i);
  return -1;
}

Button* FindScreenButton(const UIManager& ui, const std::string& name) {
  const UIFrameController* f = ui.currentUIFrameController;
  if (!f) return nullptr;
  struct Slot {
    ScreenEnum screen;
    const char* name;
    Button* UIFrameController::*button;
  };
  // Win has two names for Button1, since only its caption differs between a numbered level and a
  // side one. A row's field may still be nullptr.
  static constexpr Slot kSlots[] = {
      {ScreenEnum::Start, "Play", &UIFrameController::Button1},
      {ScreenEnum::Start, "Settings", &UIFrameController::Button2},
      {ScreenEnum::Start, "Daily", &UIFrameController::Button3},
      {ScreenEnum::Play, "Settings", &UIFrameController::Button1},
      {ScreenEnum::Play, "TryAgain", &UIFrameController::TryAgainButton},
      {ScreenEnum::Settings, "Music", &UIFrameController::Button1},
      {ScreenEnum::Settings, "Haptic", &UIFrameController::Button2},
      {ScreenEnum::Settings, "Sound", &UIFrameController::Button3},
      {ScreenEnum::Settings, "Resume", &UIFrameController::Button4},
      {ScreenEnum::Settings, "Restart", &UIFrameController::Button5},
      {ScreenEnum::Settings, "Assist", &UIFrameController::AssistToggle},
      {ScreenEnum::Win, "NextLevel", &UIFrameController::Button1},
      {ScreenEnum::Win, "Continue", &UIFrameController::Button1},
      {ScreenEnum::Fail, "Restart", &UIFrameController::Button1},
      {ScreenEnum::Fail, "Back", &UIFrameController::Button2},
  };
  const int screen = CurrentScreenIndex(ui);
  for (const Slot& s : kSlots)
    if (ScreenIndex(s.screen) == screen && name == s.name) return f->*(s.button);
  return nullptr;
}

// The settings screen has no Settings row, so the lookup falls through to Resume there.
Button* EscapeButton(const UIManager& ui) {
  if (Button* settings = FindScreenButton(ui, "Settings")) return settings;
  return FindScreenButton(ui, "Resume");
}

}  // namespace hh
