#pragma once
// The banner: requested when the component first becomes active, hidden as soon as it has loaded.
#include <string>

#include "platform/core/Component.h"
#include "platform/outside/Ads.h"

namespace hh {

class AdBanner : public Component {
 public:
  using Component::Component;

  // Set up by the scene.
  AdsNetwork* network = nullptr;
  std::string adUnitId;

  BannerAd* bannerAd = nullptr;

  void StartUp() override;
  void RequestBanner();

  void HandleAdLoaded();
  void HandleAdFailedToLoad(const AdFailure& error);
  void HandleAdOpened();
  void HandleAdClosed();
};

}  // namespace hh
