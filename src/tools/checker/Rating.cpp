/*
 * Scores a puzzle by replaying deductions and adding up what they cost. RatePuzzle gets the
 * winning layout from Solve, builds a Board of the path tiles, and hands a starting State, one set
 * of possible ring counts per path tile, to Reasoner::Run. Run lets Follow alternate Tidy, which
 * removes used-up counts and spots contradictions, with Step, which applies one deduction. When
 * Step finds nothing, Run tests candidates on copies of the State, and as a last resort takes a
 * value from the known layout. The Board stays fixed throughout, States are copied freely, and the
 * recorded steps end up in the Rating, where RatePuzzle sums them.
 */
#include "tools/checker/Rating.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>

#include "tools/checker/LevelChecker.h"

namespace hh::levels {

const char* TierName(Tier tier) {
  switch (tier) {
    case Tier::Remainder: return "remainder";
    case Tier::OneBoat: return "one boat";
    case Tier::NoRoom: return "no room off the paths";
    case Tier::TwoBoats: return "two boats";
    case Tier::Trial: return "trial";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

std::string RatingText(const Rating& rating) {
  char buf[32];
  // One decimal, rounded: 37.46 prints as 37.5.
  std::snprintf(buf, sizeof buf, "%.1f", rating.score);
  return buf;
}

namespace {

constexpr int kMaxCount = 15;  // ring counts fit bits 1..15 of a candidate set; bit 0 is "empty"
using Set = uint16_t;

// False for an empty set too, so a tile with no candidates left counts as open until Tidy marks
// the state broken.
bool Single(Set s) { return std::has_single_bit(s); }
// Meaningful only when Single holds; an empty set would give 16, which is no ring count.
int ValueOf(Set s) { return std::countr_zero(s); }

// The puzzle as the reasoning sees it: the path tiles with what each may still hold.
struct Board {
  std::vector<int> tile;   // board index of each path tile
  std::vector<int> capacity;
  // Bit c is set when the tile lies on the path of colour c, so one tile can count towards several
  // boats.
  std::vector<unsigned> paths;
  std::vector<int> boats;  // capacity by colour, 0 when the colour is not used
  std::array<int, kMaxCount + 1> supply{};  // rings of each count
  std::vector<int> offCaps;                 // off-path tiles' capacities
};

// cand runs parallel to the Board's tile and paths. Copying a State is all a trial needs, as the
// Board never changes.
struct State {
  std::vector<Set> cand;
  // Set on a contradiction and never cleared; a broken state is only good for being dropped or
  // reported.
  bool broken = false;
};

// Holds references to the board and the rating, so both must outlive it. The deduction methods
// change only the State they are given.
class Reasoner {
 public:
  Reasoner(const Board& b, Rating& out) : b_(b), out_(out) {}

  // Rings of count v not yet lying on a decided path tile.
  int Avail(const State& s, int v) const {
    // Goes negative when more decided tiles hold v than there are such rings, which Tidy takes as
    // a contradiction.
    int n = b_.supply[static_cast<size_t>(v)];
    for (Set c : s.cand)
      if (Single(c) && ValueOf(c) == v) --n;
    return n;
  }
  int Need(const State& s, size_t colour) const {
    // What the boat still lacks: its capacity less the rings on decided tiles of its path.
    // Negative means overfilled.
    int n = b_.boats[colour];
    for (size_t t = 0; t < s.cand.size(); ++t)
      if ((b_.paths[t] >> colour & 1u) && Single(s.cand[t])) n -= ValueOf(s.cand[t]);
    return n;
  }
  std::vector<size_t> Open(const State& s, size_t colour) const {
    std::vector<size_t> out;
    for (size_t t = 0; t < s.cand.size(); ++t)
      if ((b_.paths[t] >> colour & 1u) && !Single(s.cand[t])) out.push_back(t);
    return out;
  }
  int FitOff(int v) const {
    return static_cast<int>(std::count_if(b_.offCaps.begin(), b_.offCaps.end(), [v](int c) { return c >= v; }));
  }

  // What anyone sees at once: a ring count whose rings all lie on the paths is gone from the other
  // tiles. Then whether the state contradicts itself.
  void Tidy(State& s) const {
    // Striking a count can leave a tile with one candidate, which uses up a ring and may exhaust
    // another count, so passes repeat until nothing changes. If a tile {3, 5} loses its 3 and
    // there is one 5, the 5 then goes from the other open tiles.
    for (bool again = true; again && !s.broken;) {
      again = false;
      for (int v = 1; v <= kMaxCount; ++v) {
        const int avail = Avail(s, v);
        if (avail < 0) s.broken = true;
        if (avail > 0) continue;
        for (Set& c : s.cand)
          if (!Single(c) && (c >> v & 1u)) {
            c = static_cast<Set>(c & ~(1u << v));
            again = true;
          }
      }
      // A set without even bit 0 means the tile can neither hold a ring nor stay empty.
      for (Set c : s.cand)
        if (c == 0) s.broken = true;
    }
    if (s.broken) return;
    for (size_t c = 0; c < b_.boats.size(); ++c) {
      if (b_.boats[c] == 0) continue;
      const int need = Need(s, c);
      // A boat that needs nothing may have no open tiles; one that still lacks rings may not.
      if (need < 0 || (need > 0 && Open(s, c).empty())) s.broken = true;
    }
    // Rings that no open path tile can take go off the paths, and must fit there.
    int forced = 0;
    // From the largest count down, forced gathers the rings of v or more that must go off the
    // paths, to compare with the tiles that take v. With off-path tiles of 9 and 5 and leftover
    // rings 9 and 7, v = 7 has two rings for one tile, so the state breaks.
    for (int v = kMaxCount; v >= 1 && !s.broken; --v) {
      bool somewhere = false;
      for (Set c : s.cand) somewhere = somewhere || (!Single(c) && (c >> v & 1u));
      if (!somewhere) forced += Avail(s, v);
      if (forced > FitOff(v)) s.broken = true;
    }
  }

  // Fillings of `tiles` from their candidates and the free rings that meet every colour of `colours`
  // exactly; `visit` sees each. Returns how many (stops counting at a cap).
  long long Fillings(const State& s, const std::vector<size_t>& tiles, unsigned colours,
                     const std::function<void(const std::vector<int>&)>& visit) const {
    std::array<int, kMaxCount + 1> avail{};
    for (int v = 1; v <= kMaxCount; ++v) avail[static_cast<size_t>(v)] = Avail(s, v);
    // Colours outside the mask keep 0 here and are left out of every test below.
    std::vector<int> need(b_.boats.size(), 0);
    for (size_t c = 0; c < b_.boats.size(); ++c)
      if (colours >> c & 1u) need[c] = Need(s, c);
    std::vector<int> pick(tiles.size(), 0);
    long long count = 0;
    // A result equal to the cap means at least that many fillings.
    constexpr long long kCap = 200000;
    // Decides tiles[k] and recurses, undoing its changes on the way back. With 5 needed, tiles {0,
    // 2, 5} and {0, 3, 5} and one ring of each count, it finds 0+5, 2+3 and 5+0, so three
    // fillings.
    std::function<void(size_t)> dfs = [&](size_t k) {
      if (count >= kCap) return;
      if (k == tiles.size()) {
        for (size_t c = 0; c < need.size(); ++c)
          if ((colours >> c & 1u) && need[c] != 0) return;
        ++count;
        visit(pick);
        return;
      }
      const size_t t = tiles[k];
      for (int v = 0; v <= kMaxCount; ++v) {
        if (!(s.cand[t] >> v & 1u)) continue;
        if (v > 0 && avail[static_cast<size_t>(v)] == 0) continue;
        bool fits = true;
        // A tile shared by both boats adds its ring to both, so the ring must fit what each of
        // them lacks.
        for (size_t c = 0; c < need.size(); ++c)
          if ((colours >> c & 1u) && (b_.paths[t] >> c & 1u) && need[c] < v) fits = false;
        if (!fits) continue;
        for (size_t c = 0; c < need.size(); ++c)
          if ((colours >> c & 1u) && (b_.paths[t] >> c & 1u)) need[c] -= v;
        // For an empty tile this drives slot 0 below zero, which is harmless because the supply
        // test skips v = 0.
        --avail[static_cast<size_t>(v)];
        pick[k] = v;
        dfs(k + 1);
        ++avail[static_cast<size_t>(v)];
        for (size_t c = 0; c < need.size(); ++c)
          if ((colours >> c & 1u) && (b_.paths[t] >> c & 1u)) need[c] += v;
      }
    };
    dfs(0);
    return count;
  }

  // Narrows `tiles` to what some filling for `colours` puts there. True when anything changed.
  bool Narrow(State& s, const std::vector<size_t>& tiles, unsigned colours, long long* fillings) const {
    // Collects, per tile, each count that occurs in at least one filling.
    std::vector<Set> seen(tiles.size(), 0);
    *fillings = Fillings(s, tiles, colours, [&](const std::vector<int>& pick) {
      for (size_t k = 0; k < tiles.size(); ++k) seen[k] = static_cast<Set>(seen[k] | (1u << pick[k]));
    });
    // No filling at all is a contradiction. It is reported as a change so that the caller adopts
    // the broken state and records the step.
    if (*fillings == 0) {
      s.broken = true;
      return true;
    }
    bool changed = false;
    for (size_t k = 0; k < tiles.size(); ++k) {
      // With 5 needed and tiles {0, 2, 4} and {0, 1, 3}, only 2+3 and 4+1 work, so the tiles
      // narrow to {2, 4} and {1, 3} and neither can stay empty.
      const Set narrowed = static_cast<Set>(s.cand[tiles[k]] & seen[k]);
      if (narrowed != s.cand[tiles[k]]) changed = true;
      s.cand[tiles[k]] = narrowed;
    }
    return changed;
  }

  std::string TileText(size_t t) const { return "tile " + std::to_string(b_.tile[t]); }

  // One step of the easiest tier that makes progress, up to `maxTier`; nothing when none does.
  std::optional<RatingStep> Step(State& s, Tier maxTier) const {
    // Each helper alters s only when it returns a step, so the next one starts from an unchanged
    // state.
    if (auto step = RemainderStep(s)) return step;
    if (maxTier < Tier::OneBoat) return std::nullopt;
    if (auto step = OneBoatStep(s)) return step;
    if (maxTier < Tier::NoRoom) return std::nullopt;
    if (auto step = NoRoomStep(s)) return step;
    if (maxTier < Tier::TwoBoats) return std::nullopt;
    return TwoBoatsStep(s);
  }

  // Remainder: a full boat's other tiles stay empty, a boat's last open tile takes what it lacks,
  // and rings above what a boat lacks stay off its path.
  std::optional<RatingStep> RemainderStep(State& s) const {
    const size_t colours = b_.boats.size();
    for (size_t c = 0; c < colours; ++c) {
      if (b_.boats[c] == 0) continue;
      const std::vector<size_t> open = Open(s, c);
      if (open.empty()) continue;
      // Follow has run Tidy before this, so need is not negative and the shifts below are valid.
      const int need = Need(s, c);
      const std::string boat = std::string(ColourName(static_cast<int>(c))) + ": ";
      if (need == 0) {
        // A tile that could not stay empty is left with no candidates, and the next Tidy marks the
        // state broken.
        for (size_t t : open) s.cand[t] = static_cast<Set>(s.cand[t] & 1u);
        return RatingStep{Tier::Remainder, 1, 0, boat + "the boat is full, its other tiles stay empty"};
      }
      if (open.size() == 1) {
        // The set also becomes empty when the tile cannot take exactly this count, which again
        // surfaces as a contradiction in Tidy.
        s.cand[open[0]] = need <= kMaxCount ? static_cast<Set>(s.cand[open[0]] & (1u << need)) : Set{0};
        return RatingStep{Tier::Remainder, 1, 0, boat + TileText(open[0]) + " takes the remaining " + std::to_string(need)};
      }
      bool changed = false;
      for (size_t t : open) {
        // Keeps bits 0 to need: for need 3 the mask is 16 - 1 = 15, so empty, 1, 2 and 3 remain.
        const Set keep = static_cast<Set>(s.cand[t] & ((need >= kMaxCount ? 0xFFFFu : (2u << need) - 1u)));
        changed = changed || keep != s.cand[t];
        s.cand[t] = keep;
      }
      if (changed)
        return RatingStep{Tier::Remainder, 1, 0, boat + "rings above the " + std::to_string(need) + " it lacks stay off its path"};
    }
    return std::nullopt;
  }

  // One boat: the boat with the fewest fillings that narrows anything.
  std::optional<RatingStep> OneBoatStep(State& s) const {
    const size_t colours = b_.boats.size();
    std::vector<std::pair<long long, size_t>> order;
    for (size_t c = 0; c < colours; ++c) {
      if (b_.boats[c] == 0 || Open(s, c).empty()) continue;
      // Counting pass only, hence the visitor that does nothing. The count leads the pair, so
      // sorting puts the easiest boat first and breaks ties by colour.
      order.push_back({Fillings(s, Open(s, c), 1u << c, [](const std::vector<int>&) {}), c});
    }
    std::sort(order.begin(), order.end());
    for (const auto& [count, c] : order) {
      long long fillings = 0;
      State trial = s;
      if (Narrow(trial, Open(s, c), 1u << c, &fillings)) {
        s = trial;
        // A contradiction gives zero fillings, raised to 1 here because the cost takes a logarithm
        // of this number.
        return RatingStep{Tier::OneBoat, static_cast<int>(std::max<long long>(fillings, 1)), 0,
                          std::string(ColourName(static_cast<int>(c))) + ": " + std::to_string(fillings) +
                              (fillings == 1 ? " filling reaches" : " fillings reach") + " its capacity"};
      }
    }
    return std::nullopt;
  }

  // No room off the paths: rings of some count or more that the off-path tiles cannot all take.
  std::optional<RatingStep> NoRoomStep(State& s) const {
    for (int v = kMaxCount; v >= 1; --v) {
      int larger = 0;
      for (int w = v; w <= kMaxCount; ++w) larger += Avail(s, w);
      // Rings of v or more beyond the off-path tiles that accept v have to lie on a path: three
      // such rings and two such tiles force one.
      const int mustOn = larger - FitOff(v);
      if (mustOn <= 0) continue;
      std::vector<size_t> takers;  // open tiles that can take a ring of v or more
      for (size_t t = 0; t < s.cand.size(); ++t)
        if (!Single(s.cand[t]) && (s.cand[t] >> v) != 0) takers.push_back(t);
      if (static_cast<int>(takers.size()) < mustOn) {
        s.broken = true;
        return RatingStep{Tier::NoRoom, 1, 0, "rings of " + std::to_string(v) + " or more have no room"};
      }
      // Only an exact match settles which tiles take them; with more takers than rings the choice
      // stays open.
      if (static_cast<int>(takers.size()) != mustOn) continue;
      bool changed = false;
      for (size_t t : takers) {
        // Clears bits 0 to v - 1, so for v = 4 the tile loses empty, 1, 2 and 3.
        const Set keep = static_cast<Set>(s.cand[t] & ~((1u << v) - 1u));
        changed = changed || keep != s.cand[t];
        s.cand[t] = keep;
      }
      if (changed)
        return RatingStep{Tier::NoRoom, 1, 0,
                          std::to_string(mustOn) + (mustOn == 1 ? " ring of " : " rings of ") + std::to_string(v) +
                              (mustOn == 1 ? " or more has" : " or more have") + " no room off the paths: " +
                              (mustOn == 1 ? "one tile is left to take it" : "as many tiles are left to take them")};
    }
    return std::nullopt;
  }

  // Two boats that share an open tile or compete for a scarce ring count.
  std::optional<RatingStep> TwoBoatsStep(State& s) const {
    const size_t colours = b_.boats.size();
    std::vector<std::pair<long long, std::pair<size_t, size_t>>> order;
    for (size_t c1 = 0; c1 < colours; ++c1)
      for (size_t c2 = c1 + 1; c2 < colours; ++c2) {
        if (b_.boats[c1] == 0 || b_.boats[c2] == 0) continue;
        const std::vector<size_t> o1 = Open(s, c1), o2 = Open(s, c2);
        if (o1.empty() || o2.empty()) continue;
        bool related = false;
        for (size_t t : o1) related = related || std::count(o2.begin(), o2.end(), t) > 0;
        // Without a shared tile, the boats still affect each other when both could use a count and
        // fewer rings of it are free than open tiles want it: one free 6 wanted by a tile of each
        // boat gives 1 < 2.
        for (int v = 1; v <= kMaxCount && !related; ++v) {
          int wanted = 0;
          bool in1 = false, in2 = false;
          for (size_t t : o1) in1 = in1 || (s.cand[t] >> v & 1u);
          for (size_t t : o2) in2 = in2 || (s.cand[t] >> v & 1u);
          for (size_t t = 0; t < s.cand.size(); ++t)
            if (!Single(s.cand[t]) && (s.cand[t] >> v & 1u) &&
                (std::count(o1.begin(), o1.end(), t) || std::count(o2.begin(), o2.end(), t)))
              ++wanted;
          related = in1 && in2 && Avail(s, v) < wanted;
        }
        if (!related) continue;
        // The union lists a shared tile once; listed twice, it would be filled twice.
        std::vector<size_t> both = o1;
        for (size_t t : o2)
          if (!std::count(both.begin(), both.end(), t)) both.push_back(t);
        const unsigned mask = (1u << c1) | (1u << c2);
        order.push_back({Fillings(s, both, mask, [](const std::vector<int>&) {}), {c1, c2}});
      }
    std::sort(order.begin(), order.end());
    for (const auto& [count, pair] : order) {
      std::vector<size_t> both = Open(s, pair.first);
      for (size_t t : Open(s, pair.second))
        if (!std::count(both.begin(), both.end(), t)) both.push_back(t);
      long long fillings = 0;
      State trial = s;
      if (Narrow(trial, both, (1u << pair.first) | (1u << pair.second), &fillings)) {
        s = trial;
        return RatingStep{Tier::TwoBoats, static_cast<int>(std::max<long long>(fillings, 1)), 0,
                          std::string(ColourName(static_cast<int>(pair.first))) + " and " +
                              ColourName(static_cast<int>(pair.second)) + " together: " + std::to_string(fillings) +
                              (fillings == 1 ? " filling" : " fillings")};
      }
    }
    return std::nullopt;
  }

  // Tiers number from 1 and the weights from 0. A TwoBoats step with 4 fillings costs 5 * (1 + 0.5
  // * 2) = 10, and a step with one alternative costs just its weight.
  static double Cost(const RatingStep& step) {
    return kTierWeights[static_cast<size_t>(step.tier) - 1] *
           (1.0 + kAlternativesFactor * std::log2(static_cast<double>(std::max(step.alternatives, 1))));
  }

  // Reasoning up to `maxTier` until it stops making progress or breaks; the steps' total cost.
  double Follow(State& s, Tier maxTier, std::vector<RatingStep>* steps) const {
    double cost = 0;
    Tidy(s);
    // Each step removes a candidate or breaks the state, so this ends. The Tidy after each step
    // lets the next one see its consequences, and the cost includes steps that led to a
    // contradiction.
    while (!s.broken) {
      std::optional<RatingStep> step = Step(s, maxTier);
      if (!step) break;
      step->cost = Cost(*step);
      cost += step->cost;
      if (steps) steps->push_back(*step);
      Tidy(s);
    }
    return cost;
  }

  bool Done(const State& s) const {
    return std::all_of(s.cand.begin(), s.cand.end(), [](Set c) { return Single(c); });
  }

  // Takes its own copy of the state. Each round reasons as far as possible, then makes one trial
  // or guess and starts over, so easier reasoning gets the first chance again.
  void Run(State s, const std::vector<int>& answer) {
    for (int guard = 0; guard < 1000; ++guard) {
      Follow(s, Tier::TwoBoats, &out_.steps);
      if (s.broken) return;  // cannot happen for a puzzle with a layout
      if (Done(s)) {
        out_.solved = true;
        // All tiles being decided is not enough; they must also match the known layout.
        for (size_t t = 0; t < s.cand.size(); ++t) out_.solved = out_.solved && ValueOf(s.cand[t]) == answer[t];
        return;
      }
      // Trial: the open tile with the fewest candidates first; the first candidate that breaks goes.
      std::vector<size_t> open;
      for (size_t t = 0; t < s.cand.size(); ++t)
        if (!Single(s.cand[t])) open.push_back(t);
      // Fewer candidates make a shorter trial list, and the stable sort keeps ties in board order.
      std::stable_sort(open.begin(), open.end(), [&](size_t a, size_t b) {
        return std::popcount(s.cand[a]) < std::popcount(s.cand[b]);
      });
      bool progressed = false;
      for (size_t t : open) {
        for (int v = 0; v <= kMaxCount && !progressed; ++v) {
          if (!(s.cand[t] >> v & 1u)) continue;
          State trial = s;
          trial.cand[t] = static_cast<Set>(1u << v);
          const double followed = Follow(trial, Tier::TwoBoats, nullptr);
          // A trial that holds up proves nothing, so its copy is dropped and its reasoning costs
          // nothing.
          if (!trial.broken) continue;
          RatingStep step{Tier::Trial, std::popcount(s.cand[t]), 0,
                          TileText(t) + (v ? " holding " + std::to_string(v) : std::string(" empty")) +
                              " leads to a contradiction"};
          // The reasoning up to the contradiction is charged to the trial: with two candidates, 12
          // * 1.5 = 18 plus that reasoning.
          step.cost = Cost(step) + followed;
          out_.steps.push_back(step);
          // Only the refuted candidate goes; the tile may well stay open.
          s.cand[t] = static_cast<Set>(s.cand[t] & ~(1u << v));
          progressed = true;
        }
        if (progressed) break;
      }
      if (progressed) continue;
      // No single trial breaks: a guess that the search behind it confirms, the dearest step.
      const size_t t = open.front();
      RatingStep step{Tier::Trial, std::popcount(s.cand[t]), 0,
                      TileText(t) + " guessed as " + std::to_string(answer[t])};
      // Twice the price of a trial: four candidates give 12 * 2 = 24, so 48.
      step.cost = 2 * Cost(step);
      out_.steps.push_back(step);
      s.cand[t] = static_cast<Set>(1u << answer[t]);
    }
  }

 private:
  const Board& b_;
  Rating& out_;
};

}  // namespace

Rating RatePuzzle(const Puzzle& p) {
  Rating out;
  SolveOptions options;
  // Makes the solver also count layouts where a single boat is off by up to 2, the source of
  // nearMisses.
  options.nearMissSlack = 2;
  const Solution exact = Solve(p, options);
  out.nearMisses = exact.nearMisses;
  // Without a layout there is nothing to check the reasoning against, so solved stays false and
  // the score 0.
  if (exact.layout.empty()) return out;

  Board b;
  b.boats = p.boats;
  // One bit per boat, so three boats give 7; path bits above these are ignored.
  const unsigned used = (1u << p.boats.size()) - 1u;
  State start;
  std::vector<int> answer;
  for (const PuzzleTile& t : p.tiles) {
    // A tile on no boat's path is never reasoned about; only its capacity matters, as room for
    // leftover rings.
    if (!(t.paths & used)) {
      bool pinnedHere = false;
      for (const auto& [ring, tile] : p.pinned) pinnedHere = pinnedHere || tile == t.tile;
      if (!pinnedHere) b.offCaps.push_back(t.capacity);
      continue;
    }
    b.tile.push_back(t.tile);
    b.capacity.push_back(t.capacity);
    b.paths.push_back(t.paths);
    Set cand = 1;  // empty
    // Rings 2, 5 and 7 on a tile of capacity 5 give bits 0, 2 and 5, that is 1 + 4 + 32 = 37.
    for (int v : p.rings)
      if (v >= 1 && v <= kMaxCount && v <= t.capacity) cand = static_cast<Set>(cand | (1u << v));
    // Stays 0, meaning empty, when the layout puts no ring here.
    int held = 0;
    for (size_t r = 0; r < exact.layout.size(); ++r)
      if (exact.layout[r] == t.tile) held = p.rings[r];
    // A pin replaces the whole set by its one count, so the tile is decided from the start.
    for (const auto& [ring, tile] : p.pinned)
      if (tile == t.tile) cand = static_cast<Set>(1u << p.rings[static_cast<size_t>(ring)]);
    // Added in step with the board's vectors, so one index means the same tile in start, answer
    // and board.
    start.cand.push_back(cand);
    answer.push_back(held);
  }
  for (int v : p.rings)
    if (v >= 1 && v <= kMaxCount) ++b.supply[static_cast<size_t>(v)];

  Reasoner reasoner(b, out);
  // Ambiguity: what looks right for each boat alone, from all the rings.
  for (size_t c = 0; c < p.boats.size(); ++c) {
    if (p.boats[c] == 0) continue;
    // Counted on the starting state, before any deduction, so it measures how much each boat
    // leaves open on its own.
    out.ambiguity += reasoner.Fillings(start, reasoner.Open(start, c), 1u << c, [](const std::vector<int>&) {});
  }
  reasoner.Run(start, answer);
  for (const RatingStep& s : out.steps) {
    out.score += s.cost;
    ++out.stepsOfTier[static_cast<size_t>(s.tier) - 1];
    // Works because the enumerators rise with difficulty.
    out.hardest = std::max(out.hardest, s.tier);
  }
  return out;
}

}  // namespace hh::levels
