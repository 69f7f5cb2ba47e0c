// Hex Harbor on the desktop.
#include <chrono>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "app/AppOptions.h"
#include "app/GameApp.h"
#include "app/StopSignal.h"

int main(int argc, char** argv) {
  // Taken before the options are parsed, so time measured from it includes that work.
  const auto start = std::chrono::steady_clock::now();
  const std::vector<std::string> args(argv + 1, argv + argc);
  const hh::app::ParsedOptions parsed = hh::app::ParseAppOptions(args);
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "hexharbor: %s\n", parsed.error.c_str());
    // Status 2 marks a bad command line, apart from 1 for an exception below.
    return 2;
  }
  if (parsed.options.help) {
    std::fputs(hh::app::HelpText().c_str(), stdout);
    return 0;
  }
  if (parsed.options.version) {
    std::printf("hexharbor %s\n", HH_VERSION);
    return 0;
  }
  hh::app::InstallStopSignals();
  try {
    // Built inside the try, so an exception from the constructor is caught too; one from Run
    // destroys the app before the message prints.
    hh::app::GameApp app(parsed.options, start);
    return app.Run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "hexharbor: %s\n", e.what());
    return 1;
  }
}
