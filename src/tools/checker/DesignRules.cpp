/*
 * Checks one level's records, ring puzzle, tutorial move and tile kinds, and reports each breach
 * as a message through `add` instead of stopping at the first. CheckRecords reads the raw
 * properties and fills `r.rings`; MakePuzzle then turns the report's rings, colours and tiles into
 * the solver's form, so CheckPuzzle needs the rings, colours and tiles in the report first.
 * CheckPuzzle leaves the solution and, for a level with a single layout, the rating in the same
 * report. The tutorial and kind rules only read the report. A ring is known throughout by its
 * place in `r.rings`, which is also its record's number.
 */
#include "tools/checker/DesignRules.h"

#include <algorithm>
#include <map>

#include "board/BoardLayout.h"
#include "tools/checker/LevelText.h"

namespace hh::levels {

// The rings keep their order from the report, because a solved layout is read back by ring index.
// Only ground tiles go in, those off the paths too, with no path bits set.
Puzzle MakePuzzle(const LevelReport& r) {
  Puzzle p;
  for (const RingInfo& ring : r.rings) p.rings.push_back(ring.count);
  // One entry for each of the three colours; a colour the level lacks keeps the capacity 0.
  p.boats.assign(3, 0);
  for (const ColourInfo& c : r.colours) p.boats[static_cast<size_t>(c.colour)] = c.capacity;
  for (const TileInfo& t : r.tiles) {
    if (!IsGround(t.kind)) continue;
    PuzzleTile pt;
    pt.tile = t.index;
    pt.capacity = t.capacity;
    // Each colour sets its own bit, so a tile where paths meet counts for each of them: on the
    // paths of colours 0 and 2 it gets 1 | 4 = 5.
    for (const ColourInfo& c : r.colours)
      if (std::count(c.path.begin(), c.path.end(), t.index)) pt.paths |= 1u << c.colour;
    p.tiles.push_back(pt);
  }
  return p;
}

// Rules that the records alone decide.
void CheckRecords(const Properties& p, LevelReport& r, const Add& add) {
  // The first record at each grid position. The ring loop further down looks positions up here, so
  // the tile records have to be read before the rings.
  std::map<int, size_t> tileRecord;
  int mainsInAll = 0;
  bool colourUsed[3] = {false, false, false};
  int bases[3] = {0, 0, 0}, boats[3] = {0, 0, 0};
  for (size_t i = 0; i < p.ListOfHexagonProperties.size(); ++i) {
    const HexagonProperties& h = p.ListOfHexagonProperties[i];
    const std::string rec = "tile record " + std::to_string(i) + " (row " + std::to_string(h.Row) + ", column " +
                            std::to_string(h.Column) + ")";
    if (h.Row < 0 || h.Row > kLastLevelRow || h.Column < 0 || h.Column >= board::kColumns) {
      add("board", rec + " lies outside the level's rows 0 to " + std::to_string(kLastLevelRow) +
                       " and columns 0 to " + std::to_string(board::kColumns - 1));
      // A record off the board gets no grid index and counts as neither base nor boat. A green
      // base out there therefore also brings the message that the level has no green base.
      continue;
    }
    const int index = GridIndex(h.Row, h.Column);
    // The first record keeps the position, so a third one on the same tile is reported against the
    // first. A duplicate still goes through the checks below and adds to the counts of bases and
    // boats.
    if (auto it = tileRecord.find(index); it != tileRecord.end())
      add("board", "tile records " + std::to_string(it->second) + " and " + std::to_string(i) + " both set up " +
                       TileName(index));
    else tileRecord[index] = i;
    const auto kind = static_cast<HexagonTypeEnum>(h.HexagonType);
    if (kind == HexagonTypeEnum::none)
      add("board", rec + " has kind 10 (none): it builds an invisible tile that the walkers and the path "
                         "analysis still use; leave the position out instead");
    if (IsBase(kind)) {
      // The distance from the green kind is the colour, 0 for green, and it indexes the arrays of
      // three. The base kinds must stay numbered in a row in colour order, and so must the boat
      // kinds below.
      const int c = h.HexagonType - static_cast<int>(HexagonTypeEnum::GreenBase);
      colourUsed[c] = true;
      ++bases[c];
      mainsInAll += h.NumberOfBaseCharacters;
      if (h.NumberOfBaseCharacters < 1 || h.NumberOfBaseCharacters > kMaxMainsPerBase)
        add("board", std::string("the ") + ColourName(c) + " base (" + TileName(index) + ") has " +
                         std::to_string(h.NumberOfBaseCharacters) + " main characters; a base holds 1 to " +
                         std::to_string(kMaxMainsPerBase));
    }
    if (IsBoat(kind)) {
      const int c = h.HexagonType - static_cast<int>(HexagonTypeEnum::GreenBoat);
      ++boats[c];
      if (h.BoatMaximumCapacity < 1)
        add("board", std::string("the ") + ColourName(c) + " boat (" + TileName(index) + ") has capacity " +
                         std::to_string(h.BoatMaximumCapacity) + "; a boat carries at least 1");
    }
  }
  // Only a surplus is reported here; a count of 0 passes, as a level need not use every colour.
  for (int c = 0; c < 3; ++c)
    if (bases[c] > 1 || boats[c] > 1)
      add("board", std::string("the level has ") + std::to_string(bases[c]) + " " + ColourName(c) + " bases and " +
                       std::to_string(boats[c]) + " " + ColourName(c) + " boats; a colour has one base and one boat");
  if (!colourUsed[0]) add("board", "the level has no green base and boat: without green no group ever walks");
  if (mainsInAll > kMaxMainsInAll)
    add("board", std::to_string(mainsInAll) + " main characters in all; the character pool hands out at most " +
                     std::to_string(kMaxMainsInAll));

  const int rings = static_cast<int>(p.ListOfSimitProperties.size());
  // At most one of the two water messages appears: the fixed minimum comes first, and the
  // allowance that grows with the number of rings is tested only once that minimum is met.
  if (p.DurationOfWaterSinking < kMinWaterSeconds) {
    add("water", "DurationOfWaterSinking is " + std::to_string(p.DurationOfWaterSinking) +
                     " s; the island needs at least " + std::to_string(kMinWaterSeconds) + " s");
  } else if (p.DurationOfWaterSinking < kWaterReadingSeconds + kWaterSecondsPerRing * rings) {
    add("water", "DurationOfWaterSinking is " + std::to_string(p.DurationOfWaterSinking) + " s for " +
                     std::to_string(rings) + " rings; allow at least " +
                     std::to_string(kWaterReadingSeconds + kWaterSecondsPerRing * rings) + " s (" +
                     std::to_string(kWaterReadingSeconds) + " s to read the board and " +
                     std::to_string(kWaterSecondsPerRing) + " s a ring)");
  }

  if (rings == 0) add("rings", "the level has no life ring");
  std::map<int, size_t> ringAt;
  for (size_t i = 0; i < p.ListOfSimitProperties.size(); ++i) {
    const SimitProperties& s = p.ListOfSimitProperties[i];
    RingInfo info;
    info.index = static_cast<int>(i);
    info.row = s.Row;
    info.column = s.Column;
    info.tile = GridIndex(s.Row, s.Column);
    info.count = s.NumberOfShellCharactersInSimit;
    // The ring is stored before its checks, so even a faulty one keeps its place and `r.rings[i]`
    // stays the ring of record i. Calling this twice on one report would add the rings twice.
    r.rings.push_back(info);
    const std::string ring = "ring " + std::to_string(i);
    if (s.NumberOfShellCharactersInSimit < 1)
      add("rings", ring + " carries no shell character; a ring carries 1 to " + std::to_string(kMaxRingCount));
    if (s.Row < kFirstRingRow || s.Row > kLastRingRow || s.Column < 0 || s.Column >= board::kColumns) {
      add("rings", ring + " waits on row " + std::to_string(s.Row) + ", column " + std::to_string(s.Column) +
                       "; rings wait on rows " + std::to_string(kFirstRingRow) + " to " +
                       std::to_string(kLastRingRow) + ", near the camera, in columns 0 to " +
                       std::to_string(board::kColumns - 1));
      // The position is compared with tiles and other rings only when it is a valid waiting place.
      continue;
    }
    if (auto it = tileRecord.find(info.tile); it != tileRecord.end())
      add("rings", ring + " waits on " + TileName(info.tile) + ", which the level uses as " +
                       KindName(static_cast<HexagonTypeEnum>(p.ListOfHexagonProperties[it->second].HexagonType)) +
                       "; a ring waits on an empty position");
    // As with tiles, the first ring keeps the position: three rings on one spot give two messages,
    // first with second and first with third.
    if (auto it = ringAt.find(info.tile); it != ringAt.end())
      add("rings", "rings " + std::to_string(it->second) + " and " + std::to_string(i) + " both wait on " +
                       TileName(info.tile));
    else ringAt[info.tile] = i;
  }
}

void CheckPuzzle(LevelReport& r, int number, const Add& add) {
  r.solution = Solve(MakePuzzle(r));
  // Says that the solver has run, not that a layout was found; it is set even when the search gave
  // up.
  r.solved = true;
  const Solution& s = r.solution;
  // After an unfinished search the number of layouts is not final, so neither uniqueness nor the
  // rating is judged.
  if (!s.complete) {
    add("solution", "the solver gave up after " + std::to_string(s.nodes) + " steps");
    return;
  }
  if (s.layouts == 0) {
    std::vector<int> counts;
    for (const RingInfo& ring : r.rings) counts.push_back(ring.count);
    std::string needs;
    for (const ColourInfo& c : r.colours) {
      std::vector<int> ground;
      // The path also holds tiles that take no ring, such as the base, so only its ground tiles
      // are listed for the designer.
      for (int t : c.path)
        if (const TileInfo* ti = r.Tile(t); ti && IsGround(ti->kind)) ground.push_back(t);
      needs += std::string("; ") + ColourName(c.colour) + " needs " + std::to_string(c.capacity) + " on tiles " +
               (ground.empty() ? std::string("(none)") : Counts(ground));
    }
    add("solution", "no layout of the rings wins (rings " + Counts(counts) + needs + ")");
    return;
  }
  if (s.layouts > 1) {
    // Where the second layout differs from the first on the paths, so the designer sees the choice.
    std::vector<std::string> onPaths[2];
    // Both layouts give a tile index for each ring, in the order of `r.rings`.
    const std::vector<int>* layouts[2] = {&s.layout, &s.otherLayout};
    std::vector<int> pathTiles;
    for (const ColourInfo& c : r.colours) pathTiles.insert(pathTiles.end(), c.path.begin(), c.path.end());
    for (const TileInfo& t : r.tiles) {
      if (!IsGround(t.kind) || !std::count(pathTiles.begin(), pathTiles.end(), t.index)) continue;
      // The count each layout puts on this tile, with 0 for an empty one.
      int held[2] = {0, 0};
      for (int k = 0; k < 2; ++k)
        for (size_t ring = 0; ring < layouts[k]->size(); ++ring)
          if ((*layouts[k])[ring] == t.index) held[k] = r.rings[ring].count;
      // Counts are compared, not ring numbers, so two rings of equal count that trade places show
      // no difference. A tile holding 3 in one layout and 5 in the other is listed on both sides.
      if (held[0] == held[1]) continue;
      for (int k = 0; k < 2; ++k)
        onPaths[k].push_back("tile " + std::to_string(t.index) + " " +
                             (held[k] ? "holding " + std::to_string(held[k]) : std::string("empty")));
    }
    auto join = [](const std::vector<std::string>& v) {
      std::string out;
      for (size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + v[i];
      return out;
    };
    add("solution", std::to_string(s.layouts) + " layouts of the rings win (" + join(onPaths[0]) + "; or " +
                        join(onPaths[1]) + "); a level has exactly one, so that reasoning and not luck finds it");
  }
  if (s.layouts == 1) {
    // The puzzle is built afresh so that the pin affects the rating alone: the search for a second
    // layout above ran with ring 0 free. On level 1 the tutorial places that ring, so it is rated
    // as already fixed.
    Puzzle puzzle = MakePuzzle(r);
    if (number == 1 && !r.rings.empty()) puzzle.pinned = {{0, kTutorialTile}};
    r.rating = RatePuzzle(puzzle);
    r.rated = true;
  }
  // This also runs for a level with several winning layouts, which can then get two messages. The
  // test for placements above 0 keeps the division defined.
  if (number != 1 && s.allPlacements > 0) {
    const double chance = static_cast<double>(s.winningPlacements / s.allPlacements);
    // The message turns the share round: a chance of 0.125 becomes 1.0 / 0.125 = 8, one placement
    // in 8.
    if (chance > kMaxRandomWinChance)
      add("solution", "1 in " + Fixed(1.0 / chance, 1) +
                          " placements of the rings wherever they fit wins: the level asks for no thought");
  }
}

// It takes no level number, so the caller must run it for level 1 only.
void CheckTutorial(LevelReport& r, const Add& add) {
  for (const ColourInfo& c : r.colours)
    if (c.colour != 0) add("tutorial", std::string("level 1 uses ") + ColourName(c.colour) + "; the tutorial level is green only");
  if (r.rings.size() != 1)
    add("tutorial", "level 1 holds " + std::to_string(r.rings.size()) +
                        " rings; it holds only the ring that the tutorial places (refused and displaced rings are "
                        "kept there, so a second ring can only confuse)");
  // A wrong number of rings does not end the check, but the rules below need ring 0. With two or
  // more rings they still judge the first.
  if (r.rings.empty()) return;
  const RingInfo& ring = r.rings.front();
  const TileInfo* t = r.Tile(kTutorialTile);
  // The lookup gives null when the level has no such tile; that case must be caught before the
  // capacity is read.
  if (!t || !IsGround(t->kind)) {
    add("tutorial", "the tutorial flies ring 0 to " + TileName(kTutorialTile, &r) + ", which is not a ground tile");
    return;
  }
  if (ring.count > t->capacity)
    add("tutorial", "the tutorial flies ring 0 (" + std::to_string(ring.count) + ") to " + TileName(kTutorialTile, &r) +
                        ", which takes at most " + std::to_string(t->capacity));
  const ColourInfo* green = nullptr;
  for (const ColourInfo& c : r.colours)
    if (c.colour == 0) green = &c;
  if (!green) return;
  // The counts are compared only when the tile is on the green path. They must be equal: with a
  // boat for 5, a ring of 4 and a ring of 6 are both reported.
  if (!std::count(green->path.begin(), green->path.end(), kTutorialTile))
    add("tutorial", TileName(kTutorialTile, &r) + ", where the tutorial puts ring 0, is not on the green path");
  else if (ring.count != green->capacity)
    add("tutorial", "ring 0 carries " + std::to_string(ring.count) + " but the green boat needs " +
                        std::to_string(green->capacity) + ": the tutorial's move must win the level");
}

// Sand is met on level 1, wood on level 2 and stone on level 4, each kind alone on its level, where
// the label introduces it.
void CheckKinds(LevelReport& r, int number, const Add& add) {
  if (number < 1 || number > 4) return;
  // Indexed by the kind's own number, which works because the ground kinds are 0, 1 and 2, the
  // codes in the table below.
  bool has[3] = {false, false, false};
  for (const TileInfo& t : r.tiles)
    if (IsGround(t.kind)) has[static_cast<int>(t.kind)] = true;
  struct Kind {
    int code;
    int first;
  } kinds[3] = {{0, 1}, {1, 2}, {2, 4}};
  // A kind is refused before its first level, required on it and ignored afterwards. On level 2
  // wood must be there, stone must not and sand is left alone; on level 3 only stone can be
  // reported.
  for (const Kind& k : kinds) {
    const char* name = KindName(static_cast<HexagonTypeEnum>(k.code));
    if (number < k.first && has[k.code])
      add("kinds", std::string("level ") + std::to_string(number) + " uses " + name + ", which the game introduces on level " +
                       std::to_string(k.first));
    if (number == k.first && !has[k.code])
      add("kinds", std::string("level ") + std::to_string(number) + " introduces " + name + " but has no " + name + " tile");
  }
}

}  // namespace hh::levels
