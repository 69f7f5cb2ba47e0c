#include "presentation/ScreenButtons.h"

#include "presentation/UIFrameController.h"
#include "presentation/UIManager.h"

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
    int screen;
    const char* name;
    Button* UIFrameController::*button;
  };
  static constexpr Slot kSlots[] = {
      {0, "Play", &UIFrameController::Button1},     {0, "Settings", &UIFrameController::Button2},
      {1, "Settings", &UIFrameController::Button1}, {2, "Music", &UIFrameController::Button1},
      {2, "Haptic", &UIFrameController::Button2},   {2, "Sound", &UIFrameController::Button3},
      {2, "Resume", &UIFrameController::Button4},   {2, "Restart", &UIFrameController::Button5},
      {2, "Assist", &UIFrameController::AssistToggle},
      {3, "NextLevel", &UIFrameController::Button1}, {4, "Restart", &UIFrameController::Button1},
      {1, "TryAgain", &UIFrameController::TryAgainButton},
  };
  const int screen = CurrentScreenIndex(ui);
  for (const Slot& s : kSlots)
    if (s.screen == screen && name == s.name) return f->*(s.button);
  return nullptr;
}

Button* EscapeButton(const UIManager& ui) {
  if (Button* settings = FindScreenButton(ui, "Settings")) return settings;
  return FindScreenButton(ui, "Resume");
}

}  // namespace hh
