#pragma once
// The user-interface model: screens, buttons, images, text labels and sliders are scene objects with
// these components; a screen is shown and hidden through its object's shown flag. Positions are in
// reference screen pixels (1080 x 1920, origin bottom-left, y up).
#include <string>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"
#include "platform/media/Render.h"

namespace hh {

// Screen-space placement of a UI element: the centre of its rectangle, and its size.
class ScreenRect final : public Component {
 public:
  using Component::Component;
  Vec2 position{0};
  Vec2 size{100, 100};
  bool Contains(Vec2 p) const {
    return p.x >= position.x - size.x / 2 && p.x <= position.x + size.x / 2 && p.y >= position.y - size.y / 2 &&
           p.y <= position.y + size.y / 2;
  }
};

class Button final : public Component {
 public:
  using Component::Component;
  Callback<> clicked;
  bool interactable = true;
  void ClearClickHandlers() { clicked.Clear(); }
  // A click on a shown, interactable button.
  bool Click() {
    if (!interactable || !object->shownInTree()) return false;
    clicked();
    return true;
  }
};

class ScreenPicture final : public Component {
 public:
  using Component::Component;
  const Sprite* sprite = nullptr;
  Color color;
};

class ScreenText final : public Component {
 public:
  using Component::Component;
  std::string text;
  float fontSize = 48;
  Color color{1, 1, 1, 1};
};

class Slider final : public Component {
 public:
  using Component::Component;
  float minValue = 0;
  float maxValue = 1;
  float value = 0;
};

// An element without a ScreenRect of its own (a panel's label, say) is placed by its nearest
// ancestor's, so it moves with that ancestor; nullptr when nothing above it has one.
inline ScreenRect* PlacementOf(const SceneObject* object) {
  for (const Placement* t = object ? &object->placement : nullptr; t; t = t->parent())
    if (auto* rect = t->object->Find<ScreenRect>()) return rect;
  return nullptr;
}

}  // namespace hh
