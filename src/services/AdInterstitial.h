#pragma once
// The interstitial: requested at start-up and again each time one is shown; shown at most once per
// cooldown, measured in game time from the last close (or from start-up).
#include <string>

#include "platform/core/Component.h"
#include "platform/outside/Ads.h"

namespace hh {

class AdInterstitial : public Component {
 public:
  using Component::Component;

  // Set up by the scene.
  AdsNetwork* network = nullptr;
  std::string adUnitId;

  Interstitial* interstitial = nullptr;

  static inline float interCooldown = 45;
  static inline float interTimer = 0;

  // Working state: the time scale before the last showing, put back if that showing fails, and
  // whether it failed while Show ran.
  float timeScaleBeforeShow = 1.0f;
  bool failedToShow = false;

  void StartUp() override;
  void RequestInterstitial();
  // True if an interstitial was put on the screen.
  bool ShowInter();

  void HandleOnAdLoaded();
  void HandleOnAdFailedToLoad(const AdFailure& error);
  void HandleOnAdOpened();
  void HandleOnAdClosed();
  void HandleOnAdFailedToShow(const AdFailure& error);
};

}  // namespace hh
