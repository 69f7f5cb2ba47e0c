#include "services/AdBanner.h"

#include "platform/Camera.h"
#include "platform/World.h"

namespace hh {

void AdBanner::Start() { RequestBanner(); }

void AdBanner::RequestBanner() {
  if (!network) return;
  if (bannerView) {
    bannerView->OnAdLoaded.Remove(this, &AdBanner::HandleAdLoaded);
    bannerView->OnAdFailedToLoad.Remove(this, &AdBanner::HandleAdFailedToLoad);
    bannerView->OnAdOpening.Remove(this, &AdBanner::HandleAdOpened);
    bannerView->OnAdClosed.Remove(this, &AdBanner::HandleAdClosed);
    bannerView->Destroy();
  }
  float width = 1080.0f, height = 1920.0f;
  if (const Camera* cam = world().mainCamera()) {
    width = cam->screenWidth;
    height = cam->screenHeight;
  }
  const ScreenOrientation orientation = width > height ? ScreenOrientation::Landscape : ScreenOrientation::Portrait;
  const AdSize size = network->AnchoredAdaptiveBannerSize(orientation, static_cast<int>(width));
  bannerView = network->CreateBannerView(adUnitId, size, AdPosition::Bottom);
  bannerView->OnAdLoaded.Add(this, &AdBanner::HandleAdLoaded);
  bannerView->OnAdFailedToLoad.Add(this, &AdBanner::HandleAdFailedToLoad);
  bannerView->OnAdOpening.Add(this, &AdBanner::HandleAdOpened);
  bannerView->OnAdClosed.Add(this, &AdBanner::HandleAdClosed);
  bannerView->LoadAd(AdRequest::Empty());
}

void AdBanner::HandleAdLoaded() {
  world().log().Write("HandleAdLoaded event received");
  world().log().Write("Ad Height: " + DefaultNumberText(bannerView->GetHeightInPixels()) +
                      ", width: " + DefaultNumberText(bannerView->GetWidthInPixels()));
  bannerView->Hide();
}

void AdBanner::HandleAdFailedToLoad(const AdError&) {}

void AdBanner::HandleAdOpened() { world().log().Write("HandleAdOpened event received"); }

void AdBanner::HandleAdClosed() { world().log().Write("HandleAdClosed event received"); }

}  // namespace hh
