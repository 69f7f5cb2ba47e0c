/*
 * Reads the ad unit configuration and implements two ad networks: one that records calls for tests
 * and one that plays ads out on game time. In the offline network an ad posts its result through
 * Schedule, and the per-frame Pump runs whatever has come due, firing the ad's callbacks. A
 * full-screen ad stays marked as showing until CloseFullScreenAd. Networks own their ads, and
 * posted events hold plain pointers to them, so ads are kept even after Remove.
 */
#include "platform/services/Ads.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/core/World.h"

namespace hh {

// Whole-number division, then the limits: 1080 wide gives 135 in portrait and 67 in landscape,
// while 320 in portrait gives 40, raised to 50.
AdSize AdsNetwork::BannerSizeForWidth(ScreenOrientation orientation, int width) const {
  // A strip about one eighth as tall as it is wide in portrait, flatter in landscape, within the
  // heights a banner may take.
  const int height = orientation == ScreenOrientation::Portrait ? std::clamp(width / 8, 50, 150)
                                                                : std::clamp(width / 16, 50, 90);
  return {width, height};
}

AdsNetworkPump::AdsNetworkPump(SceneObject* owner, AdsNetwork* adsNetwork) : Component(owner), network(adsNetwork) {
  wantsEveryFrame = true;
}

void AdsNetworkPump::EveryFrame() {
  if (network) network->Pump(world().time());
}

namespace {
template <class F>
std::string ShortestText(F value) {
  // Without a format, to_chars writes the shortest text that reads back equal, which fits well
  // within 64 characters.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string("?");
}
}  // namespace

std::string DefaultNumberText(double value) { return ShortestText(value); }
// Not routed through double: 0.1f widened that way would print as 0.10000000149011612.
std::string DefaultNumberText(float value) { return ShortestText(value); }

// ---- Ad unit identifiers --------------------------------------------------------------------------

AdUnitIds AdUnitIds::Placeholders() {
  return {"0000000000000000/0000000001", "0000000000000000/0000000002", "0000000000000000/0000000003"};
}

// Splits at the first slash and wants digits alone on both sides: "12/34" passes, while "12/",
// "/34" and "1/2/3" fail, the last because its second slash is not a digit.
bool IsAdUnitId(const std::string& id) {
  const size_t slash = id.find('/');
  if (slash == std::string::npos || slash == 0 || slash + 1 == id.size()) return false;
  // isdigit is undefined for negative values, which a plain char can hold, hence the cast.
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  return std::all_of(id.begin(), id.begin() + static_cast<long>(slash), digit) &&
         std::all_of(id.begin() + static_cast<long>(slash) + 1, id.end(), digit);
}

// Judges each field by itself and returns a full set whatever the input. {"banner": "12/34",
// "rewarded": 7} takes the banner, keeps the other two built-in values and reports just
// "rewarded".
AdUnitIds ParseAdUnitIds(const std::string& jsonText, const std::string& source, std::string* problem) {
  AdUnitIds ids = AdUnitIds::Placeholders();
  std::vector<std::string> faults;
  const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    faults.push_back("not a JSON object");
  } else {
    struct Field {
      const char* key;
      std::string* value;
    } fields[] = {{"banner", &ids.banner}, {"interstitial", &ids.interstitial}, {"rewarded", &ids.rewarded}};
    for (const auto& f : fields) {
      const auto it = doc.find(f.key);
      if (it == doc.end()) continue;  // not configured: the placeholder stands
      // The type is checked first because get<std::string> throws on any other type.
      if (!it->is_string() || !IsAdUnitId(it->get<std::string>())) {
        faults.push_back(std::string("\"") + f.key + "\" is not of the form <publisher number>/<unit number>");
        continue;
      }
      *f.value = it->get<std::string>();
    }
  }
  // Without faults *problem is not touched, so a caller that tests it afterwards has to start with
  // it empty.
  if (!faults.empty() && problem) {
    std::string message = "ad unit identifiers in " + source + ": ";
    for (size_t i = 0; i < faults.size(); ++i) message += (i ? "; " : "") + faults[i];
    message += "; placeholders used instead";
    *problem = message;
  }
  return ids;
}

AdUnitIds LoadAdUnitIds(const std::string& dataDir, std::string* problem) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(dataDir) / "ads.json";
  std::error_code ec;
  if (!fs::exists(file, ec)) return AdUnitIds::Placeholders();
  // The file is a few lines; anything far larger is not ours.
  constexpr std::uintmax_t kMaxSize = 64 * 1024;
  const std::uintmax_t size = fs::file_size(file, ec);
  std::ifstream in(file, std::ios::binary);
  // Checked before the size: a failed file_size returns the largest possible value, which would
  // otherwise be reported as a file too large.
  if (ec || !in) {
    if (problem) *problem = "ad unit identifiers in " + file.string() + ": cannot be read; placeholders used instead";
    return AdUnitIds::Placeholders();
  }
  if (size > kMaxSize) {
    if (problem) *problem = "ad unit identifiers in " + file.string() + ": file too large; placeholders used instead";
    return AdUnitIds::Placeholders();
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseAdUnitIds(text.str(), file.string(), problem);
}

// ---- Recorder -------------------------------------------------------------------------------------

void RecordingInterstitial::Show() {
  ++showCount;
  // Cleared before the failure is reported, so a handler that asks IsLoaded gets false.
  loaded = false;
  if (showFailsAtOnce) ShowFailed(AdError{"failed at once"});
}

BannerAd* RecordingAdsNetwork::CreateBannerAd(const std::string& adUnitId, AdSize size, AdPosition position) {
  // Held by unique_ptr, so the pointer handed out stays valid when the vector grows.
  banners.push_back(std::make_unique<RecordingBannerAd>(adUnitId, size, position));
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

// ---- Offline network ------------------------------------------------------------------------------

namespace {

const char* kNoFill = "offline network: no fill";

class OfflineBanner : public BannerAd {
 public:
  OfflineBanner(OfflineAdsNetwork* net, AdSize adSize) : network(net), size(adSize) {}
  void Load(const LoadRequest&) override {
    // Each Load outdates the one before. Two loads in quick succession take tickets 1 and 2; when
    // the first result comes due, loads is 2, so it is ignored and the second alone reports.
    const unsigned long ticket = ++loads;
    // Whether the load fails is settled now, by value; removal is looked up when the event runs.
    network->Schedule(network->loadDelay, [this, ticket, fail = network->failLoads] {
      if (destroyed || ticket != loads) return;
      if (fail) {
        LoadFailed(AdError{kNoFill});
        return;
      }
      loaded = true;
      Loaded();
    });
  }
  void Hide() override { hidden = true; }
  void Remove() override { destroyed = true; }
  float HeightPixels() const override { return static_cast<float>(size.height); }
  float WidthPixels() const override { return static_cast<float>(size.width); }

  OfflineAdsNetwork* network;
  AdSize size;
  unsigned long loads = 0;
  bool loaded = false;
  bool hidden = false;
  bool destroyed = false;
};

// Shared by the two full-screen formats.
template <class Base>
class OfflineFullScreen : public Base {
 public:
  explicit OfflineFullScreen(OfflineAdsNetwork* net) : network(net) {}
  void Load(const LoadRequest&) override {
    network->Schedule(network->loadDelay, [this, fail = network->failLoads] {
      if (fail) {
        this->LoadFailed(AdError{kNoFill});
        return;
      }
      loaded = true;
      this->Loaded();
    });
  }
  bool IsLoaded() const override { return loaded; }
  void Show() override {
    // A failed show goes through the queue, so the caller hears of it in a later pump and not
    // inside Show. An ad that was loaded stays loaded.
    if (!loaded || network->failShows) {
      // Reported later, the way a device reports it.
      network->Schedule(0, [this] { this->ShowFailed(AdError{"offline network: the ad could not be shown"}); });
      return;
    }
    // The ad is used up and marked as showing before Opening fires, so a handler that queries
    // either sees the new state.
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
  // Filling one slot and clearing the other keeps at most one full-screen ad showing.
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

BannerAd* OfflineAdsNetwork::CreateBannerAd(const std::string&, AdSize size, AdPosition) {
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
  // Counts from the time of the latest Pump, and a negative delay counts as zero: pumped at 10
  // with a delay of 2, the event is due at 12. The order number settles ties.
  pending_.push_back({now_ + std::max(0.0, delay), nextOrder_++, std::move(event)});
}

void OfflineAdsNetwork::Pump(double gameTime) {
  now_ = gameTime;
  // Due events in the order they were scheduled; events they schedule wait for a later pump.
  std::vector<Pending> due;
  // Events due exactly now are taken. They are moved out of pending_ before any runs, because a
  // handler may call Schedule, and growing the vector during the walk would invalidate it.
  auto split = std::stable_partition(pending_.begin(), pending_.end(),
                                     [&](const Pending& p) { return p.due > gameTime; });
  due.assign(std::make_move_iterator(split), std::make_move_iterator(pending_.end()));
  pending_.erase(split, pending_.end());
  std::sort(due.begin(), due.end(), [](const Pending& a, const Pending& b) {
    // Due time comes first, so after a long frame a short delay still fires before a longer one
    // scheduled earlier.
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
  // Cleared before the callbacks, so an ad that a handler shows from Closed is not wiped
  // afterwards. A rewarded ad earns its reward on every close, ahead of Closed.
  SetShowing(nullptr, nullptr);
  if (interstitial) interstitial->Closed();
  if (rewarded) {
    rewarded->RewardEarned(reward);
    rewarded->Closed();
  }
}

bool OfflineAdsNetwork::BannerShown() const {
  for (const auto& b : banners_) {
    // The cast holds because CreateBannerAd alone fills banners_, with OfflineBanner objects.
    const auto* banner = static_cast<const OfflineBanner*>(b.get());
    if (banner->loaded && !banner->hidden && !banner->destroyed) return true;
  }
  return false;
}

}  // namespace hh
