/*
 * Creates the recording ads, keeps them in the network's lists and hands out plain pointers to
 * them.
 */
#include "platform/outside/RecordingAds.h"

namespace hh {

void RecordingInterstitial::Show() {
  ++showCount;
  loaded = false;
  // Comes last, so a failure handler sees the ad used up and the showing counted, and may load
  // again.
  if (showFailsAtOnce) ShowFailed(AdFailure{"failed at once"});
}

BannerAd* RecordingAdsNetwork::CreateBannerAd(const std::string& adUnitId, BannerSize size, BannerEdge edge) {
  banners.push_back(std::make_unique<RecordingBannerAd>(adUnitId, size, edge));
  return banners.back().get();
}

Interstitial* RecordingAdsNetwork::CreateInterstitial(const std::string& adUnitId) {
  interstitials.push_back(std::make_unique<RecordingInterstitial>(adUnitId));
  return interstitials.back().get();
}

RewardVideo* RecordingAdsNetwork::CreateRewardVideo(const std::string& adUnitId) {
  rewardeds.push_back(std::make_unique<RecordingRewardVideo>(adUnitId));
  return rewardeds.back().get();
}

}  // namespace hh
