#pragma once
// The level's life rings: creates them from the ring template (reusing the rings of past levels
// first), keeps the rings still to place, passes each ring's reports on to the game flow and raises
// AllSimitsUsed once the last ring has stayed placed for a moment.
#include <deque>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Sequence.h"
#include "platform/world/Template.h"
#include "rings/SimitScript.h"

namespace hh {

class SceneObject;
class HexagonScript;

class SimitController : public Component {
 public:
  static constexpr float kCreateHeight = -0.6f;
  static constexpr double kAllSimitsUsedDelay = 0.1;

  using Component::Component;

  Template<SimitScript> SimitPref;
  std::vector<SimitScript*> createdSimits;

  // Working state (kept visible for tests and tools).
  std::vector<SimitScript*> thrownSimits;     // rings still to place
  std::deque<SimitScript*> availableSimits;   // pooled by the last reset, reused before cloning
  SimitScript* dragingSimit = nullptr;

  // Subscribers are copied into each ring as it is set up: subscribe before the first level is built.
  Callback<SceneObject*, HexagonScript*, int> LifeSimitHitResultAction;
  Callback<HexagonScript*, SimitScript*, int> TheLifeSimitHasBeenThrownAction;
  Callback<> AllSimitsUsed;
  Callback<> TutorialHandDeactivatorAction;

  SimitScript* editedSimit = nullptr;

  void SimitCreator(int numberOfShellCharacterInSimit, Vec3 hexagonPositionsAvailableForSimit);
  void ReplaceSimit(SimitScript* simitThatCannotBeSent);
  void CannotBePlaced();
  void Dragable(bool isDragable);
  void ResetAllSimit();

  // Handlers subscribed to each ring (public so tests can check the subscriptions).
  void TheLifeSimitHasBeenThrown(SceneObject* theGroundWhereTheLifeSimitIsLeft, SimitScript* SimitThatCannotBeSent,
                                 int theNumberOfCharactersInLifeSimit);
  void ObjectDraging(SimitScript* dragingObjectParameter);
  void DraggingEnd();
  Sequence InvokeAllSimitUsedActionDelay();
};

}  // namespace hh
