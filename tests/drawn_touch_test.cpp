// What a player touches is what is drawn: a tap anywhere on a tile's top, on the shell characters
// standing on it or on its number badge takes back that tile's ring and never another's, though
// the tiles' collision boxes reach higher than their drawn tops; and a ring held over the island
// lands on the tile it is seen over, on every row.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "board/BoardLayout.h"
#include "board/HexagonScript.h"
#include "characters/CharacterScript.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"
#include "platform/physics/Physics.h"
#include "rings/DragDrop.h"
#include "scene/TileDrawnShape.h"
#include "test_support/GameFixture.h"

using namespace hh;
using namespace hh::test;

namespace {

// Rows of sand, one behind the other; three rings, so that two placed decide nothing. Ring 1 carries
// one shell character, which stands in the middle of its tile and covers no other tile's top.
LevelSpec Rows() {
  LevelSpec l;
  l.water = 120;
  l.tiles = {{2, 2, S}, {2, 3, S}, {2, 4, S}, {3, 2, S}, {3, 3, S}, {3, 4, S}, {4, 2, S}, {4, 3, S},
             {4, 4, S}, {5, 2, S}, {5, 3, S}, {6, 3, GB, 0, 1}, {1, 3, GBo, 4}};
  l.rings = {{8, 2, 5}, {8, 3, 1}, {8, 4, 2}};
  return l;
}

class DrawnTouch : public GameFixture {
 protected:
  void SetUp() override {
    WriteLevel(1, Rows());
    Boot({{"LevelDataCount", 1}, {"ShowingLevelDataCount", 2}, {"Sand", 1}});
    ASSERT_TRUE(driver->Click("Play"));
    driver->Frames(10);
  }
  bool Holds(int tile, int ring) {
    return Tile(tile)->ThrownSimit == driver->Ring(ring) && !Tile(tile)->ShellCharactersThatTheHexagonHas.empty();
  }
  void Place(int ring, int tile) {
    ASSERT_TRUE(driver->Throw(ring, tile)) << "ring " << ring << " onto tile " << tile;
    driver->Seconds(1.0);
    ASSERT_TRUE(Holds(tile, ring)) << "ring " << ring << " is on tile " << tile;
  }
  Vec2 Screen(Vec3 p) { return driver->ScreenPoint(p); }
};

// With ring 0 on tile 23 and ring 1 on tile 31 in front of it, a tap on any point of 23 as drawn
// gives back ring 0 and leaves ring 1 where it is.
TEST_F(DrawnTouch, ATapOnWhatIsDrawnOfATileTakesBackItsRing) {
  constexpr int kBack = 23, kFront = 31;
  // Points of the back tile as drawn, in world space: read anew before each tap, since the camera
  // sinks and every placing brings new shell characters.
  using Where = std::function<Vec3()>;
  std::vector<std::pair<std::string, Where>> points;
  const Vec3 top = GameDriver::DrawnTop(kBack);
  points.push_back({"middle of the top", [top] { return top; }});
  // Across the whole top, out to near its corners and its flat sides.
  for (int k = 0; k < 6; ++k) {
    const float corner = (90.0f + 60.0f * k) * kDegToRad, flat = corner + 30.0f * kDegToRad;
    const float r = TileDrawnShape::TopCircumradius() * 0.85f, a = 0.5f * 0.85f;
    points.push_back({"towards corner " + std::to_string(k),
                      [=] { return top + Vec3(r * std::cos(corner), 0, r * std::sin(corner)); }});
    points.push_back({"towards side " + std::to_string(k), [=] { return top + Vec3(a * std::cos(flat), 0, a * std::sin(flat)); }});
  }
  for (size_t i = 0; i < 5; ++i)
    points.push_back({"shell character " + std::to_string(i), [this, i] {
      const auto& standing = Tile(kBack)->ShellCharactersThatTheHexagonHas;
      return standing[i % standing.size()]->placement().position() + Vec3(0, 0.35f, 0);
    }});
  points.push_back({"the number badge", [this] { return Tile(kBack)->CounterImage->placement().position(); }});

  Place(1, kFront);
  int hiddenPoints = 0;
  for (const auto& [name, where] : points) {
    SCOPED_TRACE(name);
    if (!Holds(kBack, 0)) {
      Place(0, kBack);
      if (HasFatalFailure()) return;
    }
    // A point of the top hidden behind the front tile's shell character is that character's.
    const Vec3 eye = world().mainCamera()->object->placement.position();
    const Ray sight{eye, where() - eye};
    bool hidden = false;
    RayHit h;
    for (const CharacterScript* c : Tile(kFront)->ShellCharactersThatTheHexagonHas)
      hidden = hidden || (PhysicsWorld::RayBox(sight, glm::length(where() - eye), *c->CharacterBoxColider, h));
    if (hidden) {
      ++hiddenPoints;
      continue;
    }
    driver->TapAt(Screen(where()));
    driver->Frames(2);
    EXPECT_FALSE(Holds(kBack, 0)) << "ring 0 is taken back";
    EXPECT_TRUE(driver->Ring(0)->object->shownInTree());
    ASSERT_TRUE(Holds(kFront, 1)) << "ring 1 stays on the tile in front";
  }
  EXPECT_LE(hiddenPoints, 3) << "the front tile's one character hides little of the back tile";
  // And the front tile answers for itself.
  driver->Tap(kFront);
  driver->Frames(2);
  EXPECT_FALSE(Holds(kFront, 1));
}

// Steered until it is drawn over the middle of a tile's top, a ring lands there, on every row, by
// every row; the tile that lights up is that tile alone.
TEST_F(DrawnTouch, AHeldRingLandsOnTheTileItIsSeenOver) {
  for (const int tile : {16, 17, 18, 24, 30, 31, 32, 37, 38}) {
    SCOPED_TRACE("tile " + std::to_string(tile));
    ASSERT_TRUE(driver->Press(0));
    ASSERT_TRUE(driver->Drag(tile));
    const Vec3 ring = driver->held()->placement().position();
    const Vec2 drawn = Screen(ring), middle = Screen(GameDriver::DrawnTop(tile));
    EXPECT_LT(glm::length(drawn - middle), 3.0f) << "drawn over the middle of the top";
    EXPECT_TRUE(Tile(tile)->HighlightRenderer->object->shownInTree()) << "the tile is lit";
    for (int other = 0; other < board::kTileCount; ++other) {
      if (other == tile) continue;
      EXPECT_FALSE(Tile(other)->HighlightRenderer->object->shownInTree()) << "tile " << other << " lit";
    }
    driver->Release();
    driver->Seconds(0.5);
    EXPECT_TRUE(Holds(tile, 0));
    driver->Tap(tile);
    driver->Frames(2);
    ASSERT_FALSE(Holds(tile, 0));
  }
}

}  // namespace
