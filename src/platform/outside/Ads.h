#pragma once
// The mobile ads SDK as the game sees it: banners, interstitials and rewarded videos made by an ads
// network, loaded with a request and reporting their events through callbacks on the main loop.
// The networks: RecordingAds.h (tests and the scenario driver) and OfflineAds.h (both front ends).
#include <string>

#include "platform/core/Callback.h"
#include "platform/core/Component.h"

namespace hh {

// An ad request with the network's default settings; the game never sets anything on it.
struct LoadRequest {
  static LoadRequest Empty() { return {}; }
};

struct AdFailure {
  std::string message;
};

struct EarnedReward {
  std::string type;
  double amount = 0;
};

// In pixels.
struct BannerSize {
  int width = 0;
  int height = 0;
  bool operator==(const BannerSize&) const = default;
};

enum class BannerEdge { Top, Bottom };
enum class ScreenAspect { Portrait, Landscape };

class BannerAd {
 public:
  virtual ~BannerAd() = default;
  virtual void Load(const LoadRequest& request) = 0;
  virtual void Hide() = 0;
  virtual void Remove() = 0;
  virtual float HeightPixels() const = 0;
  virtual float WidthPixels() const = 0;

  Callback<> Loaded;
  Callback<const AdFailure&> LoadFailed;
  Callback<> Opening;
  Callback<> Closed;
};

class Interstitial {
 public:
  virtual ~Interstitial() = default;
  virtual void Load(const LoadRequest& request) = 0;
  // Loaded and not shown yet: a shown ad is used up.
  virtual bool ReadyToShow() const = 0;
  virtual void Show() = 0;

  Callback<> Loaded;
  Callback<const AdFailure&> LoadFailed;
  Callback<> Opening;
  Callback<> Closed;
  // The ad could not be put on the screen after Show (it never opens, so it never closes).
  Callback<const AdFailure&> ShowFailed;
};

class RewardVideo {
 public:
  virtual ~RewardVideo() = default;
  virtual void Load(const LoadRequest& request) = 0;
  // Loaded and not shown yet: a shown ad is used up.
  virtual bool ReadyToShow() const = 0;
  virtual void Show() = 0;

  Callback<> Loaded;
  Callback<const AdFailure&> LoadFailed;
  Callback<> Opening;
  Callback<const AdFailure&> ShowFailed;
  Callback<const EarnedReward&> RewardEarned;
  Callback<> Closed;
};

class AdsNetwork {
 public:
  virtual ~AdsNetwork() = default;
  // The network keeps every ad it makes for the whole run; callers hold plain pointers.
  virtual BannerAd* CreateBannerAd(const std::string& adUnitId, BannerSize size, BannerEdge edge) = 0;
  virtual Interstitial* CreateInterstitial(const std::string& adUnitId) = 0;
  virtual RewardVideo* CreateRewardVideo(const std::string& adUnitId) = 0;
  // The size of a banner strip across the whole `width` pixels of a screen of that aspect.
  virtual BannerSize BannerSizeForWidth(ScreenAspect aspect, int width) const;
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

// A number in its default text form: the shortest text that reads back the same ("90", "2.5").
std::string DefaultNumberText(double value);
std::string DefaultNumberText(float value);

}  // namespace hh
