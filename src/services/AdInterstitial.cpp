#include "services/AdInterstitial.h"

#include "platform/world/World.h"

namespace hh {

void AdInterstitial::StartUp() {
  RequestInterstitial();
  interTimer = static_cast<float>(world().time());
}

void AdInterstitial::RequestInterstitial() {
  if (!network) return;
  // The earlier ad is left alone: a showing one still reports its close.
  interstitial = network->CreateInterstitial(adUnitId);
  interstitial->Loaded.Add(this, &AdInterstitial::HandleOnAdLoaded);
  interstitial->LoadFailed.Add(this, &AdInterstitial::HandleOnAdFailedToLoad);
  interstitial->Opening.Add(this, &AdInterstitial::HandleOnAdOpened);
  interstitial->Closed.Add(this, &AdInterstitial::HandleOnAdClosed);
  interstitial->ShowFailed.Add(this, &AdInterstitial::HandleOnAdFailedToShow);
  interstitial->Load(LoadRequest::Empty());
}

bool AdInterstitial::ShowInter() {
  if (!interstitial || !interstitial->ReadyToShow()) return false;
  if (static_cast<float>(world().time()) - interTimer < interCooldown) return false;
  world().analytics().DesignEvent("Interstitial:Showed");
  world().log().Note("reklam showed");
  timeScaleBeforeShow = world().timeScale;
  failedToShow = false;
  interstitial->Show();
  RequestInterstitial();
  // A showing that failed inside Show put nothing on the screen, so the game must not pause.
  return !failedToShow;
}

void AdInterstitial::HandleOnAdLoaded() { world().log().Note("HandleAdLoaded event received"); }

void AdInterstitial::HandleOnAdFailedToLoad(const AdFailure&) {
  world().analytics().DesignEvent("Interstitial:NotLoaded");
}

void AdInterstitial::HandleOnAdOpened() { world().log().Note("HandleAdOpened event received"); }

void AdInterstitial::HandleOnAdClosed() {
  world().log().Note("HandleAdClosed event received");
  interTimer = static_cast<float>(world().time());
  world().timeScale = 1.0f;
}

// An ad that never opens never closes: without this the game would stay paused for good.
void AdInterstitial::HandleOnAdFailedToShow(const AdFailure& error) {
  world().log().Note("HandleAdFailedToShow event received with message: " + error.message);
  failedToShow = true;
  world().timeScale = timeScaleBeforeShow;
}

}  // namespace hh
