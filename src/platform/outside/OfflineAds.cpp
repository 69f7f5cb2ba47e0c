/*
 * Imitates an ad network on game time. Ads put their load results and show failures in the
 * network's queue through Schedule, and Pump runs those that have come due. A successful Show
 * reports Opening at once and records the ad with SetShowing, where it stays until
 * CloseFullScreenAd. The network owns the ads it creates until it is destroyed, so the raw
 * pointers held by queued events and callers stay valid as long as it lives.
 */
#include "platform/outside/OfflineAds.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace hh {

namespace {

const char* kNoFill = "offline network: no fill";

class OfflineBanner : public BannerAd {
 public:
  OfflineBanner(OfflineAdsNetwork* net, BannerSize bannerSize) : network(net), size(bannerSize) {}
  void Load(const LoadRequest&) override {
    const unsigned long ticket = ++loads;
    // `fail` is copied now, so changing failLoads later affects later loads only.
    network->Schedule(network->loadDelay, [this, ticket, fail = network->failLoads] {
      // Only the newest load reports. After two quick loads `loads` is 2, so the event with ticket
      // 1 returns silently and ticket 2 gives the result.
      if (removed || ticket != loads) return;
      if (fail) {
        LoadFailed(AdFailure{kNoFill});
        return;
      }
      loaded = true;
      Loaded();
    });
  }
  void Hide() override { hidden = true; }
  void Remove() override { removed = true; }
  float HeightPixels() const override { return static_cast<float>(size.height); }
  float WidthPixels() const override { return static_cast<float>(size.width); }

  OfflineAdsNetwork* network;
  BannerSize size;
  unsigned long loads = 0;
  bool loaded = false;
  bool hidden = false;
  bool removed = false;
};

// Shared by the two full-screen formats.
template <class Base>
class OfflineFullScreen : public Base {
 public:
  explicit OfflineFullScreen(OfflineAdsNetwork* net) : network(net) {}
  void Load(const LoadRequest&) override {
    network->Schedule(network->loadDelay, [this, fail = network->failLoads] {
      if (fail) {
        // `this->` is needed because Base is a template parameter, and its members are not looked
        // up otherwise.
        this->LoadFailed(AdFailure{kNoFill});
        return;
      }
      loaded = true;
      this->Loaded();
    });
  }
  bool ReadyToShow() const override { return loaded; }
  void Show() override {
    if (!loaded || network->failShows) {
      // Reported later, the way a device reports it.
      network->Schedule(0, [this] { this->ShowFailed(AdFailure{"offline network: the ad could not be shown"}); });
      return;
    }
    // The ad is used up and marked as showing before Opening, so a handler already sees
    // ReadyToShow false and the panel up.
    loaded = false;
    MarkShowing();
    this->Opening();
  }

  OfflineAdsNetwork* network;
  bool loaded = false;

 protected:
  // Tells the network which full-screen ad covers the screen now.
  virtual void MarkShowing() = 0;
};

class OfflineInterstitial : public OfflineFullScreen<Interstitial> {
 public:
  using OfflineFullScreen::OfflineFullScreen;

 protected:
  // Passing null for the other format keeps at most one full-screen ad marked.
  void MarkShowing() override { network->SetShowing(this, nullptr); }
};

class OfflineRewarded : public OfflineFullScreen<RewardVideo> {
 public:
  using OfflineFullScreen::OfflineFullScreen;

 protected:
  void MarkShowing() override { network->SetShowing(nullptr, this); }
};

}  // namespace

OfflineAdsNetwork::OfflineAdsNetwork() = default;
OfflineAdsNetwork::~OfflineAdsNetwork() = default;

BannerAd* OfflineAdsNetwork::CreateBannerAd(const std::string&, BannerSize size, BannerEdge) {
  banners_.push_back(std::make_unique<OfflineBanner>(this, size));
  return banners_.back().get();
}

Interstitial* OfflineAdsNetwork::CreateInterstitial(const std::string&) {
  interstitials_.push_back(std::make_unique<OfflineInterstitial>(this));
  return interstitials_.back().get();
}

RewardVideo* OfflineAdsNetwork::CreateRewardVideo(const std::string&) {
  rewardeds_.push_back(std::make_unique<OfflineRewarded>(this));
  return rewardeds_.back().get();
}

void OfflineAdsNetwork::Schedule(double delay, std::function<void()> event) {
  // The delay counts from the last pump: after Pump(10) a delay of 2 is due at 12, and Pump(12)
  // runs it. Negative delays count as zero.
  pending_.push_back({now_ + std::max(0.0, delay), nextOrder_++, std::move(event)});
}

void OfflineAdsNetwork::Pump(double gameTime) {
  // Set before the events run, so that what they schedule counts from this pump.
  now_ = gameTime;
  // Due events in the order they were scheduled; events they schedule wait for a later pump.
  std::vector<Pending> due;
  // Events still waiting move to the front and keep their order; the due ones are moved out before
  // any runs, because an event may add to `pending_`.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [&](const Pending& p) { return p.due > gameTime; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  // Earlier due times go first, and `order` breaks ties. In a pump at 3, an event due at 1.5 runs
  // before one due at 2 that was scheduled earlier.
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
  });
  for (auto& p : due) p.event();
}

void OfflineAdsNetwork::SetShowing(Interstitial* interstitial, RewardVideo* rewarded) {
  showingInterstitial_ = interstitial;
  showingRewarded_ = rewarded;
}

OfflineAdsNetwork::FullScreen OfflineAdsNetwork::ShowingFullScreenAd() const {
  if (showingInterstitial_) return FullScreen::Interstitial;
  if (showingRewarded_) return FullScreen::Rewarded;
  return FullScreen::None;
}

void OfflineAdsNetwork::CloseFullScreenAd() {
  Interstitial* interstitial = showingInterstitial_;
  RewardVideo* rewarded = showingRewarded_;
  // Cleared before the callbacks, so a handler that shows another ad does not have its mark wiped
  // afterwards.
  SetShowing(nullptr, nullptr);
  if (interstitial) interstitial->Closed();
  if (rewarded) {
    // The reward comes before Closed, so a close handler can already know of it.
    rewarded->RewardEarned(reward);
    rewarded->Closed();
  }
}

bool OfflineAdsNetwork::BannerShown() const {
  for (const auto& b : banners_) {
    // The cast holds because CreateBannerAd is the only place that fills `banners_`, and it makes
    // OfflineBanner objects.
    const auto* banner = static_cast<const OfflineBanner*>(b.get());
    if (banner->loaded && !banner->hidden && !banner->removed) return true;
  }
  return false;
}

}  // namespace hh
