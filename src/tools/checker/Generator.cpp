/*
 * Searches at random for a level that fits a target rating on a given island. GenerateLevel checks
 * the island, then has Search draw a Draft, score it and change it in small steps, keeping a
 * change that scores no worse and starting afresh after a long stretch without gain. Score turns
 * the draft into a Puzzle for the solver and the rater, and a draft within tolerance becomes level
 * text that must pass CheckLevel in full. Ground tiles go by their position in ground_ throughout,
 * not by board index, and the draws come from one seeded generator, so adding or reordering a draw
 * changes the levels that seeds give.
 */
#include "tools/checker/Generator.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "model/GameConstants.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/LevelText.h"

namespace hh::levels {

int FittedWaterSeconds(int rings, double rating) {
  // Ten seconds to read the board and three a ring, as the water rule asks, and 0.6 s for each point
  // of rating: about a second for a step of one boat's fillings.
  const double seconds = kWaterReadingSeconds + kWaterSecondsPerRing * rings + 0.6 * std::max(0.0, rating);
  // Four rings at rating 10 need 10 + 12 + 6 = 28 s, which is rounded up to 30.
  return static_cast<int>(std::ceil(seconds / 5.0)) * 5;
}

namespace {

// Tries without getting closer before the search starts from a fresh draft.
constexpr long kRestartAfter = 300;

// Indexed by Draft::kind, so the order must match the capacities in CapacityOf.
constexpr HexagonTypeEnum kKinds[3] = {HexagonTypeEnum::Sand, HexagonTypeEnum::Wood, HexagonTypeEnum::Stone};

int CapacityOf(int kind) {
  const int caps[3] = {kSandCapacity, kWoodCapacity, kStoneCapacity};
  return caps[kind];
}

// A proposal: the kind of every ground tile, and each ring's count and hidden place.
struct Draft {
  std::vector<int> kind;  // by ground tile: 0 sand, 1 wood, 2 stone
  std::vector<int> count;  // by ring
  // The two ring lists run in parallel: ring r shows count[r] and lies on ground_[place[r]].
  std::vector<int> place;  // by ring: ground tile
};

struct Scored {
  bool valid = false;  // one layout, no trial
  long long extra = 0;  // winning layouts beyond the hidden one
  bool trial = false;
  // The huge defaults make a draft that Score gives up on lose to one that it could measure.
  double distance = 1e18;
  double objective = 1e18;
  Rating rating;
};

class Search {
 public:
  // Keeps a reference to the island report, which must outlive the search. Each ground tile gets a
  // bit mask of the colours whose paths cross it: green (0) and purple (2) give 1 + 4 = 5, and 0
  // means off the paths.
  Search(const LevelReport& island, const GenerateOptions& o) : island_(island), o_(o), rng_(o.seed) {
    for (const TileInfo& t : island.tiles) {
      if (!IsGround(t.kind)) continue;
      unsigned mask = 0;
      for (const ColourInfo& c : island.colours)
        if (std::count(c.path.begin(), c.path.end(), t.index)) mask |= 1u << c.colour;
      ground_.push_back(t.index);
      paths_.push_back(mask);
    }
    // One more than the highest colour rather than the number of colours, so that lists can be
    // indexed by colour even with a gap: green and purple alone still give 3.
    boats_ = 0;
    for (const ColourInfo& c : island.colours) boats_ = std::max(boats_, c.colour + 1);
  }

  // The standard fixes the output of mt19937_64 but not that of its distributions, so the plain
  // remainder gives the same draws with any standard library. For n of 1 or less no number is
  // drawn.
  int Below(int n) { return n <= 1 ? 0 : static_cast<int>(rng_() % static_cast<uint64_t>(n)); }

  bool OnPath(size_t g) const { return paths_[g] != 0; }

  // Boat capacities of the hidden layout; a colour without any ring on its path gets 0.
  std::vector<int> Boats(const Draft& d) const {
    // A ring on a shared tile counts for each colour crossing it. A 3 on a green and red tile and
    // a 2 on a green one give green 5, red 3, purple 0, so the hidden layout fills the boats
    // exactly by construction.
    std::vector<int> boats(static_cast<size_t>(boats_), 0);
    for (size_t r = 0; r < d.place.size(); ++r)
      for (int c = 0; c < boats_; ++c)
        if (paths_[static_cast<size_t>(d.place[r])] >> c & 1u) boats[static_cast<size_t>(c)] += d.count[r];
    return boats;
  }

  Puzzle PuzzleOf(const Draft& d) const {
    Puzzle p;
    p.rings = d.count;
    p.boats = Boats(d);
    for (size_t g = 0; g < ground_.size(); ++g) p.tiles.push_back({ground_[g], CapacityOf(d.kind[g]), paths_[g]});
    return p;
  }

  // Rules a draft must keep before the solver sees it: each colour of the island has something to
  // carry, no tile holds two rings, and each count fits its tile.
  bool Sound(const Draft& d) const {
    const std::vector<int> boats = Boats(d);
    for (const ColourInfo& c : island_.colours)
      if (boats[static_cast<size_t>(c.colour)] < 1) return false;
    std::vector<bool> taken(ground_.size(), false);
    for (size_t r = 0; r < d.place.size(); ++r) {
      const size_t g = static_cast<size_t>(d.place[r]);
      if (taken[g] || d.count[r] < 1 || d.count[r] > CapacityOf(d.kind[g])) return false;
      taken[g] = true;
    }
    return true;
  }

  Draft Fresh() {
    Draft d;
    const int rings = static_cast<int>(island_.rings.size());
    std::vector<int> onPath, offPath;
    for (size_t g = 0; g < ground_.size(); ++g) (OnPath(g) ? onPath : offPath).push_back(static_cast<int>(g));
    for (int attempt = 0; attempt < 100; ++attempt) {
      d.kind.assign(ground_.size(), 0);
      for (int& k : d.kind) {
        const int roll = Below(4);
        k = roll < 2 ? 0 : roll == 2 ? 1 : 2;
      }
      // Leaves at least one ring for the paths. With 5 rings, 3 decoys allowed and 2 tiles off the
      // paths, 0 to 2 decoys are drawn.
      const int most = std::min({o_.maxDecoys, rings - 1, static_cast<int>(offPath.size())});
      const int decoys = most <= 0 ? 0 : Below(most + 1);
      if (rings - decoys > static_cast<int>(onPath.size())) continue;
      std::vector<int> a = onPath, b = offPath;
      // Shuffling and then taking the front of each list gives distinct tiles, so no two rings
      // share one.
      for (size_t i = 0; i + 1 < a.size(); ++i) std::swap(a[i], a[i + static_cast<size_t>(Below(static_cast<int>(a.size() - i)))]);
      for (size_t i = 0; i + 1 < b.size(); ++i) std::swap(b[i], b[i + static_cast<size_t>(Below(static_cast<int>(b.size() - i)))]);
      d.place.assign(a.begin(), a.begin() + (rings - decoys));
      d.place.insert(d.place.end(), b.begin(), b.begin() + decoys);
      // Mixes the decoys in among the rings; without this they would be the last rings in the
      // list.
      for (size_t i = 0; i + 1 < d.place.size(); ++i)
        std::swap(d.place[i], d.place[i + static_cast<size_t>(Below(static_cast<int>(d.place.size() - i)))]);
      d.count.assign(static_cast<size_t>(rings), 1);
      // Counts come after kinds and places because the tile under a ring limits its count.
      for (size_t r = 0; r < d.count.size(); ++r)
        d.count[r] = 1 + Below(std::min(kRingFigures, CapacityOf(d.kind[static_cast<size_t>(d.place[r])])));
      if (Sound(d)) return d;
    }
    return d;
  }

  // Works on a copy, so a rejected change leaves the current draft as it was.
  Draft Mutate(const Draft& from) {
    Draft d = from;
    const int rings = static_cast<int>(d.count.size());
    switch (Below(4)) {
      case 0: {  // another count for one ring
        const size_t r = static_cast<size_t>(Below(rings));
        d.count[r] = 1 + Below(std::min(kRingFigures, CapacityOf(d.kind[static_cast<size_t>(d.place[r])])));
        break;
      }
      case 1: {  // another kind for one tile; a ring on it shrinks to fit
        const size_t g = static_cast<size_t>(Below(static_cast<int>(d.kind.size())));
        d.kind[g] = Below(3);
        for (size_t r = 0; r < d.place.size(); ++r)
          if (d.place[r] == static_cast<int>(g)) d.count[r] = std::min(d.count[r], CapacityOf(d.kind[g]));
        break;
      }
      case 2: {  // one ring to another free tile
        const size_t r = static_cast<size_t>(Below(rings));
        const int g = Below(static_cast<int>(ground_.size()));
        // The tile may be taken, even by this same ring; the draft then stays unchanged and the
        // try is still used up.
        if (std::find(d.place.begin(), d.place.end(), g) != d.place.end()) break;
        d.place[r] = g;
        d.count[r] = std::min(d.count[r], CapacityOf(d.kind[static_cast<size_t>(g)]));
        break;
      }
      default: {  // two rings change places
        const size_t a = static_cast<size_t>(Below(rings)), b = static_cast<size_t>(Below(rings));
        // Counts are not shrunk here, so a ring may land on a tile too small for it; Sound then
        // refuses the draft.
        std::swap(d.place[a], d.place[b]);
        break;
      }
    }
    return d;
  }

  // How far a draft is from what is wanted: every extra winning layout and a needed trial weigh far
  // more than the rating's distance from the target, so the search first makes the layout the only
  // one and the reasoning trial-free, then tunes the rating.
  Scored Score(const Draft& d) const {
    Scored s;
    if (!Sound(d)) return s;
    const Puzzle p = PuzzleOf(d);
    SolveOptions some;
    some.stopAfter = 20;
    some.nodeBudget = 2'000'000;
    const Solution quick = Solve(p, some);
    if (!quick.complete || quick.layouts < 1) return s;
    s.extra = quick.layouts - 1;
    // The rating is worked out just for a single layout, which spares the rater the many drafts
    // that have more.
    if (s.extra == 0) {
      s.rating = RatePuzzle(p);
      s.trial = !s.rating.solved || s.rating.hardest == Tier::Trial;
      s.distance = std::fabs(s.rating.score - o_.targetRating);
    }
    s.valid = s.extra == 0 && !s.trial;
    // Three layouts score 2000; a single one that needs a trial and is 4 off the target scores
    // 504; without the trial it scores 4.
    s.objective = 1000.0 * static_cast<double>(s.extra) + (s.trial ? 500.0 : 0.0) + (s.extra == 0 ? s.distance : 0.0);
    return s;
  }

  bool WithinTolerance(const Scored& s) const {
    // The floor of 1 keeps a margin for tiny targets: at 5%, target 10 allows 0.5 either way, and
    // target 0 still allows 0.05.
    return s.valid && s.distance <= o_.tolerance * std::max(o_.targetRating, 1.0);
  }

  const std::vector<int>& ground() const { return ground_; }
  const GenerateOptions& options() const { return o_; }

 private:
  const LevelReport& island_;
  GenerateOptions o_;
  std::mt19937_64 rng_;
  std::vector<int> ground_;
  std::vector<unsigned> paths_;
  int boats_ = 0;
};

std::string LevelText(const std::string& islandText, const LevelReport& island, const std::vector<int>& ground,
                      const Draft& d, const std::vector<int>& boats, int water) {
  // Ordered JSON keeps the island's field order, and fields not set below pass through unchanged.
  nlohmann::ordered_json j = nlohmann::ordered_json::parse(islandText);
  j["DurationOfWaterSinking"] = water;
  for (auto& h : j["ListOfHexagonProperties"]) {
    const int index = GridIndex(h["Row"].get<int>(), h["Column"].get<int>());
    const auto g = std::find(ground.begin(), ground.end(), index);
    if (g != ground.end()) h["HexagonType"] = static_cast<int>(kKinds[d.kind[static_cast<size_t>(g - ground.begin())]]);
    for (const ColourInfo& c : island.colours)
      if (c.boat == index) h["BoatMaximumCapacity"] = boats[static_cast<size_t>(c.colour)];
  }
  auto& rings = j["ListOfSimitProperties"];
  // Counts go in by list position. The hidden places are not written, so the text does not give
  // the layout away.
  for (size_t r = 0; r < rings.size() && r < d.count.size(); ++r) rings[r]["NumberOfShellCharactersInSimit"] = d.count[r];
  return j.dump(1) + "\n";
}

}  // namespace

GeneratedLevel GenerateLevel(const LevelSource& island, const GenerateOptions& options) {
  GeneratedLevel out;
  const LevelReport start = CheckLevel(island);
  if (!start.built) {
    out.error = island.name + " cannot be built: " + (start.problems.empty() ? "" : start.problems.front().message);
    return out;
  }
  // Stops on faults that the search cannot mend, since it changes just kinds, counts, capacities
  // and water. Other problems may pass here, because the finished level must be free of them all.
  for (const Problem& p : start.problems)
    if (p.check == "board" || p.check == "path" || p.check == "boat" || p.check == "format" ||
        (p.check == "framing" && p.message.find(" overlaps ") != std::string::npos)) {
      out.error = island.name + ": " + p.check + ": " + p.message;
      return out;
    }
  if (start.rings.empty()) {
    out.error = island.name + " has no ring places";
    return out;
  }

  Search search(start, options);
  Draft current = search.Fresh();
  Scored currentScore = search.Score(current);
  long sinceBetter = 0;
  for (out.tries = 1; out.tries <= options.maxTries; ++out.tries) {
    if (search.WithinTolerance(currentScore)) {
      const Puzzle p = search.PuzzleOf(current);
      const int water = FittedWaterSeconds(static_cast<int>(current.count.size()), currentScore.rating.score);
      // The text is present here: CheckLevel reports a source without text as not built.
      const std::string text = LevelText(*island.text, start, search.ground(), current, p.boats, water);
      LevelReport checked = CheckLevel(SourceFromText(island.name, island.number, text));
      if (checked.ok()) {
        out.ok = true;
        out.text = text;
        out.report = std::move(checked);
        return out;
      }
      sinceBetter = kRestartAfter;  // the whole level fails a rule (the odds, the framing): start again
    }
    Draft next;
    if (sinceBetter >= kRestartAfter) {
      next = search.Fresh();
      sinceBetter = 0;
      current = next;
      currentScore = search.Score(current);
      continue;
    }
    next = search.Mutate(current);
    const Scored nextScore = search.Score(next);
    ++sinceBetter;
    // Equal scores are accepted too, so the search can drift across a plateau, even among drafts
    // that all score 1e18. Just a real gain resets the counter, so drifting does not put off a
    // restart.
    if (nextScore.objective <= currentScore.objective) {
      if (nextScore.objective < currentScore.objective) sinceBetter = 0;
      current = std::move(next);
      currentScore = nextScore;
    }
  }
  out.error = "no level of rating " + Fixed(options.targetRating, 1) + " within " +
              Fixed(options.tolerance * 100, 0) + "% found on " + island.name + " in " +
              std::to_string(options.maxTries) + " tries";
  return out;
}

}  // namespace hh::levels
