#include "presentation/CameraController.h"

#include "platform/core/Placement.h"
#include "platform/world/World.h"

namespace hh {

void CameraController::StartUp() { startCamPos = placement().position(); }

void CameraController::SinkingDelayController(float DurationOfSinking) {
  TweenManager& tweens = world().tweens();
  sinkingSequence = tweens.CreateSequence();
  TweenPtr sink = tweens.MoveY(&placement(), kSunkHeight, DurationOfSinking);
  sink->WithEase(Ease::Linear)->WhenDone([this] { IslandSankAction(); });
  sinkingSequence->Append(sink);
}

void CameraController::StopSinking() {
  if (sinkingSequence) world().tweens().Kill(sinkingSequence);
}

// Every tween of the game ends here, not only the camera's: rings, tiles and characters too.
void CameraController::ResetCameraAndWatherSinking() {
  world().tweens().KillAll();
  placement().SetPosition(startCamPos);
}

}  // namespace hh
