/*
 * Finds level text by resource name, either in a JSON file in an optional override folder or in a
 * map of built-in texts. LoadText and Describe both start from Locate, so the text that is loaded
 * and the source that is reported follow the same rules. The folder is looked at again on each
 * call, so a file put there later takes effect without a new object.
 */
#include "platform/services/EmbeddedResources.h"

#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

namespace hh {

namespace fs = std::filesystem;

EmbeddedResources::EmbeddedResources(std::optional<fs::path> overrideDir)
    : EmbeddedResources(std::move(overrideDir), EmbeddedLevelTexts()) {}

EmbeddedResources::EmbeddedResources(std::optional<fs::path> overrideDir, std::map<std::string, std::string> embedded)
    : overrideDir_(std::move(overrideDir)), embedded_(std::move(embedded)) {}

bool EmbeddedResources::IsValidName(const std::string& name) {
  const std::string prefix = kPrefix;
  // The bare prefix is refused too, so the file stem cut out in Locate is never empty.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    // Dots and slashes are refused, so a name cannot add a folder step to the path built in
    // Locate.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

EmbeddedResources::Source EmbeddedResources::Locate(const std::string& name, fs::path& file) const {
  if (!IsValidName(name)) return Source::Refused;
  if (overrideDir_) {
    // Set before the file is known to exist, because Describe names this path in its Missing text
    // as well.
    file = *overrideDir_ / (name.substr(std::string(kPrefix).size()) + ".json");
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (fs::exists(status)) {
      // A designer's file that is there but cannot be read must not silently fall back to the
      // built-in level.
      if (!fs::is_regular_file(status)) return Source::Unreadable;
      return Source::File;
    }
  }
  return embedded_.count(name) ? Source::Embedded : Source::Missing;
}

std::optional<std::string> EmbeddedResources::LoadText(const std::string& name) const {
  fs::path file;
  switch (Locate(name, file)) {
    case Source::File: {
      std::ifstream in(file, std::ios::binary);
      if (!in) return std::nullopt;
      std::ostringstream text;
      // An empty file sets the fail bit on text, not the bad bit on in, so it loads as an empty
      // string.
      text << in.rdbuf();
      if (in.bad()) return std::nullopt;
      return std::move(text).str();
    }
    case Source::Embedded:
      return embedded_.at(name);
    case Source::Refused:
    case Source::Unreadable:
    case Source::Missing:
      break;
  }
  return std::nullopt;
}

std::string EmbeddedResources::Describe(const std::string& name) const {
  fs::path file;
  switch (Locate(name, file)) {
    case Source::Refused:
      return "refused resource name \"" + name + "\" (expected " + kPrefix + "<letters, digits or _>)";
    case Source::File:
      return file.string();
    case Source::Unreadable:
      return file.string() + " (not a readable file)";
    case Source::Embedded:
      return "embedded " + name;
    case Source::Missing:
      return overrideDir_ ? name + " (neither " + file.string() + " nor embedded)" : name + " (not embedded)";
  }
  return name;
}

}  // namespace hh
