#include "platform/outside/Ads.h"

#include <algorithm>
#include "platform/core/NumberText.h"
#include "platform/world/World.h"

namespace hh {

BannerSize AdsNetwork::BannerSizeForWidth(ScreenAspect aspect, int width) const {
  // A strip about one eighth as tall as it is wide in portrait, flatter in landscape, within the
  // heights a banner may take.
  const int height = aspect == ScreenAspect::Portrait ? std::clamp(width / 8, 50, 150) : std::clamp(width / 16, 50, 90);
  return {width, height};
}

AdsNetworkPump::AdsNetworkPump(SceneObject* owner, AdsNetwork* adsNetwork) : Component(owner), network(adsNetwork) {
  wantsEveryFrame = true;
}

void AdsNetworkPump::EveryFrame() {
  if (network) network->Pump(world().time());
}

std::string DefaultNumberText(double value) { return ShortestNumberText(value); }
std::string DefaultNumberText(float value) { return ShortestNumberText(value); }

}  // namespace hh
