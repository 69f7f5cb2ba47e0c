#pragma once
// The offline network of both front ends: ads load after a short delay of game time; a full-screen
// ad is a panel that the front end draws and the player closes.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/outside/Ads.h"

namespace hh {

class OfflineAdsNetwork : public AdsNetwork {
 public:
  enum class FullScreen { None, Interstitial, Rewarded };

  OfflineAdsNetwork();
  ~OfflineAdsNetwork() override;

  double loadDelay = 2.0;  // seconds of game time from a load to its result
  bool failLoads = false;  // loads end in "no fill"
  bool failShows = false;  // full-screen ads fail to show
  EarnedReward reward{"offline", 1.0};

  BannerAd* CreateBannerAd(const std::string& adUnitId, BannerSize size, BannerEdge edge) override;
  Interstitial* CreateInterstitial(const std::string& adUnitId) override;
  RewardVideo* CreateRewardVideo(const std::string& adUnitId) override;
  void Pump(double gameTime) override;

  // For the front end: the full-screen panel to draw, if any, and the player closing it.
  FullScreen ShowingFullScreenAd() const;
  void CloseFullScreenAd();
  // A loaded banner that is neither hidden nor removed, to draw at the bottom of the screen.
  bool BannerShown() const;

  // Used by the offline ads.
  void Schedule(double delay, std::function<void()> event);
  double now() const { return now_; }
  void SetShowing(Interstitial* interstitial, RewardVideo* rewarded);

 private:
  struct Pending {
    double due;
    unsigned long order;
    std::function<void()> event;
  };
  double now_ = 0;
  unsigned long nextOrder_ = 0;
  std::vector<Pending> pending_;
  std::vector<std::unique_ptr<BannerAd>> banners_;
  std::vector<std::unique_ptr<Interstitial>> interstitials_;
  std::vector<std::unique_ptr<RewardVideo>> rewardeds_;
  Interstitial* showingInterstitial_ = nullptr;
  RewardVideo* showingRewarded_ = nullptr;
};

}  // namespace hh
