/*
 * Loads one rewarded ad at start-up and shows it on request. StartUp creates the ad and attaches
 * the handlers, which only write to the log or do nothing, so no game state depends on how a
 * showing ends.
 */
#include "services/AdRewarded.h"

#include "platform/world/World.h"

namespace hh {

void AdRewarded::StartUp() {
  // Without a network rewardVideo stays null, which ShowRewarded tests before it uses the ad.
  if (!network) return;
  rewardVideo = network->CreateRewardVideo(adUnitId);
  // The handlers go on before Load, so an early result still reaches them.
  rewardVideo->Loaded.Add(this, &AdRewarded::HandleRewardedAdLoaded);
  rewardVideo->LoadFailed.Add(this, &AdRewarded::HandleRewardedAdFailedToLoad);
  rewardVideo->Opening.Add(this, &AdRewarded::HandleRewardedAdOpening);
  rewardVideo->ShowFailed.Add(this, &AdRewarded::HandleRewardedAdFailedToShow);
  rewardVideo->RewardEarned.Add(this, &AdRewarded::HandleUserEarnedReward);
  rewardVideo->Closed.Add(this, &AdRewarded::HandleRewardedAdClosed);
  rewardVideo->Load(LoadRequest::Empty());
}

void AdRewarded::ShowRewarded() {
  // A call before the ad is ready does nothing and is not remembered, so the caller has to ask
  // again.
  if (rewardVideo && rewardVideo->ReadyToShow()) rewardVideo->Show();
}

void AdRewarded::HandleRewardedAdLoaded() { world().log().Note("HandleRewardedAdLoaded event received"); }

void AdRewarded::HandleRewardedAdFailedToLoad(const AdFailure&) {}

void AdRewarded::HandleRewardedAdOpening() { world().log().Note("HandleRewardedAdOpening event received"); }

void AdRewarded::HandleRewardedAdFailedToShow(const AdFailure& error) {
  world().log().Note("HandleRewardedAdFailedToShow event received with message: " + error.message);
}

// Nothing is granted in the game.
void AdRewarded::HandleUserEarnedReward(const EarnedReward& reward) {
  world().log().Note("HandleRewardedAdRewarded event received for " + DefaultNumberText(reward.amount) + " " +
                     reward.type);
}

void AdRewarded::HandleRewardedAdClosed() { world().log().Note("HandleRewardedAdClosed event received"); }

}  // namespace hh
