#pragma once
// SIGINT and SIGTERM ask the game to stop: every mode checks the flag once a frame and ends as it
// would at its normal end (the world, the GL objects and the window taken down in order).

namespace hh::app {

// Before SDL starts: SDL would otherwise turn the signals into a quit event that only the windowed
// mode reads.
void InstallStopSignals();
bool StopRequested();
// The exit status after a stop: 128 plus the signal's number.
int StopStatus();

// Thrown from inside a frame to leave a run of frames early.
struct StopNow {};

}  // namespace hh::app
