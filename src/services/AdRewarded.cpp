#include "services/AdRewarded.h"

#include "platform/World.h"

namespace hh {

void AdRewarded::Start() {
  if (!network) return;
  rewardedAd = network->CreateRewardedAd(adUnitId);
  rewardedAd->OnAdLoaded.Add(this, &AdRewarded::HandleRewardedAdLoaded);
  rewardedAd->OnAdFailedToLoad.Add(this, &AdRewarded::HandleRewardedAdFailedToLoad);
  rewardedAd->OnAdOpening.Add(this, &AdRewarded::HandleRewardedAdOpening);
  rewardedAd->OnAdFailedToShow.Add(this, &AdRewarded::HandleRewardedAdFailedToShow);
  rewardedAd->OnUserEarnedReward.Add(this, &AdRewarded::HandleUserEarnedReward);
  rewardedAd->OnAdClosed.Add(this, &AdRewarded::HandleRewardedAdClosed);
  rewardedAd->LoadAd(AdRequest::Empty());
}

void AdRewarded::ShowRewarded() {
  if (rewardedAd && rewardedAd->IsLoaded()) rewardedAd->Show();
}

void AdRewarded::HandleRewardedAdLoaded() { world().log().Write("HandleRewardedAdLoaded event received"); }

void AdRewarded::HandleRewardedAdFailedToLoad(const AdError&) {}

void AdRewarded::HandleRewardedAdOpening() { world().log().Write("HandleRewardedAdOpening event received"); }

void AdRewarded::HandleRewardedAdFailedToShow(const AdError& error) {
  world().log().Write("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

// Nothing is granted in the game.
void AdRewarded::HandleUserEarnedReward(const Reward& reward) {
  world().log().Write("HandleRewardedAdRewarded event received for " + DefaultNumberText(reward.amount) + " " +
                      reward.type);
}

void AdRewarded::HandleRewardedAdClosed() { world().log().Write("HandleRewardedAdClosed event received"); }

}  // namespace hh
