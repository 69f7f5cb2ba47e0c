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

#include "platform/core/Callback.h"
#include "platform/core/Component.h"

namespace hh {

// An ad request with the network's default settings; the game never sets anything on it.
struct LoadRequest {
  static LoadRequest Empty() { return {}; }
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

class BannerAd {
 public:
  virtual ~BannerAd() = default;
  virtual void Load(const LoadRequest& request) = 0;
  virtual void Hide() = 0;
  virtual void Remove() = 0;
  virtual float HeightPixels() const = 0;
  virtual float WidthPixels() const = 0;

  Callback<> Loaded;
  Callback<const AdError&> LoadFailed;
  Callback<> Opening;
  Callback<> Closed;
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void Load(const LoadRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  Callback<> Loaded;
  Callback<const AdError&> LoadFailed;
  Callback<> Opening;
  Callback<> Closed;
  // The ad could not be put on the screen after Show (it never opens, so it never closes).
  Callback<const AdError&> ShowFailed;
};

class RewardVideo {
 public:
  virtual ~RewardVideo() = default;
  virtual void Load(const LoadRequest& request) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  Callback<> Loaded;
  Callback<const AdError&> LoadFailed;
  Callback<> Opening;
  Callback<const AdError&> ShowFailed;
  Callback<const Reward&> RewardEarned;
  Callback<> Closed;
};

class AdsNetwork {
 public:
  virtual ~AdsNetwork() = default;
  // The network keeps every ad it makes for the whole run; callers hold plain pointers.
  virtual BannerAd* CreateBannerAd(const std::string& adUnitId, AdSize size, AdPosition position) = 0;
  virtual Interstitial* CreateInterstitial(const std::string& adUnitId) = 0;
  virtual RewardVideo* CreateRewardVideo(const std::string& adUnitId) = 0;
  // The anchored adaptive banner size for a banner `width` pixels wide.
  virtual AdSize BannerSizeForWidth(ScreenOrientation orientation, int width) const;
  // Delivers the events that are due; called once a frame on the main loop with the game time.
  virtual void Pump(double gameTime) { (void)gameTime; }
};

// Pumps a network's events from the frame loop, so that ad events arrive between frames' work like
// every other event of the game.
class AdsNetworkPump : public Component {
 public:
  explicit AdsNetworkPump(SceneObject* owner, AdsNetwork* adsNetwork = nullptr);
  AdsNetwork* network = nullptr;
  void EveryFrame() override;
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

class RecordingBannerAd : public BannerAd {
 public:
  RecordingBannerAd(std::string unitId, AdSize adSize, AdPosition at)
      : adUnitId(std::move(unitId)), size(adSize), position(at) {}
  void Load(const LoadRequest&) override { ++loadCount; }
  void Hide() override { hidden = true; }
  void Remove() override { destroyed = true; }
  float HeightPixels() const override { return static_cast<float>(size.height); }
  float WidthPixels() const override { return static_cast<float>(size.width); }

  // Driven by the test.
  void FinishLoading() { Loaded(); }
  void FailLoading(const std::string& message) { LoadFailed(AdError{message}); }
  void Open() { Opening(); }
  void Close() { Closed(); }

  std::string adUnitId;
  AdSize size;
  AdPosition position;
  int loadCount = 0;
  bool hidden = false;
  bool destroyed = false;
};

class RecordingInterstitial : public Interstitial {
 public:
  explicit RecordingInterstitial(std::string unitId) : adUnitId(std::move(unitId)) {}
  void Load(const LoadRequest&) override { ++loadCount; }
  bool IsLoaded() const override { return loaded; }
  // Shown ads are used up. With `showFailsAtOnce` the failure is reported inside Show.
  void Show() override;

  void FinishLoading() {
    loaded = true;
    Loaded();
  }
  void FailLoading(const std::string& message) { LoadFailed(AdError{message}); }
  void Open() { Opening(); }
  void Close() { Closed(); }
  void FailShowing(const std::string& message) { ShowFailed(AdError{message}); }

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
  bool IsLoaded() const override { return loaded; }
  void Show() override {
    ++showCount;
    loaded = false;
  }

  void FinishLoading() {
    loaded = true;
    Loaded();
  }
  void FailLoading(const std::string& message) { LoadFailed(AdError{message}); }
  void Open() { Opening(); }
  void FailShowing(const std::string& message) { ShowFailed(AdError{message}); }
  void EarnReward(double amount, const std::string& type) { RewardEarned(Reward{type, amount}); }
  void Close() { Closed(); }

  std::string adUnitId;
  int loadCount = 0;
  int showCount = 0;
  bool loaded = false;
};

class RecordingAdsNetwork : public AdsNetwork {
 public:
  BannerAd* CreateBannerAd(const std::string& adUnitId, AdSize size, AdPosition position) override;
  Interstitial* CreateInterstitial(const std::string& adUnitId) override;
  RewardVideo* CreateRewardVideo(const std::string& adUnitId) override;

  RecordingBannerAd* lastBanner() const { return banners.empty() ? nullptr : banners.back().get(); }
  RecordingInterstitial* lastInterstitial() const {
    return interstitials.empty() ? nullptr : interstitials.back().get();
  }
  RecordingRewardVideo* lastRewarded() const { return rewardeds.empty() ? nullptr : rewardeds.back().get(); }

  std::vector<std::unique_ptr<RecordingBannerAd>> banners;
  std::vector<std::unique_ptr<RecordingInterstitial>> interstitials;
  std::vector<std::unique_ptr<RecordingRewardVideo>> rewardeds;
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

  BannerAd* CreateBannerAd(const std::string& adUnitId, AdSize size, AdPosition position) override;
  Interstitial* CreateInterstitial(const std::string& adUnitId) override;
  RewardVideo* CreateRewardVideo(const std::string& adUnitId) override;
  void Pump(double gameTime) override;

  // For the front end: the full-screen panel to draw, if any, and the player closing it.
  FullScreen ShowingFullScreenAd() const;
  void CloseFullScreenAd();
  // A loaded banner that is neither hidden nor destroyed, to draw at the bottom of the screen.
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
