#include "tools/checker/LevelChecker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "characters/CharactersController.h"
#include "driver/GameDriver.h"
#include "game_flow/GameManager.h"
#include "model/LevelData.h"
#include "platform/core/World.h"
#include "platform/media/Camera.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "platform/services/EmbeddedResources.h"
#include "presentation/CameraController.h"
#include "presentation/UIManager.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/CharacterTemplate.h"
#include "scene/GameHost.h"

namespace hh::levels {

namespace fs = std::filesystem;
using P2 = glm::vec2;  // a point of the board seen from above: (x, z)

// ---------------------------------------------------------------------------------------------
// Names

const char* ColourName(int colour) {
  static const char* names[3] = {"green", "red", "purple"};
  return colour >= 0 && colour < 3 ? names[colour] : "?";
}

const char* KindName(HexagonTypeEnum kind) {
  switch (kind) {
    case HexagonTypeEnum::Sand: return "sand";
    case HexagonTypeEnum::Wood: return "wood";
    case HexagonTypeEnum::Stone: return "stone";
    case HexagonTypeEnum::Black: return "black";
    case HexagonTypeEnum::GreenBase: return "green base";
    case HexagonTypeEnum::RedBase: return "red base";
    case HexagonTypeEnum::PurpleBase: return "purple base";
    case HexagonTypeEnum::GreenBoat: return "green boat";
    case HexagonTypeEnum::RedBoat: return "red boat";
    case HexagonTypeEnum::PurpleBoat: return "purple boat";
    case HexagonTypeEnum::none: return "empty";
  }
  return "?";
}

std::string TileName(int index, const LevelReport* report) {
  std::string s = "tile " + std::to_string(index) + " (row " + std::to_string(index / board::kColumns) +
                  ", column " + std::to_string(index % board::kColumns);
  if (report)
    if (const TileInfo* t = report->Tile(index)) s += std::string(", ") + KindName(t->kind);
  return s + ")";
}

const TileInfo* LevelReport::Tile(int index) const {
  for (const TileInfo& t : tiles)
    if (t.index == index) return &t;
  return nullptr;
}

int LevelReport::SharedTiles() const {
  int n = 0;
  for (const TileInfo& t : tiles) {
    if (!IsGround(t.kind)) continue;
    int on = 0;
    for (const ColourInfo& c : colours) on += std::count(c.path.begin(), c.path.end(), t.index) > 0 ? 1 : 0;
    if (on >= 2) ++n;
  }
  return n;
}

int LevelReport::BlackTiles() const {
  return static_cast<int>(
      std::count_if(tiles.begin(), tiles.end(), [](const TileInfo& t) { return t.kind == HexagonTypeEnum::Black; }));
}

int LevelReport::DecoyRings() const {
  int n = 0;
  for (int tile : solution.layout) {
    bool onPath = false;
    for (const ColourInfo& c : colours) onPath = onPath || std::count(c.path.begin(), c.path.end(), tile) > 0;
    if (!onPath) ++n;
  }
  return n;
}

// ---------------------------------------------------------------------------------------------
// Sources

// "LevelData_<1 to 4 digits>" with or without ".json"; 0 for any other name.
int NumberFromFileName(const std::string& fileName) {
  const std::string prefix = "LevelData_";
  if (fileName.compare(0, prefix.size(), prefix) != 0) return 0;
  std::string rest = fileName.substr(prefix.size());
  const std::string suffix = ".json";
  if (rest.size() > suffix.size() && rest.compare(rest.size() - suffix.size(), suffix.size(), suffix) == 0)
    rest.resize(rest.size() - suffix.size());
  if (rest.empty() || rest.size() > 4) return 0;
  for (char c : rest)
    if (c < '0' || c > '9') return 0;
  return std::stoi(rest);
}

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
    const int na = a.number ? a.number : 1 << 20, nb = b.number ? b.number : 1 << 20;
    return na != nb ? na < nb : a.name < b.name;
  });
  return out;
}

std::vector<LevelSource> ShippedSources() {
  std::vector<LevelSource> out;
  const std::string prefix = EmbeddedResources::kPrefix;
  for (const auto& [name, text] : EmbeddedLevelTexts()) {
    const std::string base = name.substr(prefix.size());
    out.push_back(SourceFromText("embedded " + base, NumberFromFileName(base), text));
  }
  std::sort(out.begin(), out.end(), [](const LevelSource& a, const LevelSource& b) { return a.number < b.number; });
  return out;
}

// ---------------------------------------------------------------------------------------------
// Plane geometry of the board seen from above

namespace {

struct Poly {
  std::vector<P2> v;  // convex, in order
};

P2 XZ(Vec3 p) { return {p.x, p.z}; }

float Cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }

// `grow` moves every side out (or in, when negative) by that distance.
Poly Hexagon(P2 c, float scale = 1.0f, float grow = 0.0f) {
  Poly h;
  const float apothem = board::kCircumradius * 0.8660254f;
  const float r = board::kCircumradius * scale * std::max(0.0f, apothem + grow) / apothem;
  for (int k = 0; k < 6; ++k) {
    const float a = (30.0f + 60.0f * static_cast<float>(k)) * kDegToRad;
    h.v.push_back({c.x + r * std::cos(a), c.y + r * std::sin(a)});
  }
  return h;
}

// The rectangle a tile's box cuts at the ray's height; empty when the box does not reach it.
// `grow` moves every side out (or in, when negative) by that distance.
Poly BoxAt(const CollisionBox& box, float height, float grow = 0.0f) {
  Vec3 c, half;
  glm::mat3 axes;
  box.WorldBox(c, half, axes);
  Poly p;
  if (std::fabs(height - c.y) > half.y) return p;
  const P2 ax = XZ(axes[0]) * std::max(0.0f, half.x + grow), az = XZ(axes[2]) * std::max(0.0f, half.z + grow);
  const P2 cc = XZ(c);
  p.v = {cc - ax - az, cc + ax - az, cc + ax + az, cc - ax + az};
  return p;
}

// Length of segment ab inside the convex polygon.
float Chord(P2 a, P2 b, const Poly& poly) {
  if (poly.v.size() < 3) return 0;
  P2 centre(0);
  for (P2 v : poly.v) centre += v;
  centre /= static_cast<float>(poly.v.size());
  const P2 d = b - a;
  float tIn = 0, tOut = 1;
  for (size_t i = 0; i < poly.v.size(); ++i) {
    const P2 p0 = poly.v[i], p1 = poly.v[(i + 1) % poly.v.size()];
    P2 n(p1.y - p0.y, p0.x - p1.x);
    if (glm::dot(n, centre - p0) > 0) n = -n;  // outward
    const float num = glm::dot(n, a - p0), den = glm::dot(n, d);
    if (std::fabs(den) < 1e-9f) {
      if (num > 0) return 0;
      continue;
    }
    const float t = -num / den;
    if (den < 0) tIn = std::max(tIn, t);
    else tOut = std::min(tOut, t);
    if (tIn >= tOut) return 0;
  }
  return (tOut - tIn) * glm::length(d);
}

float PointSegment(P2 p, P2 a, P2 b) {
  const P2 d = b - a;
  const float len2 = glm::dot(d, d);
  const float t = len2 > 0 ? std::clamp(glm::dot(p - a, d) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + d * t));
}

bool SegmentsCross(P2 a, P2 b, P2 c, P2 d) {
  const float d1 = Cross(b - a, c - a), d2 = Cross(b - a, d - a);
  const float d3 = Cross(d - c, a - c), d4 = Cross(d - c, b - c);
  return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0));
}

float SegmentSegment(P2 a, P2 b, P2 c, P2 d) {
  if (SegmentsCross(a, b, c, d)) return 0;
  return std::min(std::min(PointSegment(a, c, d), PointSegment(b, c, d)),
                  std::min(PointSegment(c, a, b), PointSegment(d, a, b)));
}

bool Inside(P2 p, const Poly& poly) {
  bool sign = false, first = true;
  for (size_t i = 0; i < poly.v.size(); ++i) {
    const float c = Cross(poly.v[(i + 1) % poly.v.size()] - poly.v[i], p - poly.v[i]);
    if (first) sign = c > 0, first = false;
    else if ((c > 0) != sign) return false;
  }
  return true;
}

std::string Fixed(double v, int digits = 2) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.*f", digits, v);
  return buf;
}

// ---------------------------------------------------------------------------------------------
// A headless game with one level file

class ScratchFolder {
 public:
  ScratchFolder() {
    std::error_code ec;
    const fs::path tmp = fs::temp_directory_path(ec);
    std::string pattern = ((ec ? fs::path("/tmp") : tmp) / "hexharbor-levels-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

struct Game {
  ScratchFolder folder;
  std::unique_ptr<GameHost> host;
  std::unique_ptr<GameDriver> driver;
  std::string error;
  GameScene& scene() { return *host->scene; }
  World& world() { return *host->world; }
};

// The level is written as LevelData_N into a folder that is the game's only level source, and the
// game starts as a player who reached level N (or, for a first run, as a new player on level 1).
std::unique_ptr<Game> StartGame(const LevelSource& source, bool firstRun) {
  auto g = std::make_unique<Game>();
  if (g->folder.path().empty()) {
    g->error = "cannot make a scratch folder for the game's level files";
    return g;
  }
  const int number = source.BuildNumber();
  const fs::path file = g->folder.path() / ("LevelData_" + std::to_string(number) + ".json");
  {
    std::ofstream out(file, std::ios::binary);
    out << source.text.value_or("");
    if (!out) {
      g->error = "cannot write " + file.string();
      return g;
    }
  }
  GameHostOptions o;
  o.levelsDir = g->folder.path();
  o.embeddedLevels = false;
  if (!firstRun) o.initialSettings = {{"LevelDataCount", number}, {"ShowingLevelDataCount", number}};
  g->host = std::make_unique<GameHost>(o);
  g->driver = std::make_unique<GameDriver>(*g->host);
  g->driver->Start();
  // The path analysis runs in the frame after the build.
  g->driver->Frames(3);
  return g;
}

HexagonScript* BaseOf(HexagonController& hc, int colour) {
  HexagonScript* bases[3] = {hc.GreenBase, hc.RedBase, hc.PurpleBase};
  return bases[colour];
}
HexagonScript* BoatOf(HexagonController& hc, int colour) {
  HexagonScript* boats[3] = {hc.GreenBoat, hc.RedBoat, hc.PurpleBoat};
  return boats[colour];
}

int BoatTile(const LevelReport& r, int colour) {
  for (const ColourInfo& c : r.colours)
    if (c.colour == colour) return c.boat;
  return -1;
}

Puzzle MakePuzzle(const LevelReport& r) {
  Puzzle p;
  for (const RingInfo& ring : r.rings) p.rings.push_back(ring.count);
  p.boats.assign(3, 0);
  for (const ColourInfo& c : r.colours) p.boats[static_cast<size_t>(c.colour)] = c.capacity;
  for (const TileInfo& t : r.tiles) {
    if (!IsGround(t.kind)) continue;
    PuzzleTile pt;
    pt.tile = t.index;
    pt.capacity = t.capacity;
    for (const ColourInfo& c : r.colours)
      if (std::count(c.path.begin(), c.path.end(), t.index)) pt.paths |= 1u << c.colour;
    p.tiles.push_back(pt);
  }
  return p;
}

using Add = std::function<void(const char*, std::string)>;

// Rules that the records alone decide.
void CheckRecords(const Properties& p, LevelReport& r, const Add& add) {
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
      continue;
    }
    const int index = GridIndex(h.Row, h.Column);
    if (auto it = tileRecord.find(index); it != tileRecord.end())
      add("board", "tile records " + std::to_string(it->second) + " and " + std::to_string(i) + " both set up " +
                       TileName(index));
    else tileRecord[index] = i;
    const auto kind = static_cast<HexagonTypeEnum>(h.HexagonType);
    if (kind == HexagonTypeEnum::none)
      add("board", rec + " has kind 10 (none): it builds an invisible tile that the walkers and the path "
                         "analysis still use; leave the position out instead");
    if (IsBase(kind)) {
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
  for (int c = 0; c < 3; ++c)
    if (bases[c] > 1 || boats[c] > 1)
      add("board", std::string("the level has ") + std::to_string(bases[c]) + " " + ColourName(c) + " bases and " +
                       std::to_string(boats[c]) + " " + ColourName(c) + " boats; a colour has one base and one boat");
  if (!colourUsed[0]) add("board", "the level has no green base and boat: without green no group ever walks");
  if (mainsInAll > kMaxMainsInAll)
    add("board", std::to_string(mainsInAll) + " main characters in all; the character pool hands out at most " +
                     std::to_string(kMaxMainsInAll));

  const int rings = static_cast<int>(p.ListOfSimitProperties.size());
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
    r.rings.push_back(info);
    const std::string ring = "ring " + std::to_string(i);
    if (s.NumberOfShellCharactersInSimit < 1)
      add("rings", ring + " carries no shell character; a ring carries 1 to " + std::to_string(kMaxRingCount));
    if (s.Row < kFirstRingRow || s.Row > kLastLevelRow || s.Column < 0 || s.Column >= board::kColumns) {
      add("rings", ring + " waits on row " + std::to_string(s.Row) + ", column " + std::to_string(s.Column) +
                       "; rings wait on rows " + std::to_string(kFirstRingRow) + " and " +
                       std::to_string(kLastLevelRow) + ", near the camera, in columns 0 to " +
                       std::to_string(board::kColumns - 1));
      continue;
    }
    if (auto it = tileRecord.find(info.tile); it != tileRecord.end())
      add("rings", ring + " waits on " + TileName(info.tile) + ", which the level uses as " +
                       KindName(static_cast<HexagonTypeEnum>(p.ListOfHexagonProperties[it->second].HexagonType)) +
                       "; a ring waits on an empty position");
    if (auto it = ringAt.find(info.tile); it != ringAt.end())
      add("rings", "rings " + std::to_string(it->second) + " and " + std::to_string(i) + " both wait on " +
                       TileName(info.tile));
    else ringAt[info.tile] = i;
  }
}

// What the game built: tiles, colours and the path lists of its own analysis.
void ReadGame(Game& g, LevelReport& r) {
  HexagonController& hc = *g.scene().hexagonController;
  std::map<const HexagonScript*, int> indexOf;
  for (size_t i = 0; i < hc.Hexagons.size(); ++i) indexOf[hc.Hexagons[i]] = static_cast<int>(i);
  std::set<int> seen;
  for (HexagonScript* h : hc.createdHexagons) {
    const int index = indexOf.at(h);
    if (!seen.insert(index).second) continue;
    r.tiles.push_back({index, h->ThisHexagonType, h->ThisHexagonMaximumShellCharacterCapacity});
  }
  std::sort(r.tiles.begin(), r.tiles.end(), [](const TileInfo& a, const TileInfo& b) { return a.index < b.index; });
  for (int c = 0; c < 3; ++c) {
    HexagonScript* base = BaseOf(hc, c);
    HexagonScript* boat = BoatOf(hc, c);
    if (!base || !boat) continue;
    ColourInfo info;
    info.colour = c;
    info.base = indexOf.at(base);
    info.boat = indexOf.at(boat);
    info.capacity = boat->BoatMaximumCapacity;
    info.mainCharacters = base->NumberOfBaseCharacters;
    for (HexagonScript* t : base->TheHexagonsAboveThePathsOfTheMainCharacters) info.path.push_back(indexOf.at(t));
    r.colours.push_back(info);
  }
}

// Each colour's line against the tiles the game built: walkable with room for an agent, crossing
// exactly the tiles the player sees it cross, and a boat that sails off the island.
void CheckGeometry(Game& g, LevelReport& r, const Add& add) {
  HexagonController& hc = *g.scene().hexagonController;
  const auto& tiles = hc.Hexagons;
  auto centre = [&](int i) { return XZ(tiles[static_cast<size_t>(i)]->placement().position()); };

  // Edges of the walkable union that face water.
  std::vector<P2> walkable;
  for (HexagonScript* h : tiles)
    if (h->navigationObstacle && !h->navigationObstacle->enabled()) walkable.push_back(XZ(h->placement().position()));
  std::vector<std::pair<P2, P2>> shore;
  for (P2 c : walkable) {
    const Poly hex = Hexagon(c);
    for (size_t k = 0; k < 6; ++k) {
      const P2 a = hex.v[k], b = hex.v[(k + 1) % 6];
      const P2 across = c + ((a + b) * 0.5f - c) * 2.0f;
      const bool inner = std::any_of(walkable.begin(), walkable.end(),
                                     [&](P2 o) { return glm::length(o - across) < 0.05f; });
      if (!inner) shore.emplace_back(a, b);
    }
  }
  auto nearestTile = [&](P2 p) {
    int best = 0;
    for (int i = 1; i < board::kTileCount; ++i)
      if (glm::length(centre(i) - p) < glm::length(centre(best) - p)) best = i;
    return best;
  };

  for (const ColourInfo& col : r.colours) {
    const std::string colour = ColourName(col.colour);
    const P2 a = centre(col.base), b = centre(col.boat);
    const std::string line = "the " + colour + " path from " + TileName(col.base) + " to " + TileName(col.boat);

    float clearance = 1e9f;
    P2 where = a;
    for (const auto& [e0, e1] : shore) {
      const float d = SegmentSegment(a, b, e0, e1);
      if (d < clearance) {
        clearance = d;
        where = (e0 + e1) * 0.5f;
      }
    }
    if (clearance <= 1e-4f)
      add("path", line + " crosses water near " + TileName(nearestTile(where), &r) +
                      ": the walkers cannot follow the line");
    else if (clearance < kCharacterAgentRadius)
      add("path", line + " passes " + Fixed(clearance) + " from the island's edge near " +
                      TileName(nearestTile(where), &r) + "; a walker needs " + Fixed(kCharacterAgentRadius));

    for (const TileInfo& t : r.tiles) {
      if (t.index == col.base || t.index == col.boat) continue;
      HexagonScript* h = tiles[static_cast<size_t>(t.index)];
      const P2 c = centre(t.index);
      // Clearly crossed: the line runs through the shape shrunk by the margin for a fair length.
      // Clearly missed: it misses the shape grown by the margin. Anything between is a graze.
      const bool visible = t.kind != HexagonTypeEnum::none;
      const float hexIn = Chord(a, b, Hexagon(c, 1.0f, -kMinMiss)), hexOut = Chord(a, b, Hexagon(c, 1.0f, kMinMiss));
      float boxIn = 0, boxOut = 0;
      if (h->HexagonCollider) {
        boxIn = Chord(a, b, BoxAt(*h->HexagonCollider, 0.4f, -kMinMiss));
        boxOut = Chord(a, b, BoxAt(*h->HexagonCollider, 0.4f, kMinMiss));
      }
      const bool seen = visible && hexIn >= kMinCrossing;
      const bool counted = std::count(col.path.begin(), col.path.end(), t.index) > 0;
      const std::string tile = TileName(t.index, &r);
      if ((seen || counted) && (IsBase(t.kind) || IsBoat(t.kind))) {
        add("path", line + " crosses " + tile + "; paths cross only ground and black tiles");
        continue;
      }
      const bool hexGrazed = visible && hexOut > 0 && hexIn < kMinCrossing;
      const bool boxGrazed = boxOut > 0 && boxIn < kMinCrossing;
      if (hexGrazed || boxGrazed) {
        add("path", line + " grazes " + tile + " along the edge of its " + (hexGrazed ? "hexagon" : "box") +
                        ": the eye cannot tell whether it counts; run the line along a row or a diagonal through "
                        "tile centres");
        continue;
      }
      if (seen && !counted)
        add("path", line + " is seen to cross " + tile + ", but the game's path analysis does not count it");
      else if (counted && !seen)
        add("path", "the game's path analysis counts " + tile + " on " + line + ", but the line is not seen to cross it");
    }

    // The boat sails to a fixed point 15 units out along its heading; it must not sail over the island.
    HexagonScript* boat = tiles[static_cast<size_t>(col.boat)];
    const Vec3 f = boat->placement().forward();
    P2 heading(f.x, f.z);
    if (glm::length(heading) > 1e-6f) heading = glm::normalize(heading);
    const P2 target = heading * 15.0f;
    for (int step = 1; step <= 200; ++step) {
      const P2 p = b + (target - b) * (static_cast<float>(step) / 200.0f);
      bool over = false;
      for (const TileInfo& t : r.tiles) {
        if (t.index == col.boat || t.kind == HexagonTypeEnum::none) continue;
        if (Inside(p, Hexagon(centre(t.index), 0.9f))) {
          add("boat", "the " + colour + " boat (" + TileName(col.boat) + ") sails away over " +
                          TileName(t.index, &r) + ": put the boat on the island's edge, beyond its base");
          over = true;
          break;
        }
      }
      if (over) break;
    }
  }

  // Everything the player needs stays on the screen while the camera sinks, at least until half the
  // water time has run.
  Camera* cam = g.world().mainCamera();
  if (!cam) return;
  Placement& eye = cam->placement();
  const Vec3 start = eye.position();
  const float margin = 40.0f;
  auto onScreen = [&](Vec3 p) {
    const Vec3 s = cam->ToScreen(p);
    return s.z > 0 && s.x >= margin && s.x <= cam->screenWidth - margin && s.y >= margin &&
           s.y <= cam->screenHeight - margin;
  };
  const auto& rings = g.scene().simitController->createdSimits;
  std::set<int> tileOff, ringOff;
  for (float f : {0.0f, 0.25f, 0.5f}) {
    eye.SetPosition({start.x, start.y + (CameraController::kSunkHeight - start.y) * f, start.z});
    const std::string when = f == 0.0f ? " lies off the screen" : " leaves the screen before half the water time has run";
    for (const TileInfo& t : r.tiles)
      if (!tileOff.count(t.index) && !onScreen(tiles[static_cast<size_t>(t.index)]->placement().position())) {
        tileOff.insert(t.index);
        add("board", TileName(t.index, &r) + when);
      }
    for (size_t i = 0; i < rings.size(); ++i)
      if (!ringOff.count(static_cast<int>(i)) && !onScreen(rings[i]->placement().position())) {
        ringOff.insert(static_cast<int>(i));
        add("rings", "ring " + std::to_string(i) + when);
      }
  }
  eye.SetPosition(start);
}

std::string Counts(const std::vector<int>& values) {
  std::string s;
  for (size_t i = 0; i < values.size(); ++i) s += (i ? ", " : "") + std::to_string(values[i]);
  return s;
}

void CheckPuzzle(LevelReport& r, int number, const Add& add) {
  r.solution = Solve(MakePuzzle(r));
  r.solved = true;
  const Solution& s = r.solution;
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
      for (int t : c.path)
        if (const TileInfo* ti = r.Tile(t); ti && IsGround(ti->kind)) ground.push_back(t);
      needs += std::string("; ") + ColourName(c.colour) + " needs " + std::to_string(c.capacity) + " on tiles " +
               (ground.empty() ? std::string("(none)") : Counts(ground));
    }
    add("solution", "no layout of the rings wins (rings " + Counts(counts) + needs + ")");
    return;
  }
  if (number != 1 && s.allPlacements > 0) {
    const double chance = static_cast<double>(s.winningPlacements / s.allPlacements);
    if (chance > kMaxRandomWinChance)
      add("solution", "1 in " + Fixed(1.0 / chance, 1) +
                          " placements of the rings wherever they fit wins: the level asks for no thought");
  }
}

void CheckTutorial(LevelReport& r, const Add& add) {
  for (const ColourInfo& c : r.colours)
    if (c.colour != 0) add("tutorial", std::string("level 1 uses ") + ColourName(c.colour) + "; the tutorial level is green only");
  if (r.rings.size() != 1)
    add("tutorial", "level 1 holds " + std::to_string(r.rings.size()) +
                        " rings; it holds only the ring that the tutorial places (refused and displaced rings are "
                        "kept there, so a second ring can only confuse)");
  if (r.rings.empty()) return;
  const RingInfo& ring = r.rings.front();
  const TileInfo* t = r.Tile(kTutorialTile);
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
  bool has[3] = {false, false, false};
  for (const TileInfo& t : r.tiles)
    if (IsGround(t.kind)) has[static_cast<int>(t.kind)] = true;
  struct Kind {
    int code;
    int first;
  } kinds[3] = {{0, 1}, {1, 2}, {2, 4}};
  for (const Kind& k : kinds) {
    const char* name = KindName(static_cast<HexagonTypeEnum>(k.code));
    if (number < k.first && has[k.code])
      add("kinds", std::string("level ") + std::to_string(number) + " uses " + name + ", which the game introduces on level " +
                       std::to_string(k.first));
    if (number == k.first && !has[k.code])
      add("kinds", std::string("level ") + std::to_string(number) + " introduces " + name + " but has no " + name + " tile");
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Checking

LevelReport CheckLevel(const LevelSource& source) {
  LevelReport r;
  r.name = source.name;
  r.number = source.number;
  const Add add = [&r](const char* check, std::string message) { r.problems.push_back({check, std::move(message)}); };
  if (!source.text) {
    add("read", source.readError);
    return r;
  }
  Properties p;
  try {
    p = JsonModel().DeserializeJson(*source.text);
    ValidateLevel(p, board::kTileCount, kMaxRingCount, kMaxMainsPerBase);
  } catch (const LevelFormatError& e) {
    add("format", "field " + e.field + ": " + e.what());
    return r;
  }
  r.water = p.DurationOfWaterSinking;
  CheckRecords(p, r, add);

  auto game = StartGame(source, false);
  if (!game->error.empty()) {
    add("build", game->error);
    return r;
  }
  if (!game->scene().gameManager->levelLoadError.empty()) {
    add("build", game->scene().gameManager->levelLoadError);
    return r;
  }
  r.built = true;
  ReadGame(*game, r);
  CheckGeometry(*game, r, add);
  const int number = source.BuildNumber();
  CheckPuzzle(r, number, add);
  if (number == 1) CheckTutorial(r, add);
  CheckKinds(r, number, add);
  return r;
}

std::vector<Problem> CheckLevelSet(const std::vector<LevelSource>& sources) {
  std::vector<Problem> out;
  std::vector<int> missing;
  for (int n = 1; n <= kLevelFileCount; ++n)
    if (std::none_of(sources.begin(), sources.end(), [n](const LevelSource& s) { return s.number == n; }))
      missing.push_back(n);
  if (!missing.empty())
    out.push_back({"set", "level files " + Counts(missing) + " are missing; the game needs LevelData_1 to LevelData_" +
                              std::to_string(kLevelFileCount)});
  return out;
}

// ---------------------------------------------------------------------------------------------
// Playing

PlayReport PlayLevel(const LevelSource& source, const LevelReport& checked) {
  PlayReport out;
  out.name = source.name;
  out.number = source.number;
  const Add add = [&out](const char* check, std::string message) { out.problems.push_back({check, std::move(message)}); };
  if (!checked.built || !source.text) {
    add("play", "the level could not be built, so it cannot be played");
    return out;
  }
  // Level 1 is played as a new player meets it: the tutorial places its ring on tile 31.
  const bool tutorial = source.BuildNumber() == 1;
  if (tutorial) {
    Puzzle p = MakePuzzle(checked);
    p.pinned = {{0, kTutorialTile}};
    out.layout = Solve(p).layout;
  } else {
    out.layout = checked.solution.layout;
  }
  if (out.layout.empty()) {
    add("play", "the level has no winning layout to play");
    return out;
  }

  auto game = StartGame(source, tutorial);
  if (!game->error.empty()) {
    add("play", game->error);
    return out;
  }
  GameDriver& d = *game->driver;
  World& w = game->world();
  GameScene& scene = game->scene();
  GameManager& gm = *scene.gameManager;
  HexagonController& hc = *scene.hexagonController;
  CharactersController& cc = *scene.charactersController;
  if (!d.Click("Play")) {
    add("play", "the start screen shows no Play button (screen " + std::to_string(d.CurrentScreen()) + ")");
    return out;
  }
  d.Frames(1);
  const int coinsBefore = scene.uiManager->NumberOfCoin;
  const double start = w.time();

  for (size_t i = 0; i < out.layout.size(); ++i) {
    const int tile = out.layout[i];
    HexagonScript* h = hc.Hexagons[static_cast<size_t>(tile)];
    const size_t count = static_cast<size_t>(checked.rings[i].count);
    const std::string what = "ring " + std::to_string(i) + " (" + std::to_string(count) + ") on " + TileName(tile, &checked);
    if (tutorial && i == 0) {
      for (int f = 0; f < 6 * 60 && h->ShellCharactersThatTheHexagonHas.size() != count; ++f) d.Frames(1);
      if (h->ShellCharactersThatTheHexagonHas.size() != count) add("play", "the tutorial did not place " + what);
      continue;
    }
    if (!d.Throw(static_cast<int>(i), tile)) add("play", "the pointer could not carry " + what);
    if (h->ShellCharactersThatTheHexagonHas.size() != count)
      add("play", "the game did not take " + what + ": the tile holds " +
                      std::to_string(h->ShellCharactersThatTheHexagonHas.size()) + " shell characters");
  }
  for (int f = 0; f < 120 && !gm.startedGame; ++f) d.Frames(1);
  if (gm.startedGame) {
    out.decidedAt = w.time() - start;
    out.waterLeft = checked.water - out.decidedAt;
  } else {
    add("play", "every ring was thrown but the game took no decision");
  }

  struct Watch {
    int colour;
    HexagonScript* boat;
    Vec3 from;
    std::string outcome = "waiting";
  };
  std::vector<Watch> watches;
  for (int c = 0; c < 3; ++c)
    if (HexagonScript* boat = BoatOf(hc, c)) watches.push_back({c, boat, boat->placement().position()});
  auto resolved = [&] {
    for (Watch& wa : watches) {
      if (wa.outcome != "waiting") continue;
      if (wa.boat->IsTheBroken) wa.outcome = "sank";
      else if (wa.boat->BoatMoveSequence) wa.outcome = "sailed";
    }
    return std::all_of(watches.begin(), watches.end(), [](const Watch& wa) { return wa.outcome != "waiting"; });
  };
  const int limit = 150 * 60;
  for (int frame = 0; frame < limit; ++frame) {
    const bool boatsDone = resolved();
    if (boatsDone && out.settledAt < 0) out.settledAt = w.time() - start;
    const int screen = d.CurrentScreen();
    if (out.resultAt < 0 && (screen == 3 || screen == 4)) out.resultAt = w.time() - start;
    if (boatsDone && out.resultAt >= 0) break;
    d.Frames(1);
  }
  d.Seconds(1.0);  // a sailing boat is on its way by now
  resolved();
  out.screen = d.CurrentScreen();
  out.coins = scene.uiManager->NumberOfCoin - coinsBefore;

  const std::vector<CharacterScript*>* groups[3] = {&cc.greenCharacters, &cc.redCharacters, &cc.purpleCharacters};
  const std::vector<CharacterScript*>* mains[3] = {&cc.MainGreenCharacters, &cc.MainRedCharacters,
                                                   &cc.MainPurpleCharacters};
  const int aboard[3] = {cc.numberOfCharactersInTheGreenBoat, cc.numberOfCharactersInTheRedBoat,
                         cc.numberOfCharactersInThePurpleBoat};
  for (const Watch& wa : watches) {
    BoatOutcome b;
    b.colour = wa.colour;
    b.outcome = wa.outcome;
    b.moved = glm::length(wa.boat->placement().position() - wa.from);
    out.boats.push_back(b);
    const int picked = static_cast<int>(groups[wa.colour]->size() - mains[wa.colour]->size());
    const std::string detail = " (capacity " + std::to_string(wa.boat->BoatMaximumCapacity) + ", " +
                               std::to_string(picked) + " passengers picked up, " + std::to_string(aboard[wa.colour]) +
                               " aboard)";
    const std::string name = std::string("the ") + ColourName(wa.colour) + " boat (" +
                             TileName(BoatTile(checked, wa.colour)) + ")";
    if (wa.outcome == "sank") add("play", name + " sank" + detail);
    else if (wa.outcome == "waiting") add("play", name + " neither sailed nor sank within 150 s" + detail);
    else if (b.moved < 0.5f) add("play", name + " set sail but did not move away" + detail);
  }
  if (out.screen != 3)
    add("play", out.screen == 4 ? std::string("the fail screen came instead of the win screen")
                                : "no result screen came (screen " + std::to_string(out.screen) + ")");
  return out;
}

// ---------------------------------------------------------------------------------------------
// Reports

namespace {

nlohmann::json ProblemsJson(const std::vector<Problem>& problems) {
  nlohmann::json a = nlohmann::json::array();
  for (const Problem& p : problems) a.push_back({{"check", p.check}, {"message", p.message}});
  return a;
}

double WinChance(const Solution& s) {
  return s.allPlacements > 0 ? static_cast<double>(s.winningPlacements / s.allPlacements) : 0.0;
}

// "1 in 63", "1 in 5700": odds to two significant digits.
std::string Odds(double chance) {
  double odds = 1.0 / chance;
  if (odds >= 100) {
    const double unit = std::pow(10.0, std::floor(std::log10(odds)) - 1);
    odds = std::round(odds / unit) * unit;
  }
  return "1 in " + Fixed(odds, odds < 10 && odds != std::floor(odds) ? 1 : 0);
}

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
    s["randomWinChance"] = WinChance(r.solution);
    s["decoyRings"] = r.DecoyRings();
    nlohmann::json layout = nlohmann::json::array();
    for (size_t i = 0; i < r.solution.layout.size(); ++i)
      layout.push_back({{"ring", i}, {"tile", r.solution.layout[i]}});
    s["layout"] = layout;
    j["solution"] = s;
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

std::string DescribeCheck(const LevelReport& r) {
  std::string s = r.name + ": " + (r.ok() ? "ok" : "FAIL");
  if (r.built) {
    std::string colours;
    for (const ColourInfo& c : r.colours) colours += (colours.empty() ? "" : ", ") + std::string(ColourName(c.colour)) + " " + std::to_string(c.capacity);
    s += "  [" + colours + " | " + std::to_string(r.rings.size()) + (r.rings.size() == 1 ? " ring" : " rings");
    if (r.solved && r.solution.complete)
      s += " | " + std::to_string(r.solution.layouts) + (r.solution.layouts == 1 ? " layout" : " layouts");
    s += " | water " + std::to_string(r.water) + " s]";
  }
  s += "\n";
  for (const Problem& p : r.problems) s += "  " + p.check + ": " + p.message + "\n";
  return s;
}

std::string DescribeSolution(const LevelReport& r) {
  std::string s = r.name + ": ";
  if (!r.solved) return s + "not solved\n" + DescribeCheck(r);
  if (r.solution.layouts == 0) return s + "no winning layout\n";
  s += std::to_string(r.solution.layouts) + (r.solution.layouts == 1 ? " winning layout" : " winning layouts");
  const double chance = WinChance(r.solution);
  if (chance > 0) s += "; " + Odds(chance) + " placements wherever the rings fit wins";
  s += "\n";
  for (const ColourInfo& c : r.colours)
    s += std::string("  ") + ColourName(c.colour) + " path, base " + std::to_string(c.base) + " to boat " +
         std::to_string(c.boat) + " (capacity " + std::to_string(c.capacity) + "): " + PathText(c, r) + "\n";
  for (size_t i = 0; i < r.solution.layout.size(); ++i)
    s += "  ring " + std::to_string(i) + " (" + std::to_string(r.rings[i].count) + ") -> " +
         TileName(r.solution.layout[i], &r) + "\n";
  return s;
}

std::string DescribePlay(const PlayReport& r) {
  std::string s = r.name + ": " + (r.ok() ? "ok" : "FAIL") + "  [";
  for (const BoatOutcome& b : r.boats) s += std::string(ColourName(b.colour)) + " " + b.outcome + ", ";
  s += r.screen == 3 ? "win screen" : r.screen == 4 ? "fail screen" : "screen " + std::to_string(r.screen);
  s += ", +" + std::to_string(r.coins) + " coins";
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
  std::sort(f.begin(), f.end(), [](const std::string& a, const std::string& b) {
    auto rank = [](const std::string& k) { return k == "sand" ? 0 : k == "wood" ? 1 : 2; };
    return rank(a) < rank(b);
  });
  for (const ColourInfo& c : r.colours)
    if (c.colour != 0) f.push_back(std::string(ColourName(c.colour)) + " colour");
  if (r.BlackTiles() > 0) f.push_back("black tiles");
  bool blackOnPath = false, diagonal = false, threeWay = false;
  for (const ColourInfo& c : r.colours) {
    diagonal = diagonal || c.base / board::kColumns != c.boat / board::kColumns;
    for (int t : c.path)
      if (const TileInfo* ti = r.Tile(t); ti && ti->kind == HexagonTypeEnum::Black) blackOnPath = true;
  }
  for (const TileInfo& t : r.tiles) {
    int on = 0;
    for (const ColourInfo& c : r.colours) on += std::count(c.path.begin(), c.path.end(), t.index) > 0 ? 1 : 0;
    threeWay = threeWay || (IsGround(t.kind) && on >= 3);
  }
  if (blackOnPath) f.push_back("black tile on a path");
  if (diagonal) f.push_back("diagonal path");
  if (r.DecoyRings() > 0) f.push_back("decoy rings");
  if (r.SharedTiles() > 0) f.push_back("shared tile");
  if (r.SharedTiles() > 1) f.push_back("two shared tiles");
  if (r.SharedTiles() > 2) f.push_back("three shared tiles");
  if (threeWay) f.push_back("tile on three paths");
  return f;
}

}  // namespace

std::string LevelsTable(const std::vector<LevelReport>& reports) {
  std::string s =
      "# Hex Harbor levels\n\n"
      "Generated by `hexharbor-levels table` from the level files; every level passes `hexharbor-levels check`\n"
      "and `hexharbor-levels play`. *New* names what the level shows for the first time. *Decoys* are the\n"
      "rings that must go off the paths, *shared tiles* the ground tiles on two or more paths (they count\n"
      "for each). *Winning layouts* counts the distinct ways the path tiles can be filled to win (rings of\n"
      "equal count are alike, and which off-path tiles take the decoys does not matter). *Random win*\n"
      "is the chance that dropping every ring on any tile that takes it wins. *Water* is the time from\n"
      "Play until the island sinks; only the placing of the rings has to fit in it.\n\n"
      "| Level | New | Colours (boat capacity) | Ground tiles | Rings | Decoys | Shared tiles | Black tiles | "
      "Winning layouts | Random win | Water |\n"
      "|---:|---|---|---|---|---:|---:|---:|---:|---:|---:|\n";
  std::set<std::string> seen;
  for (const LevelReport& r : reports) {
    std::string colours, kinds, fresh;
    for (const ColourInfo& c : r.colours)
      colours += (colours.empty() ? "" : ", ") + std::string(ColourName(c.colour)) + " " + std::to_string(c.capacity);
    for (const std::string& f : Features(r))
      if (seen.insert(f).second) fresh += (fresh.empty() ? "" : ", ") + f;
    std::vector<int> counts;
    for (const RingInfo& ring : r.rings) counts.push_back(ring.count);
    int ground[3] = {0, 0, 0};
    for (const TileInfo& t : r.tiles)
      if (IsGround(t.kind)) ++ground[static_cast<int>(t.kind)];
    for (int k = 0; k < 3; ++k)
      if (ground[k])
        kinds += (kinds.empty() ? "" : ", ") + std::to_string(ground[k]) + " " + KindName(static_cast<HexagonTypeEnum>(k));
    const double chance = WinChance(r.solution);
    s += "| " + std::to_string(r.number) + " | " + (fresh.empty() ? "-" : fresh) + " | " + colours + " | " + kinds +
         " | " + Counts(counts) + " | " + std::to_string(r.DecoyRings()) + " | " + std::to_string(r.SharedTiles()) +
         " | " + std::to_string(r.BlackTiles()) + " | " + std::to_string(r.solution.layouts) + " | " +
         (chance > 0 ? Odds(chance) : std::string("-")) + " | " + std::to_string(r.water) + " s |\n";
  }
  return s;
}

}  // namespace hh::levels
