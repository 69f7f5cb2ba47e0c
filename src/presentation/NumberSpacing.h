#pragma once
// The island's numbers clear of each other: the boats' capacities and the counts of the tiles that
// hold a ring. Two tiles one behind the other show their numbers one above the other, a row apart
// on the screen or less, and as the camera sinks the near one climbs into the far one. So the near
// number gives way, as little as it takes to stay clear of the numbers behind it
// (and of the promotion bubble while it shows) where the camera starts and where it has sunk, for
// the window now: a boat's number lower, another tile's forward over its top.

#include "platform/core/Component.h"
#include "presentation/InputsWatch.h"

namespace hh {

class Camera;
class HexagonController;
class UIManager;

class NumberSpacing : public Component {
 public:
  explicit NumberSpacing(SceneObject* owner);

  HexagonController* board = nullptr;
  const UIManager* ui = nullptr;  // for the promotion bubble
  float startHeight = 0;
  float sunkHeight = 0;
  // Height of a number over its tile, the lowest a boat's number goes, and how far forward or back
  // over its top another tile's number goes (its top reaches 0.58 either way in the middle).
  static constexpr float kNumberHeight = 0.9f;
  static constexpr float kLowestNumber = 0.35f;
  static constexpr float kFurthestOverTop = 0.4f;

  // Sets each shown number (and its badge) at its height for the camera in its window now.
  void Space(const Camera& camera);
  // Spaces the numbers again only when something they depend on has changed since the last frame.
  void EveryFrame() override;

 private:
  // What the spacing depends on: the camera's lens, window and place over the island, each shown
  // number's tile, text and badge, and the bubble. Equal from frame to frame while nothing moves
  // or changes.
  void InputsNow(const Camera& camera, FrameInputs& in) const;
  InputsWatch watch;
};

}  // namespace hh
