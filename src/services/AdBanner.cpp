/*
 * Puts a hidden banner at the bottom edge of the screen. RequestBanner creates the ad, attaches
 * the four handlers and starts the load; from then on the ad's events drive the component, and a
 * loaded ad is measured for the log and hidden.
 */
#include "services/AdBanner.h"

#include "platform/world/World.h"
#include "platform/media/Camera.h"

namespace hh {

void AdBanner::StartUp() { RequestBanner(); }

void AdBanner::RequestBanner() {
  if (!network) return;
  // A repeated request first detaches the handlers from the old ad, so its late events can't act
  // on the new bannerAd.
  if (bannerAd) {
    bannerAd->Loaded.Remove(this, &AdBanner::HandleAdLoaded);
    bannerAd->LoadFailed.Remove(this, &AdBanner::HandleAdFailedToLoad);
    bannerAd->Opening.Remove(this, &AdBanner::HandleAdOpened);
    bannerAd->Closed.Remove(this, &AdBanner::HandleAdClosed);
    bannerAd->Remove();
  }
  float width = 1080.0f, height = 1920.0f;
  if (const Camera* cam = world().mainCamera()) {
    width = cam->screenWidth;
    height = cam->screenHeight;
  }
  // A square screen counts as portrait, as does the 1080 x 1920 fallback used without a main
  // camera.
  const ScreenAspect aspect = width > height ? ScreenAspect::Landscape : ScreenAspect::Portrait;
  const BannerSize size = network->BannerSizeForWidth(aspect, static_cast<int>(width));
  bannerAd = network->CreateBannerAd(adUnitId, size, BannerEdge::Bottom);
  // Attached before Load, so an event raised during the load is not missed.
  bannerAd->Loaded.Add(this, &AdBanner::HandleAdLoaded);
  bannerAd->LoadFailed.Add(this, &AdBanner::HandleAdFailedToLoad);
  bannerAd->Opening.Add(this, &AdBanner::HandleAdOpened);
  bannerAd->Closed.Add(this, &AdBanner::HandleAdClosed);
  bannerAd->Load(LoadRequest::Empty());
}

void AdBanner::HandleAdLoaded() {
  world().log().Note("HandleAdLoaded event received");
  world().log().Note("Ad Height: " + DefaultNumberText(bannerAd->HeightPixels()) +
                     ", width: " + DefaultNumberText(bannerAd->WidthPixels()));
  bannerAd->Hide();
}

void AdBanner::HandleAdFailedToLoad(const AdFailure&) {}

void AdBanner::HandleAdOpened() { world().log().Note("HandleAdOpened event received"); }

void AdBanner::HandleAdClosed() { world().log().Note("HandleAdClosed event received"); }

}  // namespace hh
