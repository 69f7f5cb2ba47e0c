// What the player must see while the water rises. The camera only sinks, at a fixed angle, so every
// point moves on the screen along a straight line as it goes down: a thing in the view at the start
// height and at the height of the sinking warning is in the view at every moment between. So both
// heights are checked, in every window shape the game is played in, against the part of the window
// below the top bar; and no waiting ring may cover any part of the island on the screen.
#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/BoardLayout.h"
#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "model/GameConstants.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"
#include "presentation/CameraController.h"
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
    for (int k = 0; k < 6; ++k) {
      const float a = (30.0f + 60.0f * static_cast<float>(k)) * kDegToRad;
      const Vec3 corner = c + Vec3(board::kCircumradius * std::cos(a), 0.0f, board::kCircumradius * std::sin(a));
      body.points.push_back({corner.x, board::kWalkableHeight, corner.z});
      body.points.push_back({corner.x, kWaterSurfaceHeight, corner.z});
    }
    out.push_back(std::move(body));

    if (IsBoat(t.kind)) {
      Look boat{"the boat on " + tile, {}};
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

void CheckFraming(Game& g, LevelReport& r, const Add& add) {
  Camera* cam = g.world().mainCamera();
  if (!cam) return;
  Placement& eye = cam->placement();
  const Vec3 start = eye.position();
  const float savedAspect = cam->viewAspect;
  const std::vector<Look> island = IslandLooks(g, r, eye);
  const std::vector<RingLooks> rings = WaitingRings(g, r, eye);

  struct Moment {
    const char* when;
    float height;
  };
  const float warning = WarningHeight(start.y, r.water);
  std::vector<Moment> moments = {{"at the start", start.y}};
  if (warning != start.y) moments.push_back({"by the sinking warning", warning});

  std::vector<const Look*> all;
  for (const Look& l : island) all.push_back(&l);
  for (const RingLooks& l : rings) {
    all.push_back(&l.ring);
    if (!l.label.points.empty()) all.push_back(&l.label);
  }
  // A little room inside the window's edges, so nothing is cut off at the very border.
  constexpr float kMargin = 12.0f;
  // How far off the middle an island may sit, as a share of the screen's width.
  constexpr float kCentreTolerance = 0.1f;
  // At each moment, the window shapes in which `fails` holds: "WHEN [(camera at height H)] in SHAPES
  // windows", one entry per moment with any.
  const auto whenFailing = [&](const std::function<bool()>& fails, bool sayHeight) {
    std::vector<std::string> when;
    for (const Moment& m : moments) {
      eye.SetPosition({start.x, m.height, start.z});
      std::vector<std::string> shapes;
      for (const WindowShape& shape : WindowShapes()) {
        cam->viewAspect = shape.aspect;
        if (fails()) shapes.push_back(shape.name);
      }
      if (!shapes.empty())
        when.push_back(std::string(m.when) + (sayHeight ? " (camera at height " + Fixed(m.height) + ")" : std::string()) +
                       " in " + List(shapes) + " windows");
    }
    return when;
  };
  for (const Look* look : all) {
    const auto when = whenFailing(
        [&] {
          const ScreenArea v = cam->VisibleArea();
          return std::any_of(look->points.begin(), look->points.end(), [&](Vec3 p) {
            const Vec3 s = cam->ToScreen(p);
            return s.z <= cam->nearClip || s.x < v.min.x + kMargin || s.x > v.max.x - kMargin ||
                   s.y < v.min.y + kMargin || s.y > std::min(v.max.y, kTopBarBottom) - kMargin;
          });
        },
        true);
    if (!when.empty()) add("framing", look->name + " leaves the view below the top bar " + List(when, ", and "));
  }

  // The island sits in the middle of the screen: the camera looks along the board's middle column,
  // so an island built off to one side shows off to that side.
  {
    eye.SetPosition(start);
    cam->viewAspect = cam->aspect();
    float lo = 1e9f, hi = -1e9f;
    for (const Look* look : all)
      for (Vec3 p : look->points) {
        const float x = cam->ToScreen(p).x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
      }
    const float off = (lo + hi) * 0.5f - cam->screenWidth * 0.5f;
    if (std::fabs(off) > kCentreTolerance * cam->screenWidth)
      add("framing", "the island's middle lies " + std::to_string(static_cast<int>(std::lround(std::fabs(off)))) +
                         " px " + (off < 0 ? "left" : "right") + " of the screen's middle (of " +
                         std::to_string(static_cast<int>(cam->screenWidth)) +
                         "); build it around column 3 of the even rows");
  }

  // The start screen's Play button lies over the water below the island, never over any of it.
  eye.SetPosition(start);
  const Vec2 half(kPlayButtonWidth * 0.5f + kMargin, kPlayButtonHeight * 0.5f + kMargin);
  const Vec2 lo = Vec2(kPlayButtonX, kPlayButtonY) - half, hi = Vec2(kPlayButtonX, kPlayButtonY) + half;
  const std::vector<Vec2> play = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
  for (const Look* look : all)
    if (Overlap(ScreenHull(*cam, *look), play))
      add("framing", look->name + " lies under the Play button of the start screen");

  // The play screen's rule lines lie in the water below the rings while the water rises.
  {
    const Vec2 low(kScreenWidth * 0.5f - kRuleLineWidth * 0.5f - kMargin, kRuleBandBottom - kMargin);
    const Vec2 high(kScreenWidth * 0.5f + kRuleLineWidth * 0.5f + kMargin, kRuleBandTop + kMargin);
    const std::vector<Vec2> band = {low, {high.x, low.y}, high, {low.x, high.y}};
    for (const Look* look : all) {
      const auto when = whenFailing([&] { return Overlap(ScreenHull(*cam, *look), band); }, false);
      if (!when.empty()) add("framing", look->name + " lies under the play screen's rule lines " + List(when, ", and "));
    }
    cam->viewAspect = cam->aspect();
  }

  // A waiting ring sits clear of the island on the screen, so it is never read as lying on a tile.
  for (const RingLooks& ring : rings) {
    std::string covered;
    const char* when = "";
    for (const Moment& m : moments) {
      eye.SetPosition({start.x, m.height, start.z});
      auto hull = [&](const Look& l) { return ScreenHull(*cam, l); };
      std::vector<Vec2> ringHull = hull(ring.ring);
      if (!ring.label.points.empty()) {
        std::vector<Vec2> both = ringHull;
        for (Vec2 q : hull(ring.label)) both.push_back(q);
        ringHull = Hull(std::move(both));
      }
      for (const Look& l : island)
        if (Overlap(ringHull, hull(l))) {
          covered = l.name;
          break;
        }
      if (!covered.empty()) {
        when = m.when;
        break;
      }
    }
    if (!covered.empty())
      add("framing", ring.name + " covers " + covered + " on the screen " + when +
                       "; waiting rings lie clear of the island");
  }

  eye.SetPosition(start);
  cam->viewAspect = savedAspect;
}

}  // namespace hh::levels
