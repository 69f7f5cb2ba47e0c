#include "presentation/CameraController.h"

#include "platform/Transform.h"
#include "platform/World.h"

namespace hh {

void CameraController::Start() { startCamPos = transform().position(); }

void CameraController::SinkingDelayController(float DurationOfSinking) {
  TweenManager& tweens = world().tweens();
  sinkingSequence = tweens.CreateSequence();
  TweenPtr sink = tweens.MoveY(&transform(), kSunkHeight, DurationOfSinking);
  sink->SetEase(Ease::Linear)->OnComplete([this] { IslandSankAction(); });
  sinkingSequence->Append(sink);
}

void CameraController::StopSinking() {
  if (sinkingSequence) world().tweens().Kill(sinkingSequence);
}

// Every tween of the game ends here, not only the camera's: rings, tiles and characters too.
void CameraController::ResetCameraAndWatherSinking() {
  world().tweens().KillAll();
  transform().SetPosition(startCamPos);
}

}  // namespace hh
