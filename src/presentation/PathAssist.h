#pragma once
// The optional assist: while the player has it on, the tiles of each colour's path stay outlined in
// that colour and a label over each boat shows the running sum of its path against its capacity.
// It only reads the board and draws with objects of its own; off, it shows nothing.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/media/Render.h"

namespace hh {

class HexagonController;
class HexagonScript;
class UIManager;

class PathAssist : public Component {
 public:
  explicit PathAssist(SceneObject* owner);

  // Set up by the scene.
  HexagonController* board = nullptr;
  const UIManager* ui = nullptr;
  std::vector<FlatPicture*> Outlines;  // a pool, laid flat over path tiles
  TextLabel* SumLabels[3] = {};        // green, red, purple: over its boat
  Color PathColours[3] = {};

  struct PathSum {
    int colour = 0;  // 0 green, 1 red, 2 purple
    const HexagonScript* boat = nullptr;
    std::vector<const HexagonScript*> tiles;
    int sum = 0;
    int capacity = 0;
  };
  // The colours of the level now, with what their paths hold so far.
  std::vector<PathSum> Sums() const;
  static std::string SumText(int sum, int capacity);

  // Height of the sum label over its boat, above the boat's own number.
  static constexpr float kLabelHeight = 2.2f;
  static constexpr float kOutlineHeight = 0.27f;

  void EveryFrame() override;

 private:
  void HideAll();
};

}  // namespace hh
