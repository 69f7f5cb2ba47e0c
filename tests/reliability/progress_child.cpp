// The child of the kill test: plays and wins levels for ever, storing progress in the settings
// database of DATA_DIR as the desktop game does. After every write has returned (it is committed
// by then) it reports "w KEY VALUE" on standard output with one write(2), so a report reaches the
// parent even when a kill follows at once. "ready" follows the start-up.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "driver/GameDriver.h"
#include "platform/services/Services.h"
#include "scene/GameHost.h"
#include "test_support/Autoplay.h"

using namespace hh;

namespace {

void Report(const std::string& line) {
  const std::string text = line + "\n";
  // Shorter than PIPE_BUF: one piece or nothing.
  if (write(STDOUT_FILENO, text.data(), text.size()) < 0) _exit(3);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: hexharbor_progress_child DATA_DIR\n");
    return 2;
  }
  // Never outlive the test that started us.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() == 1) return 4;

  GameHostOptions options;
  options.dataDir = argv[1];
  options.echoLog = true;
  GameHost host(options);
  host.settings->Written.Add([](const std::string& key, int value) {
    Report("w " + key + " " + std::to_string(value));
  });
  GameDriver driver(host);
  driver.Start();
  Report("ready");
  for (long level = 0; level < 1000000; ++level) {
    const int screen = test::WinCurrentLevel(host, driver);
    if (screen != 3) {
      std::fprintf(stderr, "level file %d ended on screen %d\n", host.scene->gameManager->levelDataCount, screen);
      return 1;
    }
    driver.Click("NextLevel");
  }
  return 0;
}
