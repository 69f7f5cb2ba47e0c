/*
 * The handler stores the signal's number in one flag, and the two readers derive the stop request
 * and the exit status from it.
 */
#include "app/StopSignal.h"

#include <csignal>

#include <SDL.h>

namespace hh::app {

namespace {
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void OnStopSignal(int sig) { gStopSignal = sig; }
}  // namespace

void InstallStopSignals() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
}

bool StopRequested() { return gStopSignal != 0; }

int StopStatus() { return 128 + gStopSignal; }

}  // namespace hh::app
