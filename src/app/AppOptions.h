#pragma once
// The desktop game's command line.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace hh::app {

struct AppOptions {
  std::optional<std::filesystem::path> dataDir;
  std::optional<std::filesystem::path> levelsDir;
  bool fullscreen = false;
  std::optional<std::filesystem::path> screenshot;
  std::optional<std::filesystem::path> script;  // played before the screenshot's frames
  int frames = 30;               // frames rendered before a screenshot
  int benchmarkFrames = 0;       // > 0: time this many frames and report
  int width = 540, height = 960; // window (and offscreen picture) size
  bool sizeGiven = false;        // --size: otherwise the window opens where it was left, or fits the screen
  bool verbose = false;          // the log's routine chatter on the terminal too
  bool help = false;
  bool version = false;
};

struct ParsedOptions {
  AppOptions options;
  std::string error;  // empty when the command line is good
};

ParsedOptions ParseAppOptions(const std::vector<std::string>& args);
std::string HelpText();

}  // namespace hh::app
