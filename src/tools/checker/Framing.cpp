// What the player must see while the water rises. The camera only sinks, at a fixed angle, so every
// point moves on the screen along a straight line as it goes down: a thing in the view at the start
// height and at the height of the sinking warning is in the view at every moment between. So both
// heights are checked, in every window shape the game is played in, against the part of the window
// below the top bar; and no waiting ring may cover any part of the island on the screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "model/GameConstants.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"
#include "platform/media/UI.h"
#include "presentation/CameraController.h"
#include "presentation/LabelSpace.h"
#include "presentation/NumberSpacing.h"
#include "presentation/PathAssist.h"
#include "presentation/UIManager.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/ScreensScene.h"
#include "tools/checker/DesignRules.h"
#include "tools/checker/LevelGame.h"
#include "tools/checker/LevelText.h"

namespace hh::levels {

namespace {

// A thing the player must see, as points of its outline in the world.
struct Look {
  std::string name;
  std::vector<Vec3> points;
  enum Part { Other, Boat, Base } part = Other;  // what the rule on boats and bases looks at
  int colour = -1;                              // of a boat or a base
};

// Labels face the camera: a rectangle in the camera's right and up directions.
void AddBillboard(Look& look, Vec3 centre, Vec2 half, const Placement& eye) {
  const Vec3 right = eye.right(), up = eye.up();
  for (float sx : {-1.0f, 1.0f})
    for (float sy : {-1.0f, 1.0f}) look.points.push_back(centre + right * (sx * half.x) + up * (sy * half.y));
}

// A number label: two glyphs at most, each about 0.7 of the font size wide and 0.75 high.
Vec2 TextHalfSize(const TextLabel& label) { return {label.size * 0.7f, label.size * 0.4f}; }

// A boat seen from above, about its tile's centre, bow along +y: the full beam from the stern to a
// little past the middle, then a bow narrowing to its tip.
std::vector<Vec2> BoatOutline() {
  const float widest = -kBoatLookStern + 0.55f * (kBoatLookBow + kBoatLookStern);
  std::vector<Vec2> out = {{-kBoatLookHalfWidth, -kBoatLookStern}, {kBoatLookHalfWidth, -kBoatLookStern}};
  for (int k = 0; k <= 4; ++k) {
    const float b = static_cast<float>(k) / 4.0f;
    const float z = widest + (kBoatLookBow - widest) * b;
    const float w = kBoatLookHalfWidth * std::sqrt(std::max(0.0f, 1.0f - b * b)) + 0.02f;
    out.push_back({w, z});
    out.push_back({-w, z});
  }
  return out;
}

void AddCircle(Look& look, Vec3 centre, float radius, float bottom, float top) {
  for (int k = 0; k < 16; ++k) {
    const float a = static_cast<float>(k) * (360.0f / 16.0f) * kDegToRad;
    const Vec3 p = centre + Vec3(radius * std::cos(a), 0.0f, radius * std::sin(a));
    look.points.push_back(p + Vec3(0, bottom, 0));
    look.points.push_back(p + Vec3(0, top, 0));
  }
}

// The island's looks: each tile's body, its boat, the characters on its base and its number label.
std::vector<Look> IslandLooks(Game& g, const LevelReport& r, const Placement& eye) {
  std::vector<Look> out;
  const auto& tiles = g.scene().hexagonController->Hexagons;
  for (const TileInfo& t : r.tiles) {
    if (t.kind == HexagonTypeEnum::none) continue;
    HexagonScript* h = tiles[static_cast<size_t>(t.index)];
    const Vec3 c = h->placement().position();
    const std::string tile = TileName(t.index, &r);

    Look body{tile, {}};
    if (IsBase(t.kind)) {
      body.part = Look::Base;
      body.colour = static_cast<int>(t.kind) - static_cast<int>(HexagonTypeEnum::GreenBase);
    }
    for (int k = 0; k < 6; ++k) {
      const float a = (30.0f + 60.0f * static_cast<float>(k)) * kDegToRad;
      const Vec3 corner = c + Vec3(board::kCircumradius * std::cos(a), 0.0f, board::kCircumradius * std::sin(a));
      body.points.push_back({corner.x, board::kWalkableHeight, corner.z});
      body.points.push_back({corner.x, kWaterSurfaceHeight, corner.z});
    }
    out.push_back(std::move(body));

    if (IsBoat(t.kind)) {
      Look boat{"the " + std::string(ColourName(static_cast<int>(t.kind) - static_cast<int>(HexagonTypeEnum::GreenBoat))) +
                    " boat (" + tile + ")", {}, Look::Boat,
                static_cast<int>(t.kind) - static_cast<int>(HexagonTypeEnum::GreenBoat)};
      const Vec3 f = h->placement().forward(), side = h->placement().right();
      const Vec3 ahead = glm::normalize(Vec3(f.x, 0, f.z)), across = glm::normalize(Vec3(side.x, 0, side.z));
      for (Vec2 q : BoatOutline())
        for (float y : {kWaterSurfaceHeight, kBoatLookTop})
          boat.points.push_back(Vec3(c.x, y, c.z) + across * q.x + ahead * q.y);
      out.push_back(std::move(boat));
    }
    if (IsBase(t.kind)) {
      Look people{"the group standing on " + tile, {}};
      for (const Placement* spot : h->CharacterSpawnPositions) {
        people.points.push_back(spot->position());
        people.points.push_back(spot->position() + Vec3(0, kCharacterLookHeight, 0));
      }
      out.push_back(std::move(people));
    }
    // Boats and bases always show their number; a ground tile shows the count of the ring on it.
    if ((IsGround(t.kind) || IsBase(t.kind) || IsBoat(t.kind)) && h->HexagonTextOfNumber) {
      Look label{"the label of " + tile, {}};
      Vec2 half = TextHalfSize(*h->HexagonTextOfNumber);
      if (h->CounterImage) half = glm::max(half, h->CounterImage->size * 0.5f);
      AddBillboard(label, h->HexagonTextOfNumber->placement().position(), half, eye);
      out.push_back(std::move(label));
    }
  }
  return out;
}

struct RingLooks {
  std::string name;
  Look ring, label;
};

std::vector<RingLooks> WaitingRings(Game& g, const LevelReport& r, const Placement& eye) {
  std::vector<RingLooks> out;
  const auto& rings = g.scene().simitController->createdSimits;
  for (size_t i = 0; i < rings.size(); ++i) {
    std::string name = "ring " + std::to_string(i);
    if (i < r.rings.size())
      name += " (row " + std::to_string(r.rings[i].row) + ", column " + std::to_string(r.rings[i].column) + ")";
    RingLooks looks{name, {name, {}}, {"the label of " + name, {}}};
    AddCircle(looks.ring, rings[i]->placement().position(), kRingLookRadius, kRingLookBottom, kRingLookTop);
    if (const TextLabel* text = rings[i]->NumberOfShellCharacterInSimitText)
      AddBillboard(looks.label, text->placement().position(), TextHalfSize(*text), eye);
    out.push_back(std::move(looks));
  }
  return out;
}

// ---- Screen geometry ------------------------------------------------------------------------------

// The convex hull of points on the screen, counter-clockwise.
std::vector<Vec2> Hull(std::vector<Vec2> p) {
  std::sort(p.begin(), p.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  if (p.size() < 3) return p;
  auto cross = [](Vec2 o, Vec2 a, Vec2 b) { return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x); };
  std::vector<Vec2> h(2 * p.size());
  size_t k = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], p[i]) <= 0) --k;
    h[k++] = p[i];
  }
  for (size_t i = p.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], p[i - 1]) <= 0) --k;
    h[k++] = p[i - 1];
  }
  h.resize(k - 1);
  return h;
}

std::vector<Vec2> ScreenHull(const Camera& cam, const Look& look) {
  std::vector<Vec2> p;
  for (Vec3 w : look.points) {
    const Vec3 s = cam.ToScreen(w);
    p.push_back({s.x, s.y});
  }
  return Hull(std::move(p));
}

// Two convex polygons overlap unless some edge of one separates them.
bool Overlap(const std::vector<Vec2>& a, const std::vector<Vec2>& b) {
  auto separated = [](const std::vector<Vec2>& p, const std::vector<Vec2>& q) {
    for (size_t i = 0; i < p.size(); ++i) {
      const Vec2 e = p[(i + 1) % p.size()] - p[i];
      const Vec2 n(e.y, -e.x);  // outward for a counter-clockwise polygon
      const float limit = glm::dot(n, p[i]);
      if (std::all_of(q.begin(), q.end(), [&](Vec2 v) { return glm::dot(n, v) >= limit; })) return true;
    }
    return false;
  };
  if (a.size() < 3 || b.size() < 3) return false;
  return !separated(a, b) && !separated(b, a);
}

std::string List(const std::vector<std::string>& items, const char* last = " and ") {
  std::string s;
  for (size_t i = 0; i < items.size(); ++i) s += (i == 0 ? "" : i + 1 == items.size() ? last : ", ") + items[i];
  return s;
}

}  // namespace

const std::vector<WindowShape>& WindowShapes() {
  static const std::vector<WindowShape> shapes = {
      {"9:16", 9.0f / 16.0f}, {"9:19.5", 9.0f / 19.5f}, {"3:4", 3.0f / 4.0f}, {"16:9", 16.0f / 9.0f}};
  return shapes;
}

float WarningHeight(float startHeight, int waterSeconds) {
  if (waterSeconds <= kSinkingWarningSeconds) return startHeight;
  const float done = static_cast<float>(waterSeconds - kSinkingWarningSeconds) / static_cast<float>(waterSeconds);
  return startHeight + (CameraController::kSunkHeight - startHeight) * done;
}

namespace {

// A little room inside the window's edges, so nothing is cut off at the very border.
constexpr float kMargin = 12.0f;
// How far off the middle an island may sit, as a share of the screen's width.
constexpr float kCentreTolerance = 0.1f;

// A label as the screen shows it: its box for the camera where it is now, and whether it shows only
// at the start (the promotion bubble goes after 5 s).
struct DrawnLabel {
  std::string name;
  std::function<LabelBox(const Camera&)> box;
  bool startOnly = false;
  bool sum = false;  // a path sum, which the game places clear of the rest
};

// What every framing rule works on: the camera, the moments it is checked at and the level's looks.
class Framing {
 public:
  // `startHeight`: the camera's height at the start when it has sunk since (the rings are laid while
  // it sinks); `during`: what the game is doing, for the messages ("while ... ").
  Framing(Game& g, LevelReport& r, const Add& add, float startHeight = -1.0f, std::string during = {})
      : g_(g), r_(r), add_(add), cam_(*g.world().mainCamera()), eye_(cam_.placement()), saved_(eye_.position()),
        start_(saved_.x, startHeight > 0 ? startHeight : saved_.y, saved_.z), savedAspect_(cam_.viewAspect),
        during_(std::move(during)), island_(IslandLooks(g, r, eye_)), rings_(WaitingRings(g, r, eye_)) {
    const float warning = WarningHeight(start_.y, r.water);
    moments_.push_back({"at the start", start_.y});
    if (warning != start_.y) moments_.push_back({"by the sinking warning", warning});
    for (const Look& l : island_) all_.push_back(&l);
    for (const RingLooks& l : rings_) {
      all_.push_back(&l.ring);
      if (!l.label.points.empty()) all_.push_back(&l.label);
    }
  }
  ~Framing() {
    eye_.SetPosition(saved_);
    cam_.viewAspect = savedAspect_;
  }
  Framing(const Framing&) = delete;
  Framing& operator=(const Framing&) = delete;

  void InView();
  void Centred();
  void ClearOfThePlayButton();
  void ClearOfTheRuleLines();
  void BoatsApart();
  void RingsClearOfTheIsland();
  void SumsInView();
  // The pairs it finds are added to `reported` (when given) and not said again; `sumsOnly`: only
  // the pairs with a path sum in them.
  void LabelsApart(std::set<std::string>* reported = nullptr, bool sumsOnly = false);

 private:
  struct Moment {
    const char* when;
    float height;
  };
  // At each moment, the window shapes in which `fails` holds: "WHEN [(camera at height H)] in SHAPES
  // windows", one entry per moment with any.
  std::vector<std::string> WhenFailing(const std::function<bool(const Moment&)>& fails, bool sayHeight);
  bool OutOfView(const LabelBox& box) const;
  // The labels on the screen with the camera at `m` (the path sums placed for the window now).
  std::vector<DrawnLabel> Labels();
  void Add(const std::string& message) { add_("framing", message); }

  Game& g_;
  LevelReport& r_;
  const levels::Add& add_;
  Camera& cam_;
  Placement& eye_;
  const Vec3 saved_, start_;
  const float savedAspect_;
  const std::string during_;
  const std::vector<Look> island_;
  const std::vector<RingLooks> rings_;
  std::vector<Moment> moments_;
  std::vector<const Look*> all_;
};

std::vector<std::string> Framing::WhenFailing(const std::function<bool(const Moment&)>& fails, bool sayHeight) {
  std::vector<std::string> when;
  for (const Moment& m : moments_) {
    eye_.SetPosition({start_.x, m.height, start_.z});
    std::vector<std::string> shapes;
    for (const WindowShape& shape : WindowShapes()) {
      cam_.viewAspect = shape.aspect;
      if (fails(m)) shapes.push_back(shape.name);
    }
    if (!shapes.empty())
      when.push_back(std::string(m.when) + (sayHeight ? " (camera at height " + Fixed(m.height) + ")" : std::string()) +
                     " in " + List(shapes) + " windows");
  }
  eye_.SetPosition(start_);
  cam_.viewAspect = cam_.aspect();
  return when;
}

bool Framing::OutOfView(const LabelBox& box) const {
  const ScreenArea v = cam_.VisibleArea();
  return box.lo.x < v.min.x + kMargin || box.hi.x > v.max.x - kMargin || box.lo.y < v.min.y + kMargin ||
         box.hi.y > std::min(v.max.y, kTopBarBottom) - kMargin;
}

// Every look stays in the view below the top bar.
void Framing::InView() {
  for (const Look* look : all_) {
    const auto when = WhenFailing(
        [&](const Moment&) {
          const ScreenArea v = cam_.VisibleArea();
          return std::any_of(look->points.begin(), look->points.end(), [&](Vec3 p) {
            const Vec3 s = cam_.ToScreen(p);
            return s.z <= cam_.nearClip || s.x < v.min.x + kMargin || s.x > v.max.x - kMargin ||
                   s.y < v.min.y + kMargin || s.y > std::min(v.max.y, kTopBarBottom) - kMargin;
          });
        },
        true);
    if (!when.empty()) Add(look->name + " leaves the view below the top bar " + List(when, ", and "));
  }
}

// The island sits in the middle of the screen: the camera looks along the board's middle column,
// so an island built off to one side shows off to that side.
void Framing::Centred() {
  eye_.SetPosition(start_);
  cam_.viewAspect = cam_.aspect();
  float lo = 1e9f, hi = -1e9f;
  for (const Look* look : all_)
    for (Vec3 p : look->points) {
      const float x = cam_.ToScreen(p).x;
      lo = std::min(lo, x);
      hi = std::max(hi, x);
    }
  const float off = (lo + hi) * 0.5f - cam_.screenWidth * 0.5f;
  if (std::fabs(off) > kCentreTolerance * cam_.screenWidth)
    Add("the island's middle lies " + std::to_string(static_cast<int>(std::lround(std::fabs(off)))) + " px " +
        (off < 0 ? "left" : "right") + " of the screen's middle (of " +
        std::to_string(static_cast<int>(cam_.screenWidth)) +
        "); build it around column 3 of the even rows");
}

// The start screen's Play button lies over the water below the island, never over any of it.
void Framing::ClearOfThePlayButton() {
  eye_.SetPosition(start_);
  const Vec2 half(kPlayButtonWidth * 0.5f + kMargin, kPlayButtonHeight * 0.5f + kMargin);
  const Vec2 lo = Vec2(kPlayButtonX, kPlayButtonY) - half, hi = Vec2(kPlayButtonX, kPlayButtonY) + half;
  const std::vector<Vec2> play = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (const Look* look : all_)
    if (Overlap(ScreenHull(cam_, *look), play)) Add(look->name + " lies under the Play button of the start screen");
}

// The play screen's rule lines lie in the water below the rings while the water rises.
void Framing::ClearOfTheRuleLines() {
  const Vec2 low(kScreenWidth * 0.5f - kRuleLineWidth * 0.5f - kMargin, kRuleBandBottom - kMargin);
  const Vec2 high(kScreenWidth * 0.5f + kRuleLineWidth * 0.5f + kMargin, kRuleBandTop + kMargin);
  const std::vector<Vec2> band = {low, {high.x, low.y}, high, {low.x, high.y}};
  for (const Look* look : all_) {
    const auto when = WhenFailing([&](const Moment&) { return Overlap(ScreenHull(cam_, *look), band); }, false);
    if (!when.empty()) Add(look->name + " lies under the play screen's rule lines " + List(when, ", and "));
  }
}

// Each boat stands clear of every other boat and of every base on the screen, in every window
// shape, so that the player can tell whose boat is whose and what waits where. What the eye reads
// as a boat is its outline at the height of the tiles' tops, and a base is its tile's top: a near
// boat's gunwale always hides a little of the waterline of a boat two rows behind it, which is
// no overlap.
void Framing::BoatsApart() {
  std::vector<Look> boats, bases;
  for (const Look& l : island_) {
    if (l.part == Look::Other) continue;
    Look top{l.name, {}, l.part, l.colour};
    for (Vec3 p : l.points)
      if (p.y == (l.part == Look::Base ? board::kWalkableHeight : kWaterSurfaceHeight))
        top.points.push_back({p.x, board::kWalkableHeight, p.z});
    (l.part == Look::Boat ? boats : bases).push_back(std::move(top));
  }
  for (size_t i = 0; i < boats.size(); ++i) {
    std::vector<const Look*> others;
    for (size_t j = i + 1; j < boats.size(); ++j) others.push_back(&boats[j]);
    for (const Look& b : bases) others.push_back(&b);
    for (const Look* other : others) {
      const auto when = WhenFailing(
          [&](const Moment&) { return Overlap(ScreenHull(cam_, boats[i]), ScreenHull(cam_, *other)); }, false);
      if (!when.empty())
        Add(boats[i].name + " overlaps " + (other->part == Look::Base ? "the base on " : "") + other->name +
            " on the screen " + List(when, ", and ") + "; boats stand clear of other boats and bases");
    }
  }
}

// A waiting ring sits clear of the island on the screen, so it is never read as lying on a tile.
void Framing::RingsClearOfTheIsland() {
  for (const RingLooks& ring : rings_) {
    std::string covered;
    const char* when = "";
    for (const Moment& m : moments_) {
      eye_.SetPosition({start_.x, m.height, start_.z});
      std::vector<Vec2> ringHull = ScreenHull(cam_, ring.ring);
      if (!ring.label.points.empty()) {
        std::vector<Vec2> both = ringHull;
        for (Vec2 q : ScreenHull(cam_, ring.label)) both.push_back(q);
        ringHull = Hull(std::move(both));
      }
      for (const Look& l : island_)
        if (Overlap(ringHull, ScreenHull(cam_, l))) {
          covered = l.name;
          break;
        }
      if (!covered.empty()) {
        when = m.when;
        break;
      }
    }
    if (!covered.empty())
      Add(ring.name + " covers " + covered + " on the screen " + when + "; waiting rings lie clear of the island");
  }
  eye_.SetPosition(start_);
}

std::vector<DrawnLabel> Framing::Labels() {
  std::vector<DrawnLabel> out;
  // The boats' numbers and the sums go where the game puts them for this window.
  if (NumberSpacing* spacing = g_.scene().numberSpacing) spacing->Space(cam_);
  const auto& tiles = g_.scene().hexagonController->Hexagons;
  // Boats' and bases' numbers, and the count of a ground tile that holds a ring.
  for (const TileInfo& t : r_.tiles) {
    if (t.kind == HexagonTypeEnum::none) continue;
    const HexagonScript* h = tiles[static_cast<size_t>(t.index)];

    const TextLabel* number = h->HexagonTextOfNumber;
    if (!number || number->text.empty() || !number->object->shownInTree()) continue;
    out.push_back({"the number of " + TileName(t.index, &r_),
                   [number, badge = h->CounterImage](const Camera& c) { return NumberBox(c, *number, badge); }});
  }
  if (PathAssist* assist = g_.scene().pathAssist) {
    const Vec3 now = eye_.position();
    assist->PlaceSums(cam_);
    eye_.SetPosition(now);
    for (int c = 0; c < 3; ++c) {
      const TextLabel* sum = assist->SumLabels[c];
      if (!sum || !sum->object->shown() || sum->text.empty()) continue;
      out.push_back({"the " + std::string(ColourName(c)) + " path's sum",
                     [sum, at = sum->placement().position()](const Camera& cam) {
                       return SumBox(cam, at, sum->text, sum->size);
                     },
                     false, true});
    }
  }
  const auto& rings = g_.scene().simitController->createdSimits;
  for (size_t i = 0; i < rings.size(); ++i)
    if (const TextLabel* text = rings[i]->NumberOfShellCharacterInSimitText;
        text && !text->text.empty() && text->object->shownInTree())
      out.push_back({"the label of ring " + std::to_string(i), [text](const Camera& c) {
                       return TextBox(c, text->placement().position(), text->text, text->size);
                     }});
  const UIManager* ui = g_.scene().uiManager;
  if (const ScreenRect* rect = ui ? ui->ShownPromotionPanel() : nullptr)
    out.push_back({"the \"" + ui->HexagonPromotionLabel->text + "\" bubble",
                   [box = BubbleBox(rect->position, rect->size)](const Camera&) { return box; }, true});
  return out;
}

// With the assist on, each path's sum stays in the view below the top bar.
void Framing::SumsInView() {
  for (int c = 0; c < 3; ++c) {
    const std::string name = "the " + std::string(ColourName(c)) + " path's sum";
    const auto when = WhenFailing(
        [&](const Moment&) {
          for (const DrawnLabel& l : Labels())
            if (l.name == name) return OutOfView(l.box(cam_));
          return false;
        },
        true);
    if (!when.empty()) Add(name + " (with the assist on) leaves the view below the top bar " + List(when, ", and "));
  }
}

// No label covers another: boats' and bases' numbers, the counts of tiles that hold a ring, the
// path sums, the waiting rings' labels and the promotion bubble at the start.
void Framing::LabelsApart(std::set<std::string>* reported, bool sumsOnly) {
  // "A and B": the moments they overlap at, each with its window shapes.
  std::map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>> pairs;
  for (const Moment& m : moments_) {
    eye_.SetPosition({start_.x, m.height, start_.z});
    for (const WindowShape& shape : WindowShapes()) {
      cam_.viewAspect = shape.aspect;
      const std::vector<DrawnLabel> labels = Labels();
      std::vector<LabelBox> boxes;
      for (const DrawnLabel& l : labels) boxes.push_back(l.box(cam_));
      for (size_t i = 0; i < labels.size(); ++i)
        for (size_t j = i + 1; j < labels.size(); ++j) {
          if ((labels[i].startOnly || labels[j].startOnly) && m.height != start_.y) continue;
          if (sumsOnly && !labels[i].sum && !labels[j].sum) continue;
          if (boxes[i].Overlaps(boxes[j])) {
            auto& when = pairs[labels[i].name + " and " + labels[j].name];
            if (when.empty() || when.back().first != m.when) when.push_back({m.when, {}});
            when.back().second.push_back(shape.name);
          }
        }
    }
  }
  eye_.SetPosition(saved_);
  cam_.viewAspect = cam_.aspect();
  for (const auto& [which, moments] : pairs) {
    if (reported && !reported->insert(which).second) continue;
    std::vector<std::string> when;
    for (const auto& [moment, shapes] : moments) when.push_back(moment + " in " + List(shapes) + " windows");
    Add(which + " overlap on the screen " + (during_.empty() ? "" : "while " + during_ + ", ") + List(when, ", and ") +
        "; no label covers another");
  }
}

}  // namespace

void CheckFraming(Game& g, LevelReport& r, const Add& add) {
  if (!g.world().mainCamera()) return;
  Framing f(g, r, add);
  f.InView();
  f.Centred();
  f.ClearOfThePlayButton();
  f.ClearOfTheRuleLines();
  f.BoatsApart();
  f.RingsClearOfTheIsland();
  f.SumsInView();
  f.LabelsApart();
}

void CheckLabelsWhileLaying(Game& g, LevelReport& r, const Add& add) {
  const std::vector<int>& layout = r.solution.layout;
  const Camera* camera = g.world().mainCamera();
  if (!camera || layout.empty() || layout.size() > r.rings.size()) return;
  const float startHeight = camera->placement().position().y;
  GameDriver& d = *g.driver;
  if (!d.Click("Play")) return;
  d.Frames(1);
  std::set<std::string> reported;
  std::string laid;
  for (size_t i = 0; i < layout.size(); ++i) {
    const std::string ring = "ring " + std::to_string(i) + " (" + std::to_string(r.rings[i].count) + ") is on " +
                             TileName(layout[i], &r);
    if (!d.Throw(static_cast<int>(i), layout[i])) {
      add("framing", "the pointer could not lay " + ring + " of the winning layout");
      return;
    }
    laid = laid.empty() ? ring : laid + ", " + ring;
    Framing f(g, r, add, startHeight, "the winning layout is laid (" + laid + ")");
    f.LabelsApart(&reported, true);
  }
}

}  // namespace hh::levels
