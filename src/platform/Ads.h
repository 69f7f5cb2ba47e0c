#pragma once
// The mobile ads SDK as the game sees it: banner views, interstitials and rewarded ads made by an
// ads network, loaded with a request and reporting their events through callbacks on the main loop.
// Two networks: a recorder for tests and the scenario driver (the test decides when an ad loads,
// fails, opens or closes) and an offline network for the desktop game (ads load after a short delay
// of game time; a full-screen ad is a panel that the front end draws and the player closes).
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Callback.h"
#include "platform/Component.h"

namespace hh {

// An ad request with the network's default settings; the game never sets anything on it.
struct AdRequest {
  static AdRequest Empty() { return {}; }
};

struct AdError {
  std::string message;
};

struct Reward {
  std::string type;
  double amount = 0;
};

// In pixels.
struct AdSize {
  int width = 0;
  int height = 0;
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top, Bottom };
enum class ScreenOrientation { Portrait, Landscape };

class BannerView {
 public:
  virtual ~BannerView() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual float GetHeightInPixels() const = 0;
  virtual float GetWidthInPixels() const = 0;

  Callback<> OnAdLoaded;
  Callback<const AdError&> OnAdFailedToLoad;
  Callback<> OnAdOpening;
  Callback<> OnAdClosed;
};

class InterstitialAd {
 public:
  virtual ~InterstitialAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  Callback<> OnAdLoaded;
  Callback<const AdError&> OnAdFailedToLoad;
  Callback<> OnAdOpening;
  Callback<> OnAdClosed;
  // The ad could not be put on the screen after Show (it never opens, so it never closes).
  Callback<const AdError&> OnAdFailedToShow;
};

class RewardedAd {
 public:
  virtual ~RewardedAd() = default;
  virtual void LoadAd(const AdRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  Callback<> OnAdLoaded;
  Callback<const AdError&> OnAdFailedToLoad;
  Callback<> OnAdOpening;
  Callback<const AdError&> OnAdFailedToShow;
  Callback<const Reward&> OnUserEarnedReward;
  Callback<> OnAdClosed;
};

class AdsNetwork {
 public:
  virtual ~AdsNetwork() = default;
  // The network keeps every ad it makes for the whole run; callers hold plain pointers.
  virtual BannerView* CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual InterstitialAd* CreateInterstitialAd(const std::string& adUnitId) = 0;
  virtual RewardedAd* CreateRewardedAd(const std::string& adUnitId) = 0;
  // The anchored adaptive banner size for a banner `width` pixels wide.
  virtual AdSize AnchoredAdaptiveBannerSize(ScreenOrientation orientation, int width) const;
  // Delivers the events that are due; called once a frame on the main loop with the game time.
  virtual void Pump(double gameTime) { (void)gameTime; }
};

// Pumps a network's events from the frame loop, so that ad events arrive between frames' work like
// every other event of the game.
class AdsNetworkPump : public Component {
 public:
  explicit AdsNetworkPump(GameObject* owner, AdsNetwork* adsNetwork = nullptr);
  AdsNetwork* network = nullptr;
  void Update() override;
};

// A number as ad SDKs print it by default: shortest text that reads back the same ("90", "2.5").
std::string DefaultNumberText(double value);
std::string DefaultNumberText(float value);

// ---- Ad unit identifiers --------------------------------------------------------------------------

// One identifier per format, in the network's published form "<publisher number>/<unit number>".
struct AdUnitIds {
  std::string banner;
  std::string interstitial;
  std::string rewarded;
  // Stand-ins used when the configuration gives none; no real unit is built into the game.
  static AdUnitIds Placeholders();
  bool operator==(const AdUnitIds&) const = default;
};

bool IsAdUnitId(const std::string& id);
// Reads {"banner": "...", "interstitial": "...", "rewarded": "..."}. A missing or bad value keeps
// its placeholder and adds to `*problem` (one message naming `source` and the fields).
AdUnitIds ParseAdUnitIds(const std::string& jsonText, const std::string& source, std::string* problem);
// Reads "ads.json" in the data folder; a missing file gives the placeholders without a message.
AdUnitIds LoadAdUnitIds(const std::string& dataDir, std::string* problem);

// ---- Recorder -------------------------------------------------------------------------------------

class RecordingBannerView : public BannerView {
 public:
  RecordingBannerView(std::string unitId, AdSize adSize, AdPosition at)
      : adUnitId(std::move(unitId)), size(adSize), position(at) {}
  void LoadAd(const AdRequest&) override { ++loadCount; }
  void Hide() override { hidden = true; }
  void Destroy() override { destroyed = true; }
  float GetHeightInPixels() const override { return static_cast<float>(size.height); }
  float GetWidthInPixels() const override { return static_cast<float>(size.width); }

  // Driven by the test.
  void FinishLoading() { OnAdLoaded(); }
  void FailLoading(const std::string& message) { OnAdFailedToLoad(AdError{message}); }
  void Open() { OnAdOpening(); }
  void Close() { OnAdClosed(); }

  std::string adUnitId;
  AdSize size;
  AdPosition position;
  int loadCount = 0;
  bool hidden = false;
  bool destroyed = false;
};

class RecordingInterstitialAd : public InterstitialAd {
 public:
  explicit RecordingInterstitialAd(std::string unitId) : adUnitId(std::move(unitId)) {}
  void LoadAd(const AdRequest&) override { ++loadCount; }
  bool IsLoaded() const override { return loaded; }
  // Shown ads are used up. With `showFailsAtOnce` the failure is reported inside Show.
  void Show() override;

  void FinishLoading() {
    loaded = true;
    OnAdLoaded();
  }
  void FailLoading(const std::string& message) { OnAdFailedToLoad(AdError{message}); }
  void Open() { OnAdOpening(); }
  void Close() { OnAdClosed(); }
  void FailShowing(const std::string& message) { OnAdFailedToShow(AdError{message}); }

  std::string adUnitId;
  int loadCount = 0;
  int showCount = 0;
  bool loaded = false;
  bool showFailsAtOnce = false;
};

class RecordingRewardedAd : public RewardedAd {
 public:
  explicit RecordingRewardedAd(std::string unitId) : adUnitId(std::move(unitId)) {}
  void LoadAd(const AdRequest&) override { ++loadCount; }
  bool IsLoaded() const override { return loaded; }
  void Show() override {
    ++showCount;
    loaded = false;
  }

  void FinishLoading() {
    loaded = true;
    OnAdLoaded();
  }
  void FailLoading(const std::string& message) { OnAdFailedToLoad(AdError{message}); }
  void Open() { OnAdOpening(); }
  void FailShowing(const std::string& message) { OnAdFailedToShow(AdError{message}); }
  void EarnReward(double amount, const std::string& type) { OnUserEarnedReward(Reward{type, amount}); }
  void Close() { OnAdClosed(); }

  std::string adUnitId;
  int loadCount = 0;
  int showCount = 0;
  bool loaded = false;
};

class RecordingAdsNetwork : public AdsNetwork {
 public:
  BannerView* CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  InterstitialAd* CreateInterstitialAd(const std::string& adUnitId) override;
  RewardedAd* CreateRewardedAd(const std::string& adUnitId) override;

  RecordingBannerView* lastBanner() const { return banners.empty() ? nullptr : banners.back().get(); }
  RecordingInterstitialAd* lastInterstitial() const {
    return interstitials.empty() ? nullptr : interstitials.back().get();
  }
  RecordingRewardedAd* lastRewarded() const { return rewardeds.empty() ? nullptr : rewardeds.back().get(); }

  std::vector<std::unique_ptr<RecordingBannerView>> banners;
  std::vector<std::unique_ptr<RecordingInterstitialAd>> interstitials;
  std::vector<std::unique_ptr<RecordingRewardedAd>> rewardeds;
};

// ---- Offline network for the desktop game ---------------------------------------------------------

class OfflineAdsNetwork : public AdsNetwork {
 public:
  enum class FullScreen { None, Interstitial, Rewarded };

  OfflineAdsNetwork();
  ~OfflineAdsNetwork() override;

  double loadDelay = 2.0;  // seconds of game time from a load to its result
  bool failLoads = false;  // loads end in "no fill"
  bool failShows = false;  // full-screen ads fail to show
  Reward reward{"offline", 1.0};

  BannerView* CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
  InterstitialAd* CreateInterstitialAd(const std::string& adUnitId) override;
  RewardedAd* CreateRewardedAd(const std::string& adUnitId) override;
  void Pump(double gameTime) override;

  // For the front end: the full-screen panel to draw, if any, and the player closing it.
  FullScreen ShowingFullScreenAd() const;
  void CloseFullScreenAd();
  // A loaded banner that is neither hidden nor destroyed, to draw at the bottom of the screen.
  bool BannerShown() const;

  // Used by the offline ads.
  void Schedule(double delay, std::function<void()> event);
  double now() const { return now_; }
  void SetShowing(InterstitialAd* interstitial, RewardedAd* rewarded);

 private:
  struct Pending {
    double due;
    unsigned long order;
    std::function<void()> event;
  };
  double now_ = 0;
  unsigned long nextOrder_ = 0;
  std::vector<Pending> pending_;
  std::vector<std::unique_ptr<BannerView>> banners_;
  std::vector<std::unique_ptr<InterstitialAd>> interstitials_;
  std::vector<std::unique_ptr<RewardedAd>> rewardeds_;
  InterstitialAd* showingInterstitial_ = nullptr;
  RewardedAd* showingRewarded_ = nullptr;
};

}  // namespace hh
