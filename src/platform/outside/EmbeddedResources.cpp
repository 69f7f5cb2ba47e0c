/*
 * Resolves a level name to text, taking a file from the override folder first and the built-in map
 * second. Locate makes that choice for LoadText, Describe and Exists, so the three follow the same
 * rules. It checks the name before building a path, and any finding in the folder other than a
 * missing file ends the search. LoadText then opens the file again and reads it, so it has its own
 * answer for a file that changed in between.
 */
#include "platform/outside/EmbeddedResources.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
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
  // The `<=` also refuses the bare prefix, which would leave an empty file name.
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return false;
  for (size_t i = prefix.size(); i < name.size(); ++i) {
    const char c = name[i];
    // Dots and slashes fail here, so "LevelDatas/../x" stops at its first dot. Unlike isalnum, the
    // spelled-out ranges do not depend on the locale.
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

EmbeddedResources::Source EmbeddedResources::Locate(const std::string& name, fs::path& file, std::string* why,
                                                    std::uintmax_t* size) const {
  if (!IsValidName(name)) return Source::Refused;
  std::string trouble;
  Source found = Source::Missing;
  if (overrideDir_) {
    // "LevelDatas/LevelData_7" loses its 11-character prefix and becomes LevelData_7.json in the
    // folder.
    file = *overrideDir_ / (name.substr(std::string(kPrefix).size()) + ".json");
    // A designer's file that is there but cannot be read must not silently fall back to the
    // built-in level.
    std::error_code ec;
    // An absent file gives not_found rather than none. It matches no branch below, so `found`
    // stays Missing and the built-in text gets its turn.
    const fs::file_status status = fs::status(file, ec);
    if (status.type() == fs::file_type::none) {
      found = Source::Unreadable;  // the file system cannot tell (a loop of links, a folder closed to us)
      trouble = ec ? ec.message() : "its state cannot be read";
    } else if (fs::is_directory(status)) {
      found = Source::Unreadable;
      trouble = "a folder";
    } else if (fs::exists(status) && !fs::is_regular_file(status)) {
      found = Source::Unreadable;
      trouble = "not a regular file";
    } else if (fs::exists(status)) {
      const std::uintmax_t bytes = fs::file_size(file, ec);
      if (size) *size = bytes;
      // Must come before the size test: a failed file_size returns the largest possible value,
      // which would pass for TooLarge.
      if (ec) {
        found = Source::Unreadable;
        trouble = ec.message();
      } else if (bytes > kMaxTextBytes) {
        found = Source::TooLarge;
      } else if (std::FILE* f = std::fopen(file.string().c_str(), "rb")) {
        // The open is a probe for permission; LoadText opens the file anew.
        std::fclose(f);
        found = Source::File;
      } else {
        found = Source::Unreadable;
        trouble = std::strerror(errno);
      }
    }
  }
  if (why) *why = trouble;
  if (found != Source::Missing) return found;
  return embedded_.count(name) ? Source::Embedded : Source::Missing;
}

std::optional<std::string> EmbeddedResources::LoadText(const std::string& name) const {
  fs::path file;
  switch (Locate(name, file)) {
    case Source::File: {
      std::FILE* f = std::fopen(file.string().c_str(), "rb");
      if (!f) return std::nullopt;
      // At most one byte past the limit: a file that grew since it was looked at is refused too,
      // without reading all of it.
      std::string text;
      char buffer[16384];
      size_t n = 0;
      while (text.size() <= kMaxTextBytes && (n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
      // The error flag has to be read before fclose, which ends the life of the stream.
      const bool failed = std::ferror(f) != 0;
      std::fclose(f);
      if (failed || text.size() > kMaxTextBytes) return std::nullopt;
      return text;
    }
    case Source::Embedded:
      // at() cannot throw here, because Locate has just found the name in the same map.
      return embedded_.at(name);
    case Source::Refused:
    case Source::Unreadable:
    case Source::TooLarge:
    case Source::Missing:
      break;
  }
  return std::nullopt;
}

std::string EmbeddedResources::Describe(const std::string& name) const {
  fs::path file;
  std::string why;
  std::uintmax_t size = 0;
  switch (Locate(name, file, &why, &size)) {
    case Source::Refused:
      return "refused resource name \"" + name + "\" (expected " + kPrefix + "<letters, digits or _>)";
    case Source::File:
      return file.string();
    case Source::Unreadable:
      return file.string() + " (not a readable file: " + why + ")";
    case Source::TooLarge:
      return file.string() + " (" + std::to_string(size) + " bytes, more than the " + std::to_string(kMaxTextBytes) +
             " a level text may hold)";
    case Source::Embedded:
      return "embedded " + name;
    case Source::Missing:
      // Locate fills in `file` only when there is an override folder, so the path is named only in
      // that case.
      return overrideDir_ ? name + " (neither " + file.string() + " nor embedded)" : name + " (not embedded)";
  }
  return name;
}

bool EmbeddedResources::Exists(const std::string& name) const {
  fs::path file;
  const Source s = Locate(name, file);
  // An unreadable or too large file counts as existing, although LoadText returns nothing for it.
  return s != Source::Refused && s != Source::Missing;
}

}  // namespace hh
