#pragma once
// One life ring: its count, label and figures; turns the reports of its input into its own callbacks,
// decides whether a release landed on the tile layer, and goes back to its start when it did not.
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hh {

class DragDrop;
class SceneObject;
class HexagonScript;
class TextLabel;
class Placement;

class SimitScript : public Component {
 public:
  // Height, relative to the ring controller, at which a ring rests after being given back.
  static constexpr float kReturnHeight = -0.01385403f;

  using Component::Component;

  // Set up by the template.
  DragDrop* dragDrop = nullptr;
  TextLabel* NumberOfShellCharacterInSimitText = nullptr;
  std::vector<Placement*> Lifesavers;

  int NumberOfShellCharacterInSimit = 0;
  Vec3 StartPos{0};

  // Object newly under the dragged ring, the tile under it before (or none), the ring's count.
  Callback<SceneObject*, HexagonScript*, int> LifeSimitHitResultAction;
  // Released over the tile layer: the object under the ring, the ring, its count.
  Callback<SceneObject*, SimitScript*, int> TheLifeSimitHasBeenThrownAction;
  Callback<> TutorialHandDeactivatorAction;
  Callback<SimitScript*> DragingAction;
  Callback<> DraggingEndAction;

  void StartUp() override;

  void CreateSimit(int numberOfShellCharacterInSimit);
  // Flies the ring onto the given tile position and releases it there as if the player had let go.
  void TutorialActivateChecker(Vec3 hexagonPos);
  void ToUsedSimit();
  void ReplaceSimit();
  void ResetSimit();

  // Handlers of the ring's own input (public so tests can check the subscriptions).
  void LifeSimitHitResult(SceneObject* hexgonUnderneathTheLifeSimit, HexagonScript* theOldHexagonBelowTheLifeSimit);
  void TheLifeSimitHasBeenThrown(SceneObject* theGroundWhereTheLifeSimitIsLeft);
  void Draging();

 private:
  void BackToStart();
};

}  // namespace hh
