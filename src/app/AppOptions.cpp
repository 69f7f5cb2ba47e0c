/*
 * Turns the command line into a ParsedOptions, and holds the text that --help shows. The arguments
 * are read once from left to right, each option storing its value straight into the result, so a
 * repeated option keeps its last value. The first bad argument puts a reason in the error and ends
 * the reading. Rules about pairs of options wait until every argument has been read. Nothing is
 * printed or opened here; the caller gets only the result.
 */
#include "app/AppOptions.h"

#include <charconv>
#include <system_error>

namespace hh::app {

namespace {
// The whole text must be one number from lo to hi: "30x" stops at the x, so ptr != end refuses it,
// and empty or overflowing text sets ec. On failure out keeps what it held.
bool ParseInt(const std::string& text, int lo, int hi, int& out) {
  int v = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, v);
  if (ec != std::errc() || ptr != end || v < lo || v > hi) return false;
  out = v;
  return true;
}
}  // namespace

// The defaults quoted here, 30 frames and 540x960, are plain text; they are set in AppOptions, so
// a change there must be repeated here.
std::string HelpText() {
  return "usage: hexharbor [options]\n"
         "Hex Harbor: drag the life rings onto the island's tiles so that every boat fills up exactly.\n"
         "\n"
         "  --data-dir DIR         keep progress and settings in DIR (default: the player's data folder)\n"
         "  --levels DIR           read LevelData_N.json from DIR where present (level design)\n"
         "  --fullscreen           start in desktop fullscreen (F11 or Alt+Enter toggles)\n"
         "  --size WxH             window size in pixels (default: where the window was last left, or\n"
         "                         the largest 9:16 window that fits the screen; pictures 540x960)\n"
         "  --screenshot FILE      render offscreen, write the picture as PNG to FILE and exit\n"
         "  --frames N             frames to run before the screenshot (default 30, at 60 a second)\n"
         "  --script FILE          with --screenshot: first play FILE, a script of the scenario driver\n"
         "                         (set, start, frames, wait, click, press, drag, release, throw, tap)\n"
         "  --benchmark-frames N   render N frames offscreen as fast as possible and report the median\n"
         "                         and 99th percentile frame time and the time to the first frame\n"
         "  --verbose              show the log's routine lines (the ad network's) on the terminal too;\n"
         "                         every line goes to hexharbor.log in the data folder\n"
         "  --help                 show this help\n"
         "  --version              show the version\n"
         "\n"
         "Screenshots and benchmarks use fresh in-memory settings unless --data-dir is given.\n"
         "Keys: Esc lets go of a held ring, otherwise opens the settings (and resumes); it does nothing\n"
         "on the win and fail screens. F11 or Alt+Enter toggles fullscreen. Closing the window quits.\n";
}

// After an error the options still hold whatever was read before it, so check the error first.
ParsedOptions ParseAppOptions(const std::vector<std::string>& args) {
  ParsedOptions r;
  AppOptions& o = r.options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        r.error = a + " needs a value";
        return false;
      }
      // Moving i on here makes the loop skip the value. The next argument is taken whatever it
      // looks like: "--data-dir --verbose" names a folder called --verbose.
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      // Reading goes on, so an unknown option after --help still gives an error.
      o.help = true;
    } else if (a == "--version") {
      o.version = true;
    } else if (a == "--verbose") {
      o.verbose = true;
    } else if (a == "--fullscreen") {
      o.fullscreen = true;
    } else if (a == "--data-dir") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--data-dir needs a folder";
        return r;
      }
      o.dataDir = v;
    } else if (a == "--levels") {
      if (!value(v)) return r;
      std::error_code ec;
      // With ec a failed lookup counts as "not a folder" instead of throwing.
      if (!std::filesystem::is_directory(v, ec)) {
        r.error = "--levels: " + v + " is not a folder";
        return r;
      }
      o.levelsDir = v;
    } else if (a == "--screenshot") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--screenshot needs a file name";
        return r;
      }
      o.screenshot = v;
    } else if (a == "--script") {
      if (!value(v)) return r;
      if (v.empty()) {
        r.error = "--script needs a file name";
        return r;
      }
      o.script = v;
    } else if (a == "--frames") {
      if (!value(v)) return r;
      if (!ParseInt(v, 1, 1000000, o.frames)) {
        r.error = "--frames needs a whole number from 1 to 1000000, not '" + v + "'";
        return r;
      }
    } else if (a == "--benchmark-frames") {
      if (!value(v)) return r;
      // The least is 1 because 0 stands for no benchmark.
      if (!ParseInt(v, 1, 1000000, o.benchmarkFrames)) {
        r.error = "--benchmark-frames needs a whole number from 1 to 1000000, not '" + v + "'";
        return r;
      }
    } else if (a == "--size") {
      if (!value(v)) return r;
      const size_t x = v.find('x');
      int w = 0, h = 0;
      // "540x960" splits at index 3 into 540 and 960; "540x960x2" leaves "960x2", which ParseInt
      // refuses.
      if (x == std::string::npos || !ParseInt(v.substr(0, x), 64, 8192, w) || !ParseInt(v.substr(x + 1), 64, 8192, h)) {
        r.error = "--size needs WIDTHxHEIGHT, each from 64 to 8192, not '" + v + "'";
        return r;
      }
      o.width = w;
      o.height = h;
      o.sizeGiven = true;
    } else {
      r.error = "unknown option '" + a + "' (see --help)";
      return r;
    }
  }
  // Checked after the loop so that the order of the options does not matter. The two errors cannot
  // both arise, as one needs a screenshot and the other needs none.
  if (o.screenshot && o.benchmarkFrames > 0) r.error = "--screenshot and --benchmark-frames do not go together";
  if (o.script && !o.screenshot) r.error = "--script goes with --screenshot";
  return r;
}

}  // namespace hh::app
