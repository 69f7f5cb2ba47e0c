#pragma once
// The buttons of the screens by name, for the front ends' keys and the scenario driver.
#include <string>

#include "platform/media/UI.h"

namespace hh {

class UIManager;

// Index of the screen now shown (ScreenIndex of a ScreenEnum member), or -1.
int CurrentScreenIndex(const UIManager& ui);
// The current screen's button called `name` (Play, Settings, Resume, Restart, NextLevel, Music,
// Haptic, Sound, Assist, TryAgain, and the daily puzzle's Daily, Continue and Back); nullptr when the
// current screen has none.
Button* FindScreenButton(const UIManager& ui, const std::string& name);
// What Esc presses: Settings where the screen has it, otherwise Resume; nullptr on other screens.
Button* EscapeButton(const UIManager& ui);

}  // namespace hh
