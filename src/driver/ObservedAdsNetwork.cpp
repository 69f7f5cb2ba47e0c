/*
 * Wraps each ad the inner network creates in an object with the same interface: calls go down to
 * the wrapped ad, and its callbacks come back up through the wrapper. On the way a report function
 * bound to the ad's format raises Event, and does so before the wrapper's own callback fires, so
 * an observer hears of an event before the game reacts to it. Requests are reported in Load, the
 * rest from handlers added in the constructors. Those handlers hold plain pointers to the wrapper,
 * which is why wrappers stay in ads_ as long as the network lives.
 */
#include "driver/ObservedAdsNetwork.h"

#include <functional>
#include <type_traits>
#include <utility>

namespace hh {

// Base of the three wrappers: kept by the network for the whole run, like the ads themselves.
class ObservedAdsNetwork::Ad {
 public:
  // ads_ deletes the wrappers through this base, so the destructor has to be virtual.
  virtual ~Ad() = default;
};

namespace {

using Report = std::function<void(const std::string&, const std::string&)>;

// Passes the events every ad format has from the wrapped ad to the observer, reporting each.
template <class AdT>
void RelayCommonEvents(AdT* inner, std::type_identity_t<AdT>* outer, const Report& report) {
  // Each handler takes its own copy of report, since it outlives this call. AdT is deduced from
  // inner alone (type_identity_t shuts outer out), which lets callers pass a wrapper's this.
  inner->Loaded.Add([outer, report] {
    report("loaded", "");
    outer->Loaded();
  });
  inner->LoadFailed.Add([outer, report](const AdFailure& e) {
    report("failed", e.message);
    outer->LoadFailed(e);
  });
  inner->Opening.Add([outer, report] {
    report("shown", "");
    outer->Opening();
  });
  inner->Closed.Add([outer, report] {
    report("closed", "");
    outer->Closed();
  });
}

class ObservedBanner : public BannerAd, public ObservedAdsNetwork::Ad {
 public:
  ObservedBanner(BannerAd* wrapped, Report report) : inner_(wrapped), report_(std::move(report)) {
    RelayCommonEvents(inner_, this, report_);
  }
  void Load(const LoadRequest& request) override {
    report_("request", "");
    inner_->Load(request);
  }
  void Hide() override { inner_->Hide(); }
  void Remove() override { inner_->Remove(); }
  float HeightPixels() const override { return inner_->HeightPixels(); }
  float WidthPixels() const override { return inner_->WidthPixels(); }

 private:
  BannerAd* inner_;
  Report report_;
};

// Shared by the two full-screen formats.
template <class AdT>
class ObservedFullScreen : public AdT, public ObservedAdsNetwork::Ad {
 public:
  ObservedFullScreen(AdT* wrapped, Report report) : inner_(wrapped), report_(std::move(report)) {
    RelayCommonEvents(inner_, this, report_);
    // Reported with the same word as a failed load, so a "failed" after "loaded" can be a failed
    // showing.
    inner_->ShowFailed.Add([this](const AdFailure& e) {
      report_("failed", e.message);
      this->ShowFailed(e);
    });
  }
  void Load(const LoadRequest& request) override {
    report_("request", "");
    inner_->Load(request);
  }
  bool ReadyToShow() const override { return inner_->ReadyToShow(); }
  void Show() override { inner_->Show(); }

 protected:
  AdT* inner_;
  Report report_;
};

using ObservedInterstitial = ObservedFullScreen<Interstitial>;

class ObservedRewarded : public ObservedFullScreen<RewardVideo> {
 public:
  ObservedRewarded(RewardVideo* wrapped, Report report) : ObservedFullScreen(wrapped, std::move(report)) {
    // Passed on without a report: Event has no word for a reward.
    inner_->RewardEarned.Add([this](const EarnedReward& r) { RewardEarned(r); });
  }
};

}  // namespace

ObservedAdsNetwork::ObservedAdsNetwork(AdsNetwork& wrapped) : inner(wrapped) {}
// Defined here because destroying ads_ needs the complete Ad, which the header only declares.
ObservedAdsNetwork::~ObservedAdsNetwork() = default;

Report ObservedAdsNetwork::ReporterFor(const std::string& format) {
  // Event is reached through this at each call, so an observer added after the ad was created
  // still gets its events.
  return [this, format](const std::string& what, const std::string& detail) { Event(format, what, detail); };
}

template <class Wrapper>
Wrapper* ObservedAdsNetwork::Keep(std::unique_ptr<Wrapper> ad) {
  // Taken before the move, which leaves ad empty.
  Wrapper* kept = ad.get();
  ads_.push_back(std::move(ad));
  return kept;
}

BannerAd* ObservedAdsNetwork::CreateBannerAd(const std::string& adUnitId, BannerSize size, BannerEdge edge) {
  return Keep(std::make_unique<ObservedBanner>(inner.CreateBannerAd(adUnitId, size, edge), ReporterFor("banner")));
}

Interstitial* ObservedAdsNetwork::CreateInterstitial(const std::string& adUnitId) {
  return Keep(std::make_unique<ObservedInterstitial>(inner.CreateInterstitial(adUnitId), ReporterFor("interstitial")));
}

RewardVideo* ObservedAdsNetwork::CreateRewardVideo(const std::string& adUnitId) {
  return Keep(std::make_unique<ObservedRewarded>(inner.CreateRewardVideo(adUnitId), ReporterFor("rewarded")));
}

BannerSize ObservedAdsNetwork::BannerSizeForWidth(ScreenAspect aspect, int width) const {
  return inner.BannerSizeForWidth(aspect, width);
}

void ObservedAdsNetwork::Pump(double gameTime) { inner.Pump(gameTime); }

}  // namespace hh
