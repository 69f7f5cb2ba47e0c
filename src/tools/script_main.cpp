// The scenario driver: plays a script of input and time steps on the headless game and prints every
// observable event as one JSON object a line.
#include <cstdio>
#include <string>

#include "driver/ScenarioRun.h"
#include "driver/ScriptFile.h"

using namespace hh;

namespace {

void Usage(std::FILE* to) {
  std::fputs(
      "usage: hexharbor-script SCRIPT [--data-dir DIR] [--levels DIR]\n"
      "Plays SCRIPT ('-' for standard input) on the headless game at 60 frames a second and prints\n"
      "one JSON object a line. Settings live in memory unless --data-dir is given (analytics calls\n"
      "are printed, not written there); --levels reads LevelData_N.json from DIR where present.\n"
      "Exit status 2 when any error line was printed.\n"
      "\n"
      "Commands, one a line ('#' starts a comment):\n"
      "  set KEY VALUE   before start: store the integer VALUE under KEY\n"
      "  start           build the scene and run the first frame\n"
      "  frames N        run N frames\n"
      "  wait S          run frames for S seconds of real time\n"
      "  click NAME      Play Settings Resume Restart NextLevel Music Haptic Sound\n"
      "  press I         pointer down on ring I\n"
      "  drag T          move the held ring over tile T (then 3 more frames)\n"
      "  release         pointer up\n"
      "  throw I T       press I, drag T, release, one frame\n"
      "  tap T           pointer down and up on tile T\n"
      "  dump            print a state line\n"
      "  digest          print a 64-bit digest of the scene's state (shown flags, placements,\n"
      "                  collision boxes, navigation agents), to compare two runs\n",
      to);
}

}  // namespace

// Reads the arguments, then hands the script to a ScenarioRun whose events are printed as they
// come. Bad arguments return 2 before any game is built; after that the runner decides the exit
// status.
int main(int argc, char** argv) {
  GameHostOptions options;
  std::string scriptPath;
  // The first argument that is "-" or does not begin with two dashes becomes the script. A second
  // one is refused, as is a final --data-dir or --levels without its value.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if ((a == "--data-dir" || a == "--levels") && i + 1 < argc) {
      (a == "--data-dir" ? options.dataDir : options.levelsDir) = argv[++i];
    } else if (a == "--help" || a == "-h") {
      Usage(stdout);
      return 0;
    } else if (scriptPath.empty() && (a == "-" || a.rfind("--", 0) != 0)) {
      scriptPath = a;
    } else {
      std::fprintf(stderr, "hexharbor-script: unexpected argument \"%s\"\n", a.c_str());
      Usage(stderr);
      return 2;
    }
  }
  if (scriptPath.empty()) {
    Usage(stderr);
    return 2;
  }

  // Called with each event; it writes the event's text by length and adds the line break, which
  // keeps one object to a line.
  ScenarioRun run(options, [](const ScriptRunner::Json& j) {
    const std::string line = ScenarioRun::Line(j);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
  });
  ScriptRunner& runner = run.runner();

  std::string text, error;
  // A script that cannot be read is reported through the runner, under line number 0, so the
  // failure comes out with the other events and not as loose text on standard error.
  if (!ReadScriptFile(scriptPath, text, error)) runner.ReportError(0, error);
  else runner.Run(text);
  std::fflush(stdout);
  return runner.ExitStatus();
}
