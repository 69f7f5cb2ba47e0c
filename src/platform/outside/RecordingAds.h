/*
 * Ads here do nothing by themselves: Load and Show count the call, and the results come when a
 * test calls methods such as FinishLoading, Open or Close, which raise the matching callbacks. The
 * exception is an interstitial told to fail at once. The network hands the code under test a base
 * pointer, while the test reaches the same object through the lists or the last... getters.
 */
#pragma once
// The recorder network for tests and the scenario driver: it keeps every ad it makes, counts loads
// and showings, and the test decides when an ad loads, fails, opens or closes.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/outside/Ads.h"

namespace hh {

class RecordingBannerAd : public BannerAd {
 public:
  RecordingBannerAd(std::string unitId, BannerSize bannerSize, BannerEdge at)
      : adUnitId(std::move(unitId)), size(bannerSize), edge(at) {}
  // Raises nothing; the load stays open until the test finishes or fails it.
  void Load(const LoadRequest&) override { ++loadCount; }
  void Hide() override { hidden = true; }
  void Remove() override { removed = true; }
  float HeightPixels() const override { return static_cast<float>(size.height); }
  float WidthPixels() const override { return static_cast<float>(size.width); }

  // Driven by the test.
  void FinishLoading() { Loaded(); }
  void FailLoading(const std::string& message) { LoadFailed(AdFailure{message}); }
  void Open() { Opening(); }
  void Close() { Closed(); }

  std::string adUnitId;
  BannerSize size;
  BannerEdge edge;
  int loadCount = 0;
  bool hidden = false;
  bool removed = false;
};

class RecordingInterstitial : public Interstitial {
 public:
  explicit RecordingInterstitial(std::string unitId) : adUnitId(std::move(unitId)) {}
  void Load(const LoadRequest&) override { ++loadCount; }
  bool ReadyToShow() const override { return loaded; }
  // Shown ads are used up. With `showFailsAtOnce` the failure is reported inside Show.
  void Show() override;

  void FinishLoading() {
    // Set before the callback, so a handler may check ReadyToShow and show the ad straight away.
    loaded = true;
    Loaded();
  }
  // Leaves `loaded` as it was, so an ad that was ready stays ready.
  void FailLoading(const std::string& message) { LoadFailed(AdFailure{message}); }
  void Open() { Opening(); }
  void Close() { Closed(); }
  void FailShowing(const std::string& message) { ShowFailed(AdFailure{message}); }

  std::string adUnitId;
  int loadCount = 0;
  int showCount = 0;
  bool loaded = false;
  bool showFailsAtOnce = false;
};

class RecordingRewardVideo : public RewardVideo {
 public:
  explicit RecordingRewardVideo(std::string unitId) : adUnitId(std::move(unitId)) {}
  void Load(const LoadRequest&) override { ++loadCount; }
  bool ReadyToShow() const override { return loaded; }
  // Uses the ad up without reporting anything; the test follows with Open or FailShowing.
  void Show() override {
    ++showCount;
    loaded = false;
  }

  void FinishLoading() {
    loaded = true;
    Loaded();
  }
  void FailLoading(const std::string& message) { LoadFailed(AdFailure{message}); }
  void Open() { Opening(); }
  void FailShowing(const std::string& message) { ShowFailed(AdFailure{message}); }
  // The arguments are swapped on the way: EarnReward(5, "coins") raises a reward of type "coins"
  // and amount 5.
  void EarnReward(double amount, const std::string& type) { RewardEarned(EarnedReward{type, amount}); }
  void Close() { Closed(); }

  std::string adUnitId;
  int loadCount = 0;
  int showCount = 0;
  bool loaded = false;
};

class RecordingAdsNetwork : public AdsNetwork {
 public:
  BannerAd* CreateBannerAd(const std::string& adUnitId, BannerSize size, BannerEdge edge) override;
  Interstitial* CreateInterstitial(const std::string& adUnitId) override;
  RewardVideo* CreateRewardVideo(const std::string& adUnitId) override;

  // Null until the first banner is created.
  RecordingBannerAd* lastBanner() const { return banners.empty() ? nullptr : banners.back().get(); }
  RecordingInterstitial* lastInterstitial() const {
    return interstitials.empty() ? nullptr : interstitials.back().get();
  }
  RecordingRewardVideo* lastRewarded() const { return rewardeds.empty() ? nullptr : rewardeds.back().get(); }

  // Held by pointer, so the addresses already handed out stay valid when the lists grow.
  std::vector<std::unique_ptr<RecordingBannerAd>> banners;
  std::vector<std::unique_ptr<RecordingInterstitial>> interstitials;
  std::vector<std::unique_ptr<RecordingRewardVideo>> rewardeds;
};

}  // namespace hh
