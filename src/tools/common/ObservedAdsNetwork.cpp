/*
 * Wraps another ads network so that an observer hears what its ads do. Each ad the inner network
 * creates gets a wrapper that forwards calls inward and raises the inner ad's events again as its
 * own. On the way, requests and the common events are reported through Event with the ad's format.
 * The wrappers are owned here, while the inner ads are held by plain pointer.
 */
#include "tools/common/ObservedAdsNetwork.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace hh {

// Base of the three wrappers: kept by the network for the whole run, like the ads themselves.
class ObservedAdsNetwork::Ad {
 public:
  // Virtual so that wrappers of different formats can be destroyed through this one base.
  virtual ~Ad() = default;
};

namespace {

using Report = std::function<void(const std::string&, const std::string&)>;

// Passes the events every ad format has from the wrapped ad to the observer, reporting each.
template <class AdT>
void RelayCommonEvents(AdT* inner, std::type_identity_t<AdT>* outer, const Report& report) {
  // The handlers hold a bare pointer to the wrapper, so it must live as long as the inner ad can
  // raise events. The report comes before the outer event, so the observer's entry precedes
  // whatever the game does in response.
  inner->OnAdLoaded.Add([outer, report] {
    report("loaded", "");
    outer->OnAdLoaded();
  });
  inner->OnAdFailedToLoad.Add([outer, report](const AdError& e) {
    report("failed", e.message);
    outer->OnAdFailedToLoad(e);
  });
  inner->OnAdOpening.Add([outer, report] {
    report("shown", "");
    outer->OnAdOpening();
  });
  inner->OnAdClosed.Add([outer, report] {
    report("closed", "");
    outer->OnAdClosed();
  });
}

class ObservedBanner : public BannerView, public ObservedAdsNetwork::Ad {
 public:
  ObservedBanner(BannerView* wrapped, Report report) : inner_(wrapped), report_(std::move(report)) {
    // Only the first argument fixes the template type; the wrapper then converts to its BannerView
    // base.
    RelayCommonEvents(inner_, this, report_);
  }
  void LoadAd(const AdRequest& request) override {
    // Reported before forwarding, so "request" comes ahead of "loaded" even if the inner ad
    // answers at once.
    report_("request", "");
    inner_->LoadAd(request);
  }
  void Hide() override { inner_->Hide(); }
  void Destroy() override { inner_->Destroy(); }
  float GetHeightInPixels() const override { return inner_->GetHeightInPixels(); }
  float GetWidthInPixels() const override { return inner_->GetWidthInPixels(); }

 private:
  BannerView* inner_;
  Report report_;
};

// Shared by the two full-screen formats.
template <class AdT>
class ObservedFullScreen : public AdT, public ObservedAdsNetwork::Ad {
 public:
  ObservedFullScreen(AdT* wrapped, Report report) : inner_(wrapped), report_(std::move(report)) {
    RelayCommonEvents(inner_, this, report_);
    // A failure to show is reported with the same word as a failure to load; only the message can
    // tell them apart.
    inner_->OnAdFailedToShow.Add([this](const AdError& e) {
      report_("failed", e.message);
      // The event belongs to a base that depends on AdT, so it is found only through this.
      this->OnAdFailedToShow(e);
    });
  }
  void LoadAd(const AdRequest& request) override {
    report_("request", "");
    inner_->LoadAd(request);
  }
  bool IsLoaded() const override { return inner_->IsLoaded(); }
  // Not reported here: "shown" follows from the inner ad's opening event, so a call that opens
  // nothing leaves no such entry.
  void Show() override { inner_->Show(); }

 protected:
  AdT* inner_;
  Report report_;
};

using ObservedInterstitial = ObservedFullScreen<InterstitialAd>;

class ObservedRewarded : public ObservedFullScreen<RewardedAd> {
 public:
  ObservedRewarded(RewardedAd* wrapped, Report report) : ObservedFullScreen(wrapped, std::move(report)) {
    // The reward is passed on without a report.
    inner_->OnUserEarnedReward.Add([this](const Reward& r) { OnUserEarnedReward(r); });
  }
};

}  // namespace

ObservedAdsNetwork::ObservedAdsNetwork(AdsNetwork& wrapped) : inner(wrapped) {}
ObservedAdsNetwork::~ObservedAdsNetwork() = default;

Report ObservedAdsNetwork::ReporterFor(const std::string& format) {
  // The format is copied into the reporter, but the network is captured by pointer and must
  // outlive its use.
  return [this, format](const std::string& what, const std::string& detail) { Event(format, what, detail); };
}

template <class Wrapper>
Wrapper* ObservedAdsNetwork::Keep(std::unique_ptr<Wrapper> ad) {
  // Taken before the move below leaves the unique_ptr empty.
  Wrapper* kept = ad.get();
  ads_.push_back(std::move(ad));
  return kept;
}

BannerView* ObservedAdsNetwork::CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
  return Keep(std::make_unique<ObservedBanner>(inner.CreateBannerView(adUnitId, size, position), ReporterFor("banner")));
}

InterstitialAd* ObservedAdsNetwork::CreateInterstitialAd(const std::string& adUnitId) {
  return Keep(std::make_unique<ObservedInterstitial>(inner.CreateInterstitialAd(adUnitId), ReporterFor("interstitial")));
}

RewardedAd* ObservedAdsNetwork::CreateRewardedAd(const std::string& adUnitId) {
  return Keep(std::make_unique<ObservedRewarded>(inner.CreateRewardedAd(adUnitId), ReporterFor("rewarded")));
}

AdSize ObservedAdsNetwork::AnchoredAdaptiveBannerSize(ScreenOrientation orientation, int width) const {
  return inner.AnchoredAdaptiveBannerSize(orientation, width);
}

void ObservedAdsNetwork::Pump(double gameTime) { inner.Pump(gameTime); }

}  // namespace hh
