#pragma once
// One screen: references to its controls, any of which a screen may lack (nullptr).
#include <vector>

#include "platform/core/Component.h"
#include "platform/media/UI.h"

namespace hh {

class UIFrameController : public Component {
 public:
  using Component::Component;

  Button* Button1 = nullptr;
  Button* Button2 = nullptr;
  Button* Button3 = nullptr;
  Button* Button4 = nullptr;
  Button* Button5 = nullptr;
  ScreenText* LevelText = nullptr;
  ScreenText* CoinText = nullptr;
  Slider* RemaningTimeProgressBar = nullptr;
  // Why the level could not be built, a few lines on a panel (shown only with a message).
  SceneObject* MessagePanel = nullptr;
  std::vector<ScreenText*> MessageLines;

  // Our own additions, after the fields above: the play screen's rule lines, the fail screen's
  // reason, the settings screen's assist toggle (below the three sound and haptics toggles), and
  // the play screen's way out of a level that could not be built (on the message panel).
  std::vector<ScreenText*> RuleTexts;
  ScreenText* ReasonText = nullptr;
  Button* AssistToggle = nullptr;
  Button* TryAgainButton = nullptr;

  // The five button slots in order, absent ones included.
  Button* ButtonAt(int slot) const;
};

}  // namespace hh
