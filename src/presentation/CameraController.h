#pragma once
// The camera's one movement: it sinks to a fixed height over the level's water time, which shows the
// island going under and times the water; completing it raises IslandSankAction.
#include "platform/core/Callback.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Tween.h"

namespace hh {

class CameraController : public Component {
 public:
  using Component::Component;

  static constexpr float kSunkHeight = 4.4f;

  Vec3 startCamPos{0};
  TweenPtr sinkingSequence;
  Callback<> IslandSankAction;

  void StartUp() override;
  void SinkingDelayController(float DurationOfSinking);
  void StopSinking();
  void ResetCameraAndWatherSinking();
};

}  // namespace hh
