/*
 * Supplies the three ad unit identifiers, falling back to placeholders wherever the configuration
 * gives nothing usable. LoadAdUnitIds deals with the file, its size and read errors, then hands
 * the text to ParseAdUnitIds, which accepts a value only if IsAdUnitId does. Failures come back as
 * one message through `problem`, which may be null.
 */
#include "platform/outside/AdUnitIds.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <cstdio>
#include <system_error>
#include <vector>

#include <nlohmann/json.hpp>

namespace hh {

AdUnitIds AdUnitIds::Placeholders() {
  return {"0000000000000000/0000000001", "0000000000000000/0000000002", "0000000000000000/0000000003"};
}

bool IsAdUnitId(const std::string& id) {
  const size_t slash = id.find('/');
  // Both sides need at least one character: "/34" has its slash at 0, and "12/" has it at 2 with 2
  // + 1 equal to the size, so both are refused.
  if (slash == std::string::npos || slash == 0 || slash + 1 == id.size()) return false;
  // The cast matters because isdigit is undefined for negative char values.
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  // Everything after the first slash must be a digit, so a second slash, as in "1/2/3", is refused
  // too.
  return std::all_of(id.begin(), id.begin() + static_cast<long>(slash), digit) &&
         std::all_of(id.begin() + static_cast<long>(slash) + 1, id.end(), digit);
}

AdUnitIds ParseAdUnitIds(const std::string& jsonText, const std::string& source, std::string* problem) {
  // Starting from the placeholders lets each field fall back by itself while good ones are still
  // taken.
  AdUnitIds ids = AdUnitIds::Placeholders();
  std::vector<std::string> faults;
  // With exceptions off, malformed text gives a discarded value, tested next.
  const nlohmann::json doc = nlohmann::json::parse(jsonText, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    faults.push_back("not a JSON object");
  } else {
    struct Field {
      const char* key;
      std::string* value;
    } fields[] = {{"banner", &ids.banner}, {"interstitial", &ids.interstitial}, {"rewarded", &ids.rewarded}};
    for (const auto& f : fields) {
      const auto it = doc.find(f.key);
      if (it == doc.end()) continue;  // not configured: the placeholder stands
      if (!it->is_string() || !IsAdUnitId(it->get<std::string>())) {
        faults.push_back(std::string("\"") + f.key + "\" is not of the form <publisher number>/<unit number>");
        continue;
      }
      *f.value = it->get<std::string>();
    }
  }
  // `*problem` is left untouched when there are no faults, so a caller should pass in an empty
  // string to tell the cases apart.
  if (!faults.empty() && problem) {
    std::string message = "ad unit identifiers in " + source + ": ";
    for (size_t i = 0; i < faults.size(); ++i) message += (i ? "; " : "") + faults[i];
    message += "; placeholders used instead";
    *problem = message;
  }
  return ids;
}

AdUnitIds LoadAdUnitIds(const std::string& dataDir, std::string* problem) {
  namespace fs = std::filesystem;
  const fs::path file = fs::path(dataDir) / "ads.json";
  std::error_code ec;
  // An error during this check also returns false, and so counts as a missing file.
  if (!fs::exists(file, ec)) return AdUnitIds::Placeholders();
  // The file is a few lines; anything far larger is not ours.
  constexpr std::uintmax_t kMaxSize = 64 * 1024;
  // If the size cannot be had, ec is set, the file is not opened and the "cannot be read" branch
  // below reports it.
  const std::uintmax_t size = fs::file_size(file, ec);
  // Read with the C library: a C++ stream would bring the locale machinery into the browser build.
  std::FILE* in = ec ? nullptr : std::fopen(file.string().c_str(), "rb");
  if (!in) {
    if (problem) *problem = "ad unit identifiers in " + file.string() + ": cannot be read; placeholders used instead";
    return AdUnitIds::Placeholders();
  }
  if (size > kMaxSize) {
    std::fclose(in);
    if (problem) *problem = "ad unit identifiers in " + file.string() + ": file too large; placeholders used instead";
    return AdUnitIds::Placeholders();
  }
  // The limit is checked again while reading, since the file may grow after its size was taken.
  // The loop stops at most one buffer past it, at 65536 + 4096 = 69632 bytes.
  std::string text;
  char buffer[4096];
  size_t n = 0;
  while (text.size() <= kMaxSize && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) text.append(buffer, n);
  // fread returns 0 at the end of the file and on an error alike; ferror tells them apart and must
  // be asked before fclose.
  const bool failed = std::ferror(in) != 0;
  std::fclose(in);
  if (failed) {
    if (problem) *problem = "ad unit identifiers in " + file.string() + ": cannot be read; placeholders used instead";
    return AdUnitIds::Placeholders();
  }
  if (text.size() > kMaxSize) {
    if (problem) *problem = "ad unit identifiers in " + file.string() + ": file too large; placeholders used instead";
    return AdUnitIds::Placeholders();
  }
  return ParseAdUnitIds(text, file.string(), problem);
}

}  // namespace hh
