#pragma once
// The advertising service: one for the whole run, holding the three ad components.
#include "services/Singleton.h"

namespace hh {

class AdBanner;
class AdInterstitial;
class AdRewarded;

class ServiceAdvertisement : public Singleton<ServiceAdvertisement> {
 public:
  using Singleton::Singleton;

  // Set up by the scene.
  AdBanner* adBanner = nullptr;
  AdInterstitial* adInterstitial = nullptr;
  AdRewarded* adRewarded = nullptr;

  void WakeUp() override;
  // Shows an interstitial if one may show now, pausing the game while it is on the screen.
  void ShowInter();
};

}  // namespace hh
