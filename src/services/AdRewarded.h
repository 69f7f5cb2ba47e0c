#pragma once
// The rewarded ad: requested once when the component first becomes active, shown at most once.
#include <string>

#include "platform/core/Component.h"
#include "platform/outside/Ads.h"

namespace hh {

class AdRewarded : public Component {
 public:
  using Component::Component;

  // Set up by the scene.
  AdsNetwork* network = nullptr;
  std::string adUnitId;

  RewardVideo* rewardVideo = nullptr;

  void StartUp() override;
  void ShowRewarded();

  void HandleRewardedAdLoaded();
  void HandleRewardedAdFailedToLoad(const AdFailure& error);
  void HandleRewardedAdOpening();
  void HandleRewardedAdFailedToShow(const AdFailure& error);
  void HandleUserEarnedReward(const EarnedReward& reward);
  void HandleRewardedAdClosed();
};

}  // namespace hh
