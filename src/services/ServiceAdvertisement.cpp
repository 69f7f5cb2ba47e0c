/*
 * Time stops only when the interstitial reports that it really showed; a refused or failed showing
 * leaves play running.
 */
#include "services/ServiceAdvertisement.h"

#include "services/AdInterstitial.h"

namespace hh {

void ServiceAdvertisement::WakeUp() {
  if (ServiceAdvertisement* instance = Instance(world())) instance->Initialize();
}

void ServiceAdvertisement::ShowInter() {
  if (adInterstitial && adInterstitial->ShowInter()) world().timeScale = 0.0f;
}

}  // namespace hh
