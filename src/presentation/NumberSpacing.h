#pragma once
// Boats' numbers clear of each other. Two boats in one column, two rows apart, show their numbers
// one above the other, and as the camera sinks the near one climbs into the far one. Each frame
// the near boat's number is lowered towards its boat, as little as it takes to stay clear of the
// numbers behind it where the camera starts and where it has sunk, for the window now.
#include "platform/core/Component.h"

namespace hh {

class Camera;
class HexagonController;

class NumberSpacing : public Component {
 public:
  explicit NumberSpacing(SceneObject* owner);

  HexagonController* board = nullptr;
  float startHeight = 0;
  float sunkHeight = 0;
  // Height of a number over its tile, and the lowest a boat's number goes.
  static constexpr float kNumberHeight = 0.9f;
  static constexpr float kLowestBoatNumber = 0.35f;

  // Sets each boat's number (and its badge) at its height for the camera in its window now.
  void Space(const Camera& camera);
  void EveryFrame() override;
};

}  // namespace hh
