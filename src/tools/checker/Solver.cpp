#include "tools/checker/Solver.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <tuple>

namespace hh::levels {

namespace {

int HighestBit(unsigned mask) {
  int b = -1;
  for (int i = 0; mask; ++i, mask >>= 1)
    if (mask & 1u) b = i;
  return b;
}

// Depth-first over the path tiles: each one stays empty or takes one of the ring counts still free.
// Off-path tiles are not searched; at a leaf the rings left over only have to fit them.
struct Search {
  Solution& out;
  SolveOptions options;
  std::vector<int> values;  // distinct free ring counts, largest first
  std::vector<int> left;    // free rings of each count
  std::vector<int> total;
  std::vector<const PuzzleTile*> pathTiles;
  std::vector<std::vector<int>> slotsFrom;  // [pos][colour]: path tiles of that colour at pos or later
  std::vector<int> offCaps;                 // capacities of the free off-path tiles, largest first
  std::vector<int> need;
  std::vector<int> choice;
  std::vector<std::vector<int>> found;  // the first two winning layouts: value index per path tile
  bool stopped = false;

  // Ways to put the leftover rings, told apart, onto distinct off-path tiles that take them. Taken
  // largest first, each ring fits a superset of the tiles the rings before it fit.
  long double OffWays() const {
    long double ways = 1;
    int placed = 0;
    for (size_t j = 0; j < values.size(); ++j) {
      const int fit = static_cast<int>(
          std::upper_bound(offCaps.begin(), offCaps.end(), values[j], std::greater<int>()) - offCaps.begin());
      for (int i = 0; i < left[j]; ++i, ++placed) {
        const int free = fit - placed;
        if (free <= 0) return 0;
        ways *= free;
      }
    }
    return ways;
  }

  bool CanStillReach(size_t pos) const {
    for (size_t c = 0; c < need.size(); ++c) {
      if (need[c] <= options.nearMissSlack) continue;
      int slots = slotsFrom[pos][c];
      int best = 0;
      for (size_t j = 0; j < values.size() && slots > 0; ++j) {
        const int take = std::min(slots, left[j]);
        best += take * values[j];
        slots -= take;
      }
      if (best < need[c] - options.nearMissSlack) return false;
    }
    return true;
  }

  void Leaf() {
    int off = 0;
    for (int n : need) {
      if (n == 0) continue;
      if (std::abs(n) > options.nearMissSlack || ++off > 1) return;
    }
    const long double ways = OffWays();
    if (ways == 0) return;
    if (off == 1) {
      ++out.nearMisses;
      return;
    }
    long double pick = 1;  // which of the equal rings lie on the path tiles
    for (size_t j = 0; j < values.size(); ++j)
      for (int k = 0; k < total[j] - left[j]; ++k) pick *= total[j] - k;
    ++out.layouts;
    out.winningPlacements += pick * ways;
    if (found.size() < 2) found.push_back(choice);
    if (options.stopAfter > 0 && out.layouts >= options.stopAfter) stopped = true;
  }

  void Dfs(size_t pos) {
    if (stopped) return;
    if (++out.nodes > options.nodeBudget) {
      stopped = true;
      out.complete = false;
      return;
    }
    if (pos == pathTiles.size()) {
      Leaf();
      return;
    }
    if (!CanStillReach(pos)) return;
    const PuzzleTile& t = *pathTiles[pos];
    choice[pos] = -1;
    Dfs(pos + 1);
    for (size_t j = 0; j < values.size(); ++j) {
      if (left[j] == 0 || values[j] > t.capacity) continue;
      bool fits = true;
      for (size_t c = 0; c < need.size(); ++c)
        if ((t.paths >> c & 1u) && need[c] - values[j] < -options.nearMissSlack) fits = false;
      if (!fits) continue;
      for (size_t c = 0; c < need.size(); ++c)
        if (t.paths >> c & 1u) need[c] -= values[j];
      --left[j];
      choice[pos] = static_cast<int>(j);
      Dfs(pos + 1);
      ++left[j];
      for (size_t c = 0; c < need.size(); ++c)
        if (t.paths >> c & 1u) need[c] += values[j];
    }
    choice[pos] = -1;
  }
};

// The rings the puzzle pins, on their tiles: what each colour still needs afterwards, which rings
// and tiles they take, and each pinned ring's tile. False when a pin cannot be (no such ring, no free
// tile of that number, or one too small for the ring).
struct Pins {
  std::vector<int> need;
  std::vector<bool> ringTaken, tileTaken;
  std::vector<int> tileOf;  // -1 for a ring that is not pinned
};

bool PlacePins(const Puzzle& p, Pins& pins) {
  const size_t colours = p.boats.size();
  pins.need = p.boats;
  pins.ringTaken.assign(p.rings.size(), false);
  pins.tileTaken.assign(p.tiles.size(), false);
  pins.tileOf.assign(p.rings.size(), -1);
  for (const auto& [ring, tile] : p.pinned) {
    if (ring < 0 || ring >= static_cast<int>(p.rings.size()) || pins.ringTaken[static_cast<size_t>(ring)]) return false;
    size_t t = 0;
    while (t < p.tiles.size() && (p.tiles[t].tile != tile || pins.tileTaken[t])) ++t;
    if (t == p.tiles.size() || p.rings[static_cast<size_t>(ring)] > p.tiles[t].capacity) return false;
    pins.ringTaken[static_cast<size_t>(ring)] = true;
    pins.tileTaken[t] = true;
    pins.tileOf[static_cast<size_t>(ring)] = tile;
    for (size_t c = 0; c < colours; ++c)
      if (p.tiles[t].paths >> c & 1u) pins.need[c] -= p.rings[static_cast<size_t>(ring)];
  }
  return true;
}

// Ways to put the free rings (largest first), told apart, onto distinct free tiles that take them.
long double AllPlacements(const Puzzle& p, const Pins& pins, const std::vector<int>& freeRings) {
  std::vector<int> freeCaps;
  for (size_t t = 0; t < p.tiles.size(); ++t)
    if (!pins.tileTaken[t]) freeCaps.push_back(p.tiles[t].capacity);
  std::sort(freeCaps.begin(), freeCaps.end(), std::greater<int>());
  long double ways = 1;
  for (size_t k = 0; k < freeRings.size(); ++k) {
    const int fit = static_cast<int>(
        std::upper_bound(freeCaps.begin(), freeCaps.end(), freeRings[k], std::greater<int>()) - freeCaps.begin());
    const int free = fit - static_cast<int>(k);
    ways *= free > 0 ? free : 0;
  }
  return ways;
}

// The search over the free rings (largest first) and the free path tiles, ready to run.
void PrepareSearch(Search& search, const Puzzle& p, const Pins& pins, const std::vector<int>& freeRings,
                   unsigned used) {
  const size_t colours = p.boats.size();
  for (int v : freeRings) {
    if (search.values.empty() || search.values.back() != v) {
      search.values.push_back(v);
      search.left.push_back(0);
    }
    ++search.left.back();
  }
  search.total = search.left;
  for (size_t t = 0; t < p.tiles.size(); ++t) {
    if (pins.tileTaken[t]) continue;
    if (p.tiles[t].paths & used) search.pathTiles.push_back(&p.tiles[t]);
    else search.offCaps.push_back(p.tiles[t].capacity);
  }
  std::sort(search.offCaps.begin(), search.offCaps.end(), std::greater<int>());
  // Tiles of the first colour first, so that a colour's sum is settled early and pruned hard.
  std::stable_sort(search.pathTiles.begin(), search.pathTiles.end(), [](const PuzzleTile* a, const PuzzleTile* b) {
    const int ha = HighestBit(a->paths), hb = HighestBit(b->paths);
    if (ha != hb) return ha < hb;
    return a->paths < b->paths;
  });
  search.slotsFrom.assign(search.pathTiles.size() + 1, std::vector<int>(colours, 0));
  for (size_t pos = search.pathTiles.size(); pos-- > 0;)
    for (size_t c = 0; c < colours; ++c)
      search.slotsFrom[pos][c] = search.slotsFrom[pos + 1][c] + ((search.pathTiles[pos]->paths >> c & 1u) ? 1 : 0);
  search.need = pins.need;
  search.choice.assign(search.pathTiles.size(), -1);
}

// A layout the search found, as the tile of each ring. For each count the rings, by index, go to
// that count's places in a fixed order: the off-path tiles first, then the path tiles by their
// colours, capacity and index.
std::vector<int> RingLayout(const Puzzle& p, const Pins& pins, const Search& search, const std::vector<int>& choice,
                            unsigned used) {
  std::vector<int> layout = pins.tileOf;
  std::vector<int> leftover = search.total;
  std::vector<std::vector<const PuzzleTile*>> places(search.values.size());
  for (size_t pos = 0; pos < search.pathTiles.size(); ++pos)
    if (choice[pos] >= 0) {
      places[static_cast<size_t>(choice[pos])].push_back(search.pathTiles[pos]);
      --leftover[static_cast<size_t>(choice[pos])];
    }
  for (auto& list : places)
    std::sort(list.begin(), list.end(), [](const PuzzleTile* a, const PuzzleTile* b) {
      return std::tie(a->paths, a->capacity, a->tile) < std::tie(b->paths, b->capacity, b->tile);
    });
  std::vector<const PuzzleTile*> offTiles;
  for (size_t t = 0; t < p.tiles.size(); ++t)
    if (!pins.tileTaken[t] && !(p.tiles[t].paths & used)) offTiles.push_back(&p.tiles[t]);
  std::stable_sort(offTiles.begin(), offTiles.end(),
                   [](const PuzzleTile* a, const PuzzleTile* b) { return a->capacity < b->capacity; });
  std::vector<bool> offUsed(offTiles.size(), false);
  for (size_t j = 0; j < search.values.size(); ++j) {
    std::vector<const PuzzleTile*> to;
    for (int k = 0; k < leftover[j]; ++k)
      for (size_t t = 0; t < offTiles.size(); ++t)
        if (!offUsed[t] && offTiles[t]->capacity >= search.values[j]) {
          offUsed[t] = true;
          to.push_back(offTiles[t]);
          break;
        }
    to.insert(to.end(), places[j].begin(), places[j].end());
    size_t next = 0;
    for (size_t r = 0; r < p.rings.size() && next < to.size(); ++r)
      if (!pins.ringTaken[r] && p.rings[r] == search.values[j]) layout[r] = to[next++]->tile;
  }
  return layout;
}

}  // namespace

Solution Solve(const Puzzle& p, const SolveOptions& options) {
  Solution s;
  const size_t colours = p.boats.size();
  const unsigned used = colours >= 32 ? ~0u : (1u << colours) - 1u;
  Pins pins;
  if (!PlacePins(p, pins)) return s;

  std::vector<int> freeRings;
  for (size_t r = 0; r < p.rings.size(); ++r)
    if (!pins.ringTaken[r]) freeRings.push_back(p.rings[r]);
  std::sort(freeRings.begin(), freeRings.end(), std::greater<int>());
  s.allPlacements = AllPlacements(p, pins, freeRings);
  for (int n : pins.need)
    if (n < -options.nearMissSlack) return s;

  Search search{s, options};
  PrepareSearch(search, p, pins, freeRings, used);
  search.Dfs(0);
  if (!search.found.empty()) s.layout = RingLayout(p, pins, search, search.found[0], used);
  if (search.found.size() > 1) s.otherLayout = RingLayout(p, pins, search, search.found[1], used);
  return s;
}

}  // namespace hh::levels
