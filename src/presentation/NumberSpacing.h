#pragma once
// Boats' numbers clear of each other. Two boats in one column, two rows apart, show their numbers
// one above the other, and as the camera sinks the near one climbs into the far one. Each frame
// the near boat's number is lowered towards its boat, as little as it takes to stay clear of the
// numbers behind it where the camera starts and where it has sunk, for the window now.
#include <string>
#include <vector>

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
  // Spaces the numbers again only when something they depend on has changed since the last frame.
  void EveryFrame() override;

 private:
  // What the spacing depends on: the camera's lens, window and place over the island, and each
  // number's tile, text and badge. Equal from frame to frame while nothing moves or changes.
  struct Inputs {
    std::vector<float> numbers;
    std::vector<const void*> pictures;
    std::vector<std::string> texts;
    bool operator==(const Inputs&) const = default;
  };
  void InputsNow(const Camera& camera, Inputs& in) const;
  Inputs spacedFor;
  Inputs inputsNow;  // kept between frames so that its buffers are reused
  bool spaced = false;
};

}  // namespace hh
