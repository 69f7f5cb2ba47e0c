#pragma once
// The optional assist: while the player has it on, the tiles of each colour's path stay outlined in
// that colour and a label beside each boat's number shows the running sum of its path against its
// capacity, in the colour (the renderer adds the colour's symbol). It only reads the board and draws
// with objects of its own; off, it shows nothing.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/media/Render.h"
#include "presentation/InputsWatch.h"

namespace hh {

class Camera;
class HexagonController;
class HexagonScript;
class UIManager;
struct LabelBox;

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

  // The sums' font size, and the camera heights their places are chosen for: where the camera starts
  // and where it has sunk to at the end (set by the scene).
  static constexpr float kSumSize = 0.3f;
  static constexpr float kOutlineHeight = 0.27f;
  float startHeight = 0;
  float sunkHeight = 0;
  // The top of the part of the screen that shows the island (below the top bar).
  float viewTop = 0;

  // The sides of its boat's number a sum may sit on, in the order they are tried: touching the
  // number first, then one, two and three sums further out.
  enum class Side { Above, Left, Right, Below, AboveLeft, AboveRight };
  static constexpr int kSideCount = 6;
  static constexpr int kPlaceCount = 4 * kSideCount;
  // Where each sum goes, for the camera in its window now: beside its boat's number, on the first
  // place where, with the camera anywhere from its start height to where it has sunk, it stays in
  // view below the top bar and covers no other label (numbers of boats and bases, the counts of the
  // tiles that hold a ring, sums placed before it, the promotion bubble); when no place is clear, the one that does least harm (hiding the
  // symbol over a base before covering a label, covering a label before leaving the view). Sets the
  // labels' places, texts and colours.
  void PlaceSums(const Camera& camera);
  // The screen boxes of the labels a sum keeps clear of, for the camera where it is now.
  std::vector<LabelBox> OtherLabels(const Camera& camera) const;

  // Places the sums again only when something they depend on has changed since the last frame.
  void EveryFrame() override;

 private:
  // What the sums' places depend on: the camera's lens, window and place over the island, every
  // shown number and its badge where they are, the bases, the bubble, and each sum's value. Equal
  // from frame to frame while nothing moves or changes.
  void InputsNow(const Camera& camera, const std::vector<PathSum>& sums, FrameInputs& in) const;
  InputsWatch watch;
  void HideAll();
  Vec3 SumAnchor(const Camera& camera, const HexagonScript& boat, const std::string& text, int place) const;
};

}  // namespace hh
