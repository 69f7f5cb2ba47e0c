#pragma once
// Ad unit identifiers: which unit of the ads network each of the game's three ad formats asks for,
// read from the data folder's "ads.json".
#include <string>

namespace hh {

// One identifier per format, in the network's published form "<publisher number>/<unit number>".
struct AdUnitIds {
  std::string banner;
  std::string interstitial;
  std::string rewarded;
  // Stand-ins used when the configuration gives none; no real unit is built into the game.
  static AdUnitIds Placeholders();
  bool operator==(const AdUnitIds&) const = default;
};

bool IsAdUnitId(const std::string& id);
// Reads {"banner": "...", "interstitial": "...", "rewarded": "..."}. A missing or bad value keeps
// its placeholder and adds to `*problem` (one message naming `source` and the fields).
AdUnitIds ParseAdUnitIds(const std::string& jsonText, const std::string& source, std::string* problem);
// Reads "ads.json" in the data folder; a missing file gives the placeholders without a message.
AdUnitIds LoadAdUnitIds(const std::string& dataDir, std::string* problem);

}  // namespace hh
