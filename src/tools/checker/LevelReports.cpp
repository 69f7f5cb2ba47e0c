// What the checker prints: text, JSON and the levels table.
#include "tools/checker/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "board/BoardLayout.h"
#include "tools/checker/LevelText.h"
#include "model/Enums.h"

namespace hh::levels {

// The buffer takes 31 characters and a terminator; snprintf cuts a longer number short instead of
// writing past the end.
std::string Fixed(double v, int digits) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// The separator goes before every value but the first, so an empty list gives an empty string.
std::string Counts(const std::vector<int>& values) {
  std::string s;
  for (size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + std::to_string(values[i]);
  return s;
}

namespace {

// Starting from array() makes a report without problems print [] where a default json value would
// print null.
nlohmann::json ProblemsJson(const std::vector<Problem>& problems) {
  nlohmann::json a = nlohmann::json::array();
  for (const Problem& p : problems) a.push_back({{"check", p.check}, {"message", p.message}});
  return a;
}

// Returns 0 when no placements were counted, which also avoids dividing by zero. The text reports
// and the table test for a result above 0 before they call Odds.
double WinChance(const Solution& s) {
  return s.allPlacements > 0 ? static_cast<double>(s.winningPlacements / s.allPlacements) : 0.0;
}

// "1 in 63", "1 in 5700": odds to two significant digits.
std::string Odds(double chance) {
  // `chance` must be above 0, since it is the divisor here.
  double odds = 1.0 / chance;
  if (odds >= 100) {
    // The unit is the place value of the second digit. For odds of 5678, log10 is about 3.75,
    // floored to 3, less 1 is 2, so the unit is 100; 56.78 rounds to 57 and the result is 5700.
    const double unit = std::pow(10.0, std::floor(std::log10(odds)) - 1);
    odds = std::round(odds / unit) * unit;
  }
  // A decimal appears just for odds below 10 that are not whole: 2.5 gives "1 in 2.5", 4 gives "1
  // in 4" and 63.4 gives "1 in 63".
  return "1 in " + Fixed(odds, odds < 10 && odds != std::floor(odds) ? 1 : 0);
}

// Lists the tiles between the ends, as the path may hold the colour's own base and boat too. A
// tile the report does not know is shown with "?" as its kind, and a path with nothing between its
// ends gives "(no tile)".
std::string PathText(const ColourInfo& c, const LevelReport& r) {
  std::string s;
  for (int t : c.path) {
    if (t == c.boat || t == c.base) continue;
    const TileInfo* ti = r.Tile(t);
    s += (s.empty() ? "" : ", ") + std::to_string(t) + " " + (ti ? KindName(ti->kind) : "?");
  }
  return s.empty() ? "(no tile)" : s;
}

}  // namespace

// The keys depend on how far the check came. A level that was not built stops after its problems,
// and "solution" and "rating" appear just when those stages ran, so a reader must test for a key
// before using it.
nlohmann::json ToJson(const LevelReport& r) {
  nlohmann::json j;
  j["file"] = r.name;
  j["number"] = r.number;
  j["ok"] = r.ok();
  j["problems"] = ProblemsJson(r.problems);
  if (!r.built) return j;
  j["water"] = r.water;
  j["tiles"] = nlohmann::json::array();
  for (const TileInfo& t : r.tiles)
    j["tiles"].push_back({{"tile", t.index}, {"kind", KindName(t.kind)}, {"capacity", t.capacity}});
  j["rings"] = nlohmann::json::array();
  for (const RingInfo& ring : r.rings)
    j["rings"].push_back({{"ring", ring.index}, {"row", ring.row}, {"column", ring.column}, {"count", ring.count}});
  j["colours"] = nlohmann::json::array();
  for (const ColourInfo& c : r.colours)
    j["colours"].push_back({{"colour", ColourName(c.colour)},
                            {"base", c.base},
                            {"boat", c.boat},
                            {"capacity", c.capacity},
                            {"mainCharacters", c.mainCharacters},
                            {"path", c.path}});
  j["sharedTiles"] = r.SharedTiles();
  j["blackTiles"] = r.BlackTiles();
  if (r.solved) {
    nlohmann::json s;
    s["complete"] = r.solution.complete;
    s["layouts"] = r.solution.layouts;
    // Written as a plain fraction, 0.01 for example, where the text reports say "1 in 100".
    s["randomWinChance"] = WinChance(r.solution);
    s["decoyRings"] = r.DecoyRings();
    nlohmann::json layout = nlohmann::json::array();
    for (size_t i = 0; i < r.solution.layout.size(); ++i)
      layout.push_back({{"ring", i}, {"tile", r.solution.layout[i]}});
    s["layout"] = layout;
    j["solution"] = s;
  }
  if (r.rated) {
    const Rating& g = r.rating;
    nlohmann::json rating;
    rating["score"] = g.score;
    rating["solved"] = g.solved;
    rating["hardestTier"] = TierName(g.hardest);
    nlohmann::json tiers = nlohmann::json::object();
    // Tiers count from 1 but the array from 0, so tier 1 reads stepsOfTier[0]. Tiers without steps
    // are written too.
    for (int t = 1; t <= kTierCount; ++t) tiers[TierName(static_cast<Tier>(t))] = g.stepsOfTier[static_cast<size_t>(t) - 1];
    rating["stepsOfTier"] = tiers;
    rating["ambiguity"] = g.ambiguity;
    rating["nearMisses"] = g.nearMisses;
    nlohmann::json steps = nlohmann::json::array();
    for (const RatingStep& st : g.steps)
      steps.push_back({{"tier", TierName(st.tier)}, {"alternatives", st.alternatives}, {"cost", st.cost}, {"what", st.what}});
    rating["steps"] = steps;
    j["rating"] = rating;
  }
  return j;
}

nlohmann::json ToJson(const PlayReport& r) {
  nlohmann::json j;
  j["file"] = r.name;
  j["number"] = r.number;
  j["ok"] = r.ok();
  j["problems"] = ProblemsJson(r.problems);
  j["screen"] = r.screen;
  j["coins"] = r.coins;
  // The times go out as they are. A negative one means the moment never came, so readers need the
  // same >= 0 test that DescribePlay makes.
  j["decidedAt"] = r.decidedAt;
  j["waterLeft"] = r.waterLeft;
  j["resultAt"] = r.resultAt;
  j["settledAt"] = r.settledAt;
  j["boats"] = nlohmann::json::array();
  for (const BoatOutcome& b : r.boats)
    j["boats"].push_back({{"colour", ColourName(b.colour)}, {"outcome", b.outcome}, {"moved", b.moved}});
  nlohmann::json layout = nlohmann::json::array();
  for (size_t i = 0; i < r.layout.size(); ++i) layout.push_back({{"ring", i}, {"tile", r.layout[i]}});
  j["layout"] = layout;
  return j;
}

// Builds one summary line and then an indented line per problem. The bracketed part needs a built
// level; inside it, the layout count and the rating are added only if those stages gave a result.
std::string DescribeCheck(const LevelReport& r) {
  std::string s = r.name + ": " + (r.ok() ? "ok" : "FAIL");
  if (r.built) {
    std::string colours;
    for (const ColourInfo& c : r.colours) colours += (colours.empty() ? "" : ", ") + std::string(ColourName(c.colour)) + " " + std::to_string(c.capacity);
    s += "  [" + colours + " | " + std::to_string(r.rings.size()) + (r.rings.size() == 1 ? " ring" : " rings");
    // A count from an incomplete search is left out, because it would read as the full number of
    // layouts.
    if (r.solved && r.solution.complete)
      s += " | " + std::to_string(r.solution.layouts) + (r.solution.layouts == 1 ? " layout" : " layouts");
    if (r.rated) s += " | rating " + RatingText(r.rating) + ", hardest: " + TierName(r.rating.hardest);
    s += " | water " + std::to_string(r.water) + " s]";
  }
  s += "\n";
  for (const Problem& p : r.problems) s += "  " + p.check + ": " + p.message + "\n";
  return s;
}

std::string DescribeSolution(const LevelReport& r) {
  std::string s = r.name + ": ";
  // Without a solution the check's own text follows, so the reader sees the problems found so far.
  if (!r.solved) return s + "not solved\n" + DescribeCheck(r);
  if (r.solution.layouts == 0) return s + "no winning layout\n";
  s += std::to_string(r.solution.layouts) + (r.solution.layouts == 1 ? " winning layout" : " winning layouts");
  const double chance = WinChance(r.solution);
  // A chance of 0 must not reach Odds, which divides by it.
  if (chance > 0) s += "; " + Odds(chance) + " placements wherever the rings fit wins";
  s += "\n";
  for (const ColourInfo& c : r.colours)
    s += std::string("  ") + ColourName(c.colour) + " path, base " + std::to_string(c.base) + " to boat " +
         std::to_string(c.boat) + " (capacity " + std::to_string(c.capacity) + "): " + PathText(c, r) + "\n";
  // The position in the layout is the ring's index and the value is its tile, so `rings` must have
  // at least as many entries as the layout.
  for (size_t i = 0; i < r.solution.layout.size(); ++i)
    s += "  ring " + std::to_string(i) + " (" + std::to_string(r.rings[i].count) + ") -> " +
         TileName(r.solution.layout[i], &r) + "\n";
  return s;
}

// A rated level gets a line of totals, then one line per reasoning step in stored order, led by
// its cost. The totals line says so when the steps did not reach the solution.
std::string DescribeRating(const LevelReport& r) {
  std::string s = r.name + ": ";
  if (!r.rated) return s + "not rated (it needs exactly one winning layout)\n";
  const Rating& g = r.rating;
  s += "rating " + RatingText(g) + ", hardest tier " + TierName(g.hardest) + ", " + std::to_string(g.steps.size()) +
       (g.steps.size() == 1 ? " step" : " steps") + ", ambiguity " + std::to_string(g.ambiguity) + ", near misses " +
       std::to_string(g.nearMisses) + (g.solved ? "" : ", NOT reached by reasoning") + "\n";
  for (const RatingStep& st : g.steps)
    s += "  " + Fixed(st.cost, 1) + "  [" + TierName(st.tier) + "] " + st.what + "\n";
  return s;
}

std::string DescribePlay(const PlayReport& r) {
  std::string s = r.name + ": " + (r.ok() ? "ok" : "FAIL") + "  [";
  // Each boat leaves a trailing comma, so the screen's text can follow directly even when there
  // are no boats.
  for (const BoatOutcome& b : r.boats) s += std::string(ColourName(b.colour)) + " " + b.outcome + ", ";
  s += r.screen == ScreenIndex(ScreenEnum::Win)    ? "win screen"
       : r.screen == ScreenIndex(ScreenEnum::Fail) ? "fail screen"
                                                    : "screen " + std::to_string(r.screen);
  s += ", +" + std::to_string(r.coins) + " coins";
  // PlayLevel sets waterLeft together with decidedAt, so one test covers both.
  if (r.decidedAt >= 0) s += ", decided at " + Fixed(r.decidedAt, 1) + " s (" + Fixed(r.waterLeft, 1) + " s of water left)";
  if (r.resultAt >= 0) s += ", result at " + Fixed(r.resultAt, 1) + " s";
  if (r.settledAt >= 0) s += ", last boat off at " + Fixed(r.settledAt, 1) + " s";
  s += "]\n";
  for (const Problem& p : r.problems) s += "  " + p.check + ": " + p.message + "\n";
  return s;
}

namespace {

// What a level shows the player, to name what each level brings first.
std::vector<std::string> Features(const LevelReport& r) {
  std::vector<std::string> f;
  for (const TileInfo& t : r.tiles)
    if (IsGround(t.kind) && std::find(f.begin(), f.end(), KindName(t.kind)) == f.end()) f.push_back(KindName(t.kind));
  // Fixes the order as sand, wood, then the remaining kind; otherwise the order of the tiles on
  // the board would decide it.
  std::sort(f.begin(), f.end(), [](const std::string& a, const std::string& b) {
    auto rank = [](const std::string& k) { return k == "sand" ? 0 : k == "wood" ? 1 : 2; };
    return rank(a) < rank(b);
  });
  for (const ColourInfo& c : r.colours)
    if (c.colour != 0) f.push_back(std::string(ColourName(c.colour)) + " colour");
  if (r.BlackTiles() > 0) f.push_back("black tiles");
  bool blackOnPath = false, diagonal = false, threeWay = false;
  for (const ColourInfo& c : r.colours) {
    // Dividing a tile index by the column count gives its row, so a path counts as diagonal when
    // its base and boat lie in different rows.
    diagonal = diagonal || c.base / board::kColumns != c.boat / board::kColumns;
    for (int t : c.path)
      if (const TileInfo* ti = r.Tile(t); ti && ti->kind == HexagonTypeEnum::Black) blackOnPath = true;
  }
  for (const TileInfo& t : r.tiles) {
    int on = 0;
    // Adds at most 1 per colour, so `on` is the number of colours whose path holds this tile, even
    // if a path listed it twice.
    for (const ColourInfo& c : r.colours) on += std::count(c.path.begin(), c.path.end(), t.index) > 0 ? 1 : 0;
    threeWay = threeWay || (IsGround(t.kind) && on >= 3);
  }
  if (blackOnPath) f.push_back("black tile on a path");
  if (diagonal) f.push_back("diagonal path");
  if (r.DecoyRings() > 0) f.push_back("decoy rings");
  // The thresholds add up: a level with three shared tiles yields all three features, so a later
  // level with two is not announced as new.
  if (r.SharedTiles() > 0) f.push_back("shared tile");
  if (r.SharedTiles() > 1) f.push_back("two shared tiles");
  if (r.SharedTiles() > 2) f.push_back("three shared tiles");
  if (threeWay) f.push_back("tile on three paths");
  return f;
}

}  // namespace

// Writes one Markdown row per report, in the order given. That order matters, since a feature is
// listed as new in the first row that has it. The header, the alignment line and each row must
// keep the same 15 columns.
std::string LevelsTable(const std::vector<LevelReport>& reports) {
  std::string s =
      "| Level | New | Colours (boat capacity) | Ground tiles | Rings | Decoys | Shared tiles | Black tiles | "
      "Winning layouts | Random win | Rating | Hardest step | Ambiguity | Near misses | Water |\n"
      "|---:|---|---|---|---|---:|---:|---:|---:|---:|---:|---|---:|---:|---:|\n";
  std::set<std::string> seen;
  for (const LevelReport& r : reports) {
    std::string colours, kinds, fresh;
    for (const ColourInfo& c : r.colours)
      colours += (colours.empty() ? "" : ", ") + std::string(ColourName(c.colour)) + " " + std::to_string(c.capacity);
    for (const std::string& f : Features(r))
      if (seen.insert(f).second) fresh += (fresh.empty() ? "" : ", ") + f;
    std::vector<int> counts;
    for (const RingInfo& ring : r.rings) counts.push_back(ring.count);
    // The enum value itself is the index here and in the loop below, so the ground kinds must keep
    // the values 0 to 2.
    int ground[3] = {0, 0, 0};
    for (const TileInfo& t : r.tiles)
      if (IsGround(t.kind)) ++ground[static_cast<int>(t.kind)];
    for (int k = 0; k < 3; ++k)
      if (ground[k])
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(ground[k]) + " " + KindName(static_cast<HexagonTypeEnum>(k));
    const double chance = WinChance(r.solution);
    // Empty cells get a dash. An unrated level needs four of them, for rating, hardest step,
    // ambiguity and near misses, or the water would slide into the wrong column.
    s += "| " + std::to_string(r.number) + " | " + (fresh.empty() ? "-" : fresh) + " | " + colours + " | " + kinds +
         " | " + Counts(counts) + " | " + std::to_string(r.DecoyRings()) + " | " + std::to_string(r.SharedTiles()) +
         " | " + std::to_string(r.BlackTiles()) + " | " + std::to_string(r.solution.layouts) + " | " +
         (chance > 0 ? Odds(chance) : std::string("-")) + " | " +
         (r.rated ? RatingText(r.rating) + " | " + (r.rating.steps.empty() ? "-" : TierName(r.rating.hardest)) + " | " +
                        std::to_string(r.rating.ambiguity) + " | " + std::to_string(r.rating.nearMisses)
                  : std::string("- | - | - | -")) +
         " | " + std::to_string(r.water) + " s |\n";
  }
  return s;
}

}  // namespace hh::levels
