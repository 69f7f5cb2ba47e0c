#include "tools/checker/WinningThrows.h"

#include <algorithm>
#include <array>
#include <numeric>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameScene.h"

namespace hh {

namespace {

struct Search {
  // Ground tiles grouped by the set of colours whose path crosses them (bit c for colour c), each
  // group sorted by capacity, smallest first.
  std::array<std::vector<int>, 8> groups;
  std::array<std::vector<int>, 8> capacities;
  std::array<std::vector<bool>, 8> used;
  std::array<int, 3> target{};
  std::array<int, 3> sum{};
  std::vector<int> order;  // ring indexes, largest count first
  std::vector<int> counts;
  std::vector<int> chosen;  // tile per ring
  long budget = 2'000'000;  // steps; a level is small, this only guards against a pathological one

  bool Place(size_t k) {
    if (--budget < 0) return false;
    if (k == order.size()) return sum == target;
    const int ring = order[k];
    const int n = counts[static_cast<size_t>(ring)];
    for (int g = 0; g < 8; ++g) {
      bool fits = true;
      for (int c = 0; c < 3; ++c)
        if ((g >> c & 1) && sum[static_cast<size_t>(c)] + n > target[static_cast<size_t>(c)]) fits = false;
      if (!fits) continue;
      // Within a group the smallest free tile that takes the ring: the rings still to come are no
      // larger, so a bigger tile is never needed more by this ring than by them.
      const auto& caps = capacities[static_cast<size_t>(g)];
      auto& free = used[static_cast<size_t>(g)];
      for (size_t i = 0; i < caps.size(); ++i) {
        if (free[i] || caps[i] < n) continue;
        free[i] = true;
        for (int c = 0; c < 3; ++c)
          if (g >> c & 1) sum[static_cast<size_t>(c)] += n;
        chosen[static_cast<size_t>(ring)] = groups[static_cast<size_t>(g)][i];
        if (Place(k + 1)) return true;
        for (int c = 0; c < 3; ++c)
          if (g >> c & 1) sum[static_cast<size_t>(c)] -= n;
        free[i] = false;
        break;
      }
    }
    return false;
  }
};

}  // namespace

std::optional<std::vector<RingThrow>> FindWinningThrows(const GameScene& scene) {
  const HexagonController& hc = *scene.hexagonController;
  const SimitController& rc = *scene.simitController;
  const HexagonScript* bases[3] = {hc.GreenBase, hc.RedBase, hc.PurpleBase};
  const HexagonScript* boats[3] = {hc.GreenBoat, hc.RedBoat, hc.PurpleBoat};

  Search s;
  for (int c = 0; c < 3; ++c)
    s.target[static_cast<size_t>(c)] = bases[c] && boats[c] ? boats[c]->BoatMaximumCapacity : 0;

  std::vector<std::pair<int, int>> tiles[8];  // (capacity, tile index)
  for (size_t t = 0; t < hc.Hexagons.size(); ++t) {
    const HexagonScript* h = hc.Hexagons[t];
    if (!IsGround(h->ThisHexagonType)) continue;
    if (std::find(hc.createdHexagons.begin(), hc.createdHexagons.end(), h) == hc.createdHexagons.end()) continue;
    int g = 0;
    for (int c = 0; c < 3; ++c) {
      if (!bases[c]) continue;
      const auto& path = bases[c]->TheHexagonsAboveThePathsOfTheMainCharacters;
      if (std::find(path.begin(), path.end(), h) != path.end()) g |= 1 << c;
    }
    tiles[g].push_back({h->ThisHexagonMaximumShellCharacterCapacity, static_cast<int>(t)});
  }
  for (int g = 0; g < 8; ++g) {
    std::sort(tiles[g].begin(), tiles[g].end());
    for (const auto& [capacity, index] : tiles[g]) {
      s.groups[static_cast<size_t>(g)].push_back(index);
      s.capacities[static_cast<size_t>(g)].push_back(capacity);
    }
    s.used[static_cast<size_t>(g)].assign(tiles[g].size(), false);
  }

  for (const SimitScript* r : rc.createdSimits) s.counts.push_back(r->NumberOfShellCharacterInSimit);
  s.order.resize(s.counts.size());
  std::iota(s.order.begin(), s.order.end(), 0);
  std::stable_sort(s.order.begin(), s.order.end(), [&](int a, int b) {
    return s.counts[static_cast<size_t>(a)] > s.counts[static_cast<size_t>(b)];
  });
  s.chosen.assign(s.counts.size(), -1);
  if (!s.Place(0)) return std::nullopt;

  std::vector<RingThrow> out;
  for (size_t i = 0; i < s.chosen.size(); ++i) out.push_back({static_cast<int>(i), s.chosen[i]});
  return out;
}

}  // namespace hh
