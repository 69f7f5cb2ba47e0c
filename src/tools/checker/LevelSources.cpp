// Reading level sources: files, folders and the texts built into the game.
#include "tools/checker/LevelChecker.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>

#include "platform/outside/EmbeddedResources.h"

namespace hh::levels {

namespace fs = std::filesystem;

// "LevelData_<1 to 4 digits>" with or without ".json"; 0 for any other name.
int NumberFromFileName(const std::string& fileName) {
  const std::string prefix = "LevelData_";
  if (fileName.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = fileName.substr(prefix.size());
  const std::string suffix = ".json";
  // The strict comparison keeps a bare ".json" whole; its five characters then fail the length
  // test below.
  if (rest.size() > suffix.size() && rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0)
    rest.resize(rest.size() - suffix.size());
  // Four digits at most also keeps stoi within range. "LevelData_0007.json" gives 7.
  if (rest.empty() || rest.size() > 4) return 0;
  for (char c : rest)
    if (c < '0' || c > '9') return 0;
  return std::stoi(rest);
}

// Does not report failure by return value: `readError` says what went wrong and `text` stays
// unset.
LevelSource SourceFromFile(const fs::path& file) {
  LevelSource s;
  s.name = file.filename().string();
  s.path = file.string();
  s.number = NumberFromFileName(s.name);
  std::error_code ec;
  if (!fs::is_regular_file(file, ec)) {
    s.readError = file.string() + (fs::exists(file, ec) ? " is not a regular file" : " does not exist");
    return s;
  }
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file sets the fail flag on `text`, not on `in`, so it counts as read and gives an
  // empty text.
  if (!in || in.bad()) {
    s.readError = file.string() + " cannot be read";
    return s;
  }
  s.text = std::move(text).str();
  return s;
}

LevelSource SourceFromText(std::string name, int number, std::string text) {
  LevelSource s;
  s.name = std::move(name);
  s.number = number;
  s.text = std::move(text);
  return s;
}

// `error` may be null and is written only when the folder cannot be opened. Subfolders are not
// searched, and a file that cannot be read still gets an entry, with its own `readError`.
std::vector<LevelSource> SourcesFromFolder(const fs::path& folder, std::string* error) {
  std::vector<LevelSource> out;
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  if (ec) {
    if (error) *error = folder.string() + " cannot be listed: " + ec.message();
    return out;
  }
  for (; it != end; it.increment(ec)) {
    if (ec) break;
    if (it->path().extension() == ".json") out.push_back(SourceFromFile(it->path()));
  }
  std::sort(out.begin(), out.end(), [](const LevelSource& a, const LevelSource& b) {
    // Names without a number sort as 1048576, beyond the largest possible 9999, so they come last,
    // ordered by name.
    const int na = a.number ? a.number : 1 << 20, nb = b.number ? b.number : 1 << 20;
    return na != nb ? na < nb : a.name < b.name;
  });
  return out;
}

std::vector<LevelSource> ShippedSources() {
  std::vector<LevelSource> out;
  const std::string prefix = EmbeddedResources::kPrefix;
  for (const auto& [name, text] : EmbeddedLevelTexts()) {
    // Every embedded name must be at least as long as the prefix, or substr throws.
    const std::string base = name.substr(prefix.size());
    out.push_back(SourceFromText("embedded " + base, NumberFromFileName(base), text));
  }
  std::sort(out.begin(), out.end(), [](const LevelSource& a, const LevelSource& b) { return a.number < b.number; });
  return out;
}

}  // namespace hh::levels
