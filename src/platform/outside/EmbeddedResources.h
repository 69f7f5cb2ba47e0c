#pragma once
// Level texts built into the program, optionally overridden from a folder of level files while
// designing levels: "LevelDatas/LevelData_7" is read from <folder>/LevelData_7.json when that file
// exists, and from the built-in copy otherwise.
//
// Only names of the form "LevelDatas/<letters, digits, _>" are served; anything else is refused
// without touching the file system, so no name reaches outside the folder. A file in the folder that
// cannot be opened or holds more than kMaxTextBytes is not served either (nor replaced by the
// built-in text), and Describe says why.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "platform/outside/Services.h"

namespace hh {

// Generated at build time from resources/LevelDatas/*.json, keyed "LevelDatas/LevelData_7".
const std::map<std::string, std::string>& EmbeddedLevelTexts();

class EmbeddedResources : public Resources {
 public:
  explicit EmbeddedResources(std::optional<std::filesystem::path> overrideDir = std::nullopt);
  // With a given set of built-in texts (tests).
  EmbeddedResources(std::optional<std::filesystem::path> overrideDir, std::map<std::string, std::string> embedded);

  std::optional<std::string> LoadText(const std::string& name) const override;
  // The file path or "embedded <name>" that LoadText serves the name from, or why it serves nothing.
  std::string Describe(const std::string& name) const override;
  bool Exists(const std::string& name) const override;

  static constexpr const char* kPrefix = "LevelDatas/";
  // Level texts are a few kilobytes; a larger file is a wrong file, and is not read into memory.
  static constexpr std::uintmax_t kMaxTextBytes = 1u << 20;
  static bool IsValidName(const std::string& name);

 private:
  enum class Source { Refused, File, Unreadable, TooLarge, Embedded, Missing };
  // `why` tells an unreadable file's trouble; `size` is a file's size in bytes.
  Source Locate(const std::string& name, std::filesystem::path& file, std::string* why = nullptr,
                std::uintmax_t* size = nullptr) const;

  std::optional<std::filesystem::path> overrideDir_;
  std::map<std::string, std::string> embedded_;
};

}  // namespace hh
