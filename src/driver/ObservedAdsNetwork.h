#pragma once
// An ads network that passes everything on to another one and reports what happens to its ads:
// each request, load, failure, showing and close, by format. The scenario driver prints these; the
// game sees the inner network's ads unchanged.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/outside/Ads.h"

namespace hh {

class ObservedAdsNetwork : public AdsNetwork {
 public:
  explicit ObservedAdsNetwork(AdsNetwork& inner);
  ~ObservedAdsNetwork() override;

  // format: "banner", "interstitial", "rewarded"; what: "request", "loaded", "failed", "shown",
  // "closed"; detail: the error message of a failure, else "".
  Callback<const std::string&, const std::string&, const std::string&> Event;

  BannerAd* CreateBannerAd(const std::string& adUnitId, BannerSize size, BannerEdge edge) override;
  Interstitial* CreateInterstitial(const std::string& adUnitId) override;
  RewardVideo* CreateRewardVideo(const std::string& adUnitId) override;
  BannerSize BannerSizeForWidth(ScreenAspect aspect, int width) const override;
  void Pump(double gameTime) override;

  AdsNetwork& inner;

  class Ad;

 private:
  // Reports one event of an ad of this format ("banner", "interstitial", "rewarded").
  std::function<void(const std::string&, const std::string&)> ReporterFor(const std::string& format);
  // Keeps a wrapper for the whole run and hands out a plain pointer.
  template <class Wrapper>
  Wrapper* Keep(std::unique_ptr<Wrapper> ad);
  std::vector<std::unique_ptr<Ad>> ads_;
};

}  // namespace hh
