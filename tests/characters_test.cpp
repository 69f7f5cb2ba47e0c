// Characters: the pool, the queues on the bases, shell characters, walking, falling and boarding.
// The scenes are headless islands of a few real tiles with real contacts and navigation; a few
// lambdas stand in for the game flow (subscribed before the pool is filled, as the game does).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "board/HexagonScript.h"
#include "characters/CharacterScript.h"
#include "characters/CharactersController.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/navigation/DetourNavSurface.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"
#include "scene/CharacterTemplate.h"
#include "scene/SceneAssets.h"
#include "test_support/Near.h"
#include "test_support/FrameCap.h"

using namespace hh;

namespace {

using Role = WhoIsThisCharacterEnum;
using Kind = HexagonTypeEnum;

// Tile (4,3) lands on the world origin. Columns are 1 apart in x, odd rows shift half a tile to
// the right, and a higher row number means a smaller z. Tile (5,2) gives x = -1 + 0.5 = -0.5 and z
// = -0.866, which is exactly 1 from the origin, so touching neighbours are equally far apart along
// a row and across rows.
Vec3 TileCentre(int row, int column) {
  return Vec3(static_cast<float>(column - 3) + (row % 2 != 0 ? 0.5f : 0.0f), 0.0f,
              static_cast<float>(4 - row) * 0.866f);
}

// Height is left out because characters stand above the tile centres and drop far below them when
// they fall; only the place on the ground plane is compared.
float FlatDistance(Vec3 a, Vec3 b) { return glm::length(Vec2(a.x - b.x, a.z - b.z)); }

// One raise of BoatFullAction. The flag is stored as raised, so a boat settled with free places is
// recorded too, with full == false. The time is world time, which lets a test measure the delay
// after the last place was taken.
struct BoatReport {
  HexagonScript* boat;
  bool full;
  double time;
};

struct TileReport {
  HexagonScript* tile;
  CharacterScript* character;
  bool stillTouching;  // the character's box still overlapped the tile's box when it reported
};

// A small island: tiles built as the game builds them, the character controller with the real
// template, and a stand-in for the game flow.
class CharacterScene {
 public:
  // The order matters: a character takes over the controller's subscribers when it is created, so
  // SubscribeFlow has to run before CharacterCreator. The controller's fields are also filled in
  // before WakeUpPending. Pass 0 to start with an empty pool and let the test create the
  // characters itself.
  explicit CharacterScene(int poolSize = 50) {
    world.SetNavigation(
        std::make_unique<Navigation>(std::make_unique<DetourNavSurface>(), 1.0f / std::sqrt(3.0f), 0.25f));
    SceneObject* g = world.CreateObject("CharactersController");
    controller = g->Add<CharactersController>();
    controller->CharacterSpeed = kCharacterSpeed;
    controller->CharacterPref = MakeCharacterTemplate(assets);
    controller->CharacterGreenMaterial = assets.MakeMaterial("CharacterGreen", {0.2f, 0.8f, 0.3f, 1});
    controller->CharacterRedMaterial = assets.MakeMaterial("CharacterRed", {0.9f, 0.2f, 0.2f, 1});
    controller->CharacterPurpleMaterial = assets.MakeMaterial("CharacterPurple", {0.6f, 0.3f, 0.8f, 1});
    SubscribeFlow();
    world.WakeUpPending();
    world.RunFrame();
    if (poolSize > 0) controller->CharacterCreator(poolSize);
  }

  // Makes (once) and configures the tile at (row, column).
  HexagonScript* Tile(int row, int column, Kind kind, int capacity = 0) {
    // The slot is a reference into the map: operator[] inserts a null pointer for new coordinates,
    // and assigning the built tile fills that entry. A second call with the same coordinates finds
    // the tile and only sets its kind and capacity again.
    HexagonScript*& slot = tiles[{row, column}];
    if (!slot) slot = BuildTile(row, column);
    slot->SetHexagonProperties(kind, capacity);
    if (IsBase(kind)) bases[kind] = slot;
    if (IsBoat(kind)) boats[kind] = slot;
    // Repeated for every tile, so the controller knows a boat as soon as it is made and tests may
    // build their tiles in any order.
    RestoreBoats();
    return slot;
  }

  // The game flow hands the controller the level's boats before placing main characters.
  void RestoreBoats() {
    // A colour without a boat yields null, and the count is checked first because at() throws on
    // an absent key. The boat map outlives a reset, so the same call gives the boats back to the
    // controller for the next level.
    auto boatOf = [&](Kind k) { return boats.count(k) ? boats.at(k) : nullptr; };
    controller->GreenBoat = boatOf(Kind::GreenBoat);
    controller->RedBoat = boatOf(Kind::RedBoat);
    controller->PurpleBoat = boatOf(Kind::PurpleBoat);
  }

  // The board's path analysis from a base to its boat.
  void AnalysePath(Kind base, HexagonScript* boat) {
    bases.at(base)->CalculationOfHexagonsAboveThePathsOfTheMainCharacters(boat->placement().position());
  }

  // A straight green lane along row 4: base at column 1, ground at 2 and 3, the boat at 4.
  void GreenLane(int boatCapacity) {
    // The four centres lie at x = -2, -1, 0 and 1 with z = 0, so a group walks straight along +x.
    Tile(4, 1, Kind::GreenBase);
    Tile(4, 2, Kind::Sand);
    Tile(4, 3, Kind::Sand);
    HexagonScript* boat = Tile(4, 4, Kind::GreenBoat, boatCapacity);
    AnalysePath(Kind::GreenBase, boat);
  }

  // Returns just the characters added by this call: the old list size marks where they begin, so a
  // second call for another base doesn't hand back the first group.
  std::vector<CharacterScript*> PlaceMains(Kind base, int count) {
    const size_t before = controller->mainCharacters.size();
    controller->CharacterQueueEditor(count, base, bases.at(base)->CharacterSpawnPositions);
    // A placed character waits for the walkable surface before it moves to its spawn place. These
    // frames let that wait end, so callers find the characters standing on the base with their
    // agents enabled.
    world.RunFrames(3);
    return {controller->mainCharacters.begin() + static_cast<long>(before), controller->mainCharacters.end()};
  }

  void StartGroup(Kind base) {
    // Cleared for each group, since two paths may share a tile. If green was the last to accept
    // the shared tile, red's report of the same tile would otherwise be dropped as a repeat.
    lastAccepted = nullptr;
    controller->StartCharactersMovement(base);
  }

  // Runs frames until the condition holds, the world time is used up or the frame cap ends the
  // loop. The condition is tested after a frame, not before the first one, so at least one frame
  // normally passes even if it already holds. A condition that stays false turns this into a plain
  // wait.
  bool RunUntil(const std::function<bool()>& done, double seconds) {
    const double end = world.time() + seconds;
    FrameCap cap(seconds);
    while (world.time() < end && cap.Next()) {
      world.RunFrame();
      if (done()) return true;
    }
    // Asked once more, so a call whose loop ran no frame still gives the true state.
    return done();
  }

  // What the game's reset does for this subsystem: tweens cleared, then the characters.
  void ResetLevel() {
    // The tiles and their path analysis stay as they are, but the controller's boat pointers are
    // null afterwards. A test that goes on to another level calls RestoreBoats before its group
    // walks.
    world.tweens().KillAll();
    controller->ResetCharacters();
  }

  // Declared first and therefore destroyed last, after the assets and the containers of raw
  // pointers into it. Those pointers own nothing.
  World world{WorldServices{}};
  SceneAssets assets;
  CharactersController* controller = nullptr;
  // Keyed by (row, column), in the same order as the arguments of Tile.
  std::map<std::pair<int, int>, HexagonScript*> tiles;
  std::map<Kind, HexagonScript*> bases;
  std::map<Kind, HexagonScript*> boats;

  // Game flow stand-in.
  bool parkOnBoatFull = true;
  // The tile most recently passed to UseShellCharacters. The main characters of a group leave a
  // tile one after another and each reports it; the first report is used and the ones that follow
  // for the same tile are ignored. Only the latest tile is remembered, not the whole history.
  HexagonScript* lastAccepted = nullptr;
  std::vector<BoatReport> boatFull;
  std::vector<HexagonScript*> sinks;
  std::vector<CharacterScript*> falls;
  std::vector<TileReport> reports;

 private:
  HexagonScript* BuildTile(int row, int column) {
    // With seven columns to a row each tile gets its own number: (4,3) becomes 4 * 7 + 3 = 31.
    // This holds for columns 0 to 6.
    SceneObject* g = world.CreateObject("Hexagon " + std::to_string(row * 7 + column));
    g->layer = 7;
    g->placement.SetPosition(TileCentre(row, column));
    auto* box = g->Add<CollisionBox>();
    // The footprint equals the spacing of the tiles, 1 in x and 0.866 in z, so neighbouring boxes
    // meet edge to edge and a walking character passes from one straight into the next. With its
    // centre at 0.05 the box spans heights -0.5 to 0.6, which includes the standing height of
    // 0.25.
    box->size = Vec3(1.0f, 1.1f, 0.866f);
    box->center = Vec3(0.0f, 0.05f, 0.0f);
    box->enabled = false;
    auto* obstacle = g->Add<NavObstacle>();
    SceneObject* visible = world.CreateObject("Hexagon", &g->placement);
    visible->SetShown(false);
    SceneObject* label = world.CreateObject("Number", &g->placement);
    auto* text = label->Add<TextLabel>();
    text->text = "0";
    label->SetShown(false);
    // The script is added after the parts it refers to, and its fields are filled in before
    // WakeUpPending below, so it wakes with its box, obstacle, label and spawn places in place.
    auto* h = g->Add<HexagonScript>();
    h->Hexagon = visible;
    h->HexagonCollider = box;
    h->navigationObstacle = obstacle;
    h->HexagonTextOfNumber = text;
    // 12 standing places inside the hexagon and the box: the centre, then two rings (the first six
    // are an agent's width apart).
    for (int k = 0; k < 12; ++k) {
      SceneObject* spot = world.CreateObject("Spawn " + std::to_string(k), &g->placement);
      Vec3 p(0.0f, 0.25f, 0.0f);
      // Index 0 stays in the centre. Indices 1 to 5 are 72 degrees apart at radius 0.25, starting
      // straight along +z.
      if (k >= 1 && k <= 5) {
        const float a = static_cast<float>(k - 1) * 72.0f * kDegToRad;
        p.x = 0.25f * std::sin(a), p.z = 0.25f * std::cos(a);
      } else if (k >= 6) {
        // Indices 6 to 11 are 60 degrees apart at radius 0.4. The 30 degree start keeps the ring
        // inside the box: index 6 lies at x = 0.2, z = 0.346, below the half depth of 0.433,
        // whereas a start at 0 degrees would put z at 0.4, much nearer the edge.
        const float a = (static_cast<float>(k - 6) * 60.0f + 30.0f) * kDegToRad;
        p.x = 0.4f * std::sin(a), p.z = 0.4f * std::cos(a);
      }
      // The place is an offset from the tile, its parent, so the spots belong to the tile wherever
      // it stands.
      spot->placement.offset = p;
      h->CharacterSpawnPositions.push_back(&spot->placement);
    }
    world.WakeUpPending();
    return h;
  }

  // Only the three main roles have a base. Passengers and shell characters keep Kind::none, which
  // is not among the stored bases, and so get null, as does a main character whose base was not
  // built.
  HexagonScript* BaseOf(Role role) const {
    Kind base = Kind::none;
    if (role == Role::BaseGreenCharacter) base = Kind::GreenBase;
    if (role == Role::BaseRedCharacter) base = Kind::RedBase;
    if (role == Role::BasePurpleCharacter) base = Kind::PurpleBase;
    auto it = bases.find(base);
    return it == bases.end() ? nullptr : it->second;
  }

  // The handlers capture this scene by pointer, so it must stay where it is for as long as the
  // controller can raise actions.
  void SubscribeFlow() {
    controller->QueryIfCharactersCanGetCharactersFromThisHexagonAction.Add(
        [this](HexagonScript* tile, CharacterScript* c) {
          // Recorded ahead of every check below, and the overlap is measured at this very moment,
          // because the character has moved on by the time a test looks.
          reports.push_back(
              {tile, c, PhysicsWorld::BoxesOverlap(*c->CharacterBoxColider, *tile->HexagonCollider)});
          if (tile == lastAccepted) return;
          HexagonScript* base = BaseOf(c->whoIsThis);
          if (!base) return;
          const auto& path = base->TheHexagonsAboveThePathsOfTheMainCharacters;
          // A tile that is not on the path of the reporting character's own base gives it no
          // passengers, even if the character touched its box in passing.
          if (std::find(path.begin(), path.end(), tile) == path.end()) return;
          lastAccepted = tile;
          controller->UseShellCharacters(tile, c);
        });
    controller->BoatFullAction.Add([this](HexagonScript* boat, bool full) {
      // Recorded before the group is parked. Parking follows every raise, also one with full ==
      // false; tests that need the characters to keep walking or to keep their agents switch it
      // off.
      boatFull.push_back({boat, full, world.time()});
      if (parkOnBoatFull) controller->BoatFull(boat);
    });
    controller->TheBoatWillSinkAction.Add([this](HexagonScript* boat) { sinks.push_back(boat); });
    controller->FallingCharacterAction.Add([this](CharacterScript* c) {
      falls.push_back(c);
      auto& mains = controller->mainCharacters;
      // Drops a main character from mainCharacters and changes nothing for a shell character or
      // passenger, which is not in that list. The colour groups are left alone here.
      mains.erase(std::remove(mains.begin(), mains.end(), c), mains.end());
    });
  }
};

// Exactly one entry counts as queued, so a character returned to the pool twice fails this check
// just like one that was not returned.
bool Queued(const CharactersController& cc, const CharacterScript* c) {
  return std::count(cc.availableCharacters.begin(), cc.availableCharacters.end(), c) == 1;
}

// Compares the boxes as they are now, independent of the contact events that the characters
// themselves react to.
bool Touches(const CharacterScript* c, const HexagonScript* tile) {
  return PhysicsWorld::BoxesOverlap(*c->CharacterBoxColider, *tile->HexagonCollider);
}

// The full state of a character that is ready for reuse: hidden, without a role colour, agent off,
// fall flag cleared and back under the controller. The position is compared with zero because the
// controller object stands at the origin. The checks are EXPECTs, so one call shows every part
// that a reset left behind.
void ExpectPooled(const CharactersController& cc, const CharacterScript* c) {
  EXPECT_TRUE(Queued(cc, c));
  EXPECT_FALSE(c->object->shown());
  EXPECT_EQ(c->whoIsThis, Role::ShellCharacter);
  EXPECT_FALSE(c->NavigationAgent->enabled());
  EXPECT_FALSE(c->oneFalling);
  EXPECT_EQ(c->CharacterRenderer->material, c->DefaultMaterial);
  EXPECT_EQ(c->placement().parent(), &cc.placement());
  ExpectNear(c->placement().position(), Vec3(0.0f));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// The pool

TEST(CharacterPool, CreatorPutsHiddenCopiesAtTheBackOfThePool) {
  CharacterScene s(0);
  CharactersController& cc = *s.controller;
  // Zero and negative counts are accepted and create nothing.
  cc.CharacterCreator(0);
  cc.CharacterCreator(-3);
  EXPECT_TRUE(cc.availableCharacters.empty());
  EXPECT_TRUE(cc.createdAllCharacters.empty());

  cc.CharacterCreator(3);
  cc.CharacterCreator(2);
  ASSERT_EQ(cc.availableCharacters.size(), 5u);
  ASSERT_EQ(cc.createdAllCharacters.size(), 5u);
  for (size_t i = 0; i < 5; ++i) {
    CharacterScript* c = cc.createdAllCharacters[i];
    // Both lists hold the characters in order of creation across the two calls, so the second
    // batch of 2 sits behind the first batch of 3.
    EXPECT_EQ(cc.availableCharacters[i], c) << i;
    EXPECT_FALSE(c->object->shown());
    EXPECT_EQ(c->object->layer, 2);
    EXPECT_EQ(c->whoIsThis, Role::ShellCharacter);
    EXPECT_EQ(c->thisIsPattent, &cc.placement());
    EXPECT_EQ(c->placement().parent(), &cc.placement());
    EXPECT_FLOAT_EQ(c->NavigationAgent->speed(), kCharacterSpeed);
  }
}

TEST(CharacterPool, NewCharactersGetTheSubscribersOfThatMoment) {
  CharacterScene s(0);
  CharactersController& cc = *s.controller;
  cc.CharacterCreator(1);
  CharacterScript* early = cc.createdAllCharacters.back();
  int lateQueries = 0, lateSinks = 0;
  // Added to the controller after the first character exists. A character copies the subscribers
  // when it is created and is not linked to the controller's list, so only the second character
  // can reach these two handlers.
  cc.QueryIfCharactersCanGetCharactersFromThisHexagonAction.Add(
      [&](HexagonScript*, CharacterScript*) { ++lateQueries; });
  cc.TheBoatWillSinkAction.Add([&](HexagonScript*) { ++lateSinks; });
  cc.CharacterCreator(1);
  CharacterScript* late = cc.createdAllCharacters.back();

  // The stand-in records every raise; the handler added later reaches only the later character.
  early->TheBoatWillSinkAction(nullptr);
  EXPECT_EQ(lateQueries, 0);
  EXPECT_EQ(lateSinks, 0);
  EXPECT_EQ(s.sinks.size(), 1u);
  late->TheBoatWillSinkAction(nullptr);
  EXPECT_EQ(lateSinks, 1);
  EXPECT_EQ(s.sinks.size(), 2u);
  EXPECT_EQ(late->DetectedHexagonWithShellCharacterAction.Count(), 2u);
  EXPECT_EQ(early->DetectedHexagonWithShellCharacterAction.Count(), 1u);
}

// ---------------------------------------------------------------------------------------------
// Main characters on the bases

TEST(CharacterQueues, MainCharactersTakeTheFrontOfThePoolAndStandOnTheSpawnPlaces) {
  struct Case {
    Kind base, boat;
    Role role;
  } cases[] = {{Kind::GreenBase, Kind::GreenBoat, Role::BaseGreenCharacter},
               {Kind::RedBase, Kind::RedBoat, Role::BaseRedCharacter},
               {Kind::PurpleBase, Kind::PurpleBoat, Role::BasePurpleCharacter}};
  for (const Case& k : cases) {
    SCOPED_TRACE(ToString(k.base));
    CharacterScene s(12);
    CharactersController& cc = *s.controller;
    HexagonScript* base = s.Tile(4, 1, k.base);
    HexagonScript* boat = s.Tile(4, 3, k.boat, 3);
    // Only the boat is turned. A yaw of 90 on the main characters therefore shows that they take
    // their facing from the boat of their colour and not from the base, which keeps its default
    // angles.
    boat->placement().SetAngles({0, 90, 0});
    const std::vector<CharacterScript*> front(cc.availableCharacters.begin(), cc.availableCharacters.begin() + 4);

    const auto mains = s.PlaceMains(k.base, 4);
    ASSERT_EQ(mains, front);
    // 12 - 4 = 8. Placing main characters does not top up the pool, even when it falls to ten or
    // below; taking shell characters or passengers does.
    EXPECT_EQ(cc.availableCharacters.size(), 8u);
    const Material* colour = k.base == Kind::GreenBase ? cc.CharacterGreenMaterial
                             : k.base == Kind::RedBase ? cc.CharacterRedMaterial
                                                       : cc.CharacterPurpleMaterial;
    const auto& group = k.base == Kind::GreenBase ? cc.greenCharacters
                        : k.base == Kind::RedBase ? cc.redCharacters
                                                  : cc.purpleCharacters;
    const auto& mainList = k.base == Kind::GreenBase ? cc.MainGreenCharacters
                           : k.base == Kind::RedBase ? cc.MainRedCharacters
                                                     : cc.MainPurpleCharacters;
    EXPECT_EQ(group, front);
    EXPECT_EQ(mainList, front);
    for (size_t i = 0; i < mains.size(); ++i) {
      CharacterScript* c = mains[i];
      EXPECT_TRUE(c->object->shown());
      EXPECT_TRUE(c->NavigationAgent->enabled());
      EXPECT_EQ(c->whoIsThis, k.role);
      EXPECT_EQ(c->CharacterRenderer->material, colour);
      EXPECT_NEAR(c->placement().angles().y, 90.0f, 0.01f);
      ExpectNear(c->placement().position(), base->CharacterSpawnPositions[i]->position(), 0.02f);
    }
  }
}

// An empty request must leave the pool and the group lists alone, and must not fail when the
// returned range is empty.
TEST(CharacterQueues, ACountOfZeroTakesNothing) {
  CharacterScene s(5);
  s.Tile(4, 1, Kind::GreenBase);
  EXPECT_TRUE(s.PlaceMains(Kind::GreenBase, 0).empty());
  EXPECT_EQ(s.controller->availableCharacters.size(), 5u);
  EXPECT_TRUE(s.controller->greenCharacters.empty());
}

// A reset stops the character's pending wait for the walkable surface: otherwise, reused later as a
// passenger, it jumps to the spawn place of the level it was placed in.
TEST(CharacterQueues, AResetStopsTheCharactersPendingSpawnWait) {
  // The size of 11 decides who is reused. Nine main characters leave 2 in the pool, and the reset
  // puts the nine behind those 2. The next level uses one of the 2 as shell character and the
  // other as main character, so the first of the nine is at the front when the passenger is taken.
  // The top-up at that point adds new characters at the back and does not change this.
  CharacterScene s(11);
  CharactersController& cc = *s.controller;
  s.GreenLane(1);
  // Off the lane, about 2.65 from the shell tile, so a jump to its spawn places would go far
  // beyond the 0.8 allowed below.
  HexagonScript* far = s.Tile(2, 1, Kind::Sand);
  // Placed and reset before a single frame ran: their waits are still pending.
  cc.CharacterQueueEditor(9, Kind::GreenBase, far->CharacterSpawnPositions);
  CharacterScript* reused = cc.mainCharacters.front();
  s.ResetLevel();
  s.RestoreBoats();

  // Next level: the last of the old pool is taken, so the passenger copy is `reused`.
  HexagonScript* shellTile = s.tiles.at({4, 3});
  cc.SetShellCharacters(shellTile, 1);
  s.PlaceMains(Kind::GreenBase, 1);
  ASSERT_EQ(cc.availableCharacters.front(), reused);
  s.StartGroup(Kind::GreenBase);
  // Two in the group means the one main character plus the passenger it picked up.
  ASSERT_TRUE(s.RunUntil([&] { return cc.greenCharacters.size() == 2; }, 6.0));
  ASSERT_EQ(cc.greenCharacters[1], reused);

  float farthest = 0;
  for (int i = 0; i < 10; ++i) {
    s.world.RunFrame();
    // The largest distance over ten frames is kept, because a late jump could happen in any of
    // them and the character might have walked on by the last.
    farthest = std::max(farthest, FlatDistance(reused->placement().position(), shellTile->placement().position()));
  }
  EXPECT_LT(farthest, 0.8f);
  EXPECT_TRUE(s.RunUntil([&] { return !s.boatFull.empty(); }, 5.0));
  ASSERT_EQ(s.boatFull.size(), 1u);
  EXPECT_TRUE(s.boatFull[0].full);
}

// ---------------------------------------------------------------------------------------------
// Walking and stopping

TEST(CharacterWalk, AGroupWalksToItsBoatWithRunOn) {
  CharacterScene s;
  s.parkOnBoatFull = false;  // let every main character walk all the way
  s.GreenLane(3);
  HexagonScript* boat = s.controller->GreenBoat;
  const auto mains = s.PlaceMains(Kind::GreenBase, 3);
  s.StartGroup(Kind::GreenBase);
  // Checked before any frame runs: the Run flag is set by the start itself, not by the first
  // movement.
  for (CharacterScript* c : mains) EXPECT_TRUE(c->CharacterAnimation->Flag("Run"));
  EXPECT_TRUE(s.RunUntil(
      [&] {
        return std::all_of(mains.begin(), mains.end(), [&](CharacterScript* c) {
          return FlatDistance(c->placement().position(), boat->placement().position()) < 0.5f;
        });
      },
      6.0));
  for (CharacterScript* c : mains) EXPECT_NEAR(c->placement().position().y, 0.25f, 1e-3f);
}

TEST(CharacterWalk, TheDestinationIsTakenAtGroundHeight) {
  CharacterScene s;
  s.GreenLane(3);
  CharacterScript* c = s.PlaceMains(Kind::GreenBase, 1)[0];
  // The target is lifted by 5 units. Arrival is judged on the ground plane alone, and the height
  // check afterwards shows that the lift was ignored.
  const Vec3 target = s.tiles.at({4, 3})->placement().position() + Vec3(0, 5, 0);
  c->CharacterMove(target);
  EXPECT_TRUE(s.RunUntil([&] { return FlatDistance(c->placement().position(), target) < 0.05f; }, 5.0));
  EXPECT_NEAR(c->placement().position().y, 0.25f, 1e-3f);
}

TEST(CharacterWalk, StopAllCharactersHaltsAndTurnsRunOff) {
  CharacterScene s;
  s.GreenLane(3);
  const auto mains = s.PlaceMains(Kind::GreenBase, 2);
  s.StartGroup(Kind::GreenBase);
  s.world.RunSeconds(0.5);
  s.controller->StopAllCharacters();
  // The positions are taken right after the stop, without a frame in between, so any later drift
  // over the following second shows up.
  std::vector<Vec3> at;
  for (CharacterScript* c : mains) {
    EXPECT_TRUE(c->NavigationAgent->IsStopped());
    EXPECT_FALSE(c->CharacterAnimation->Flag("Run"));
    at.push_back(c->placement().position());
  }
  s.world.RunSeconds(1.0);
  for (size_t i = 0; i < mains.size(); ++i) ExpectNear(mains[i]->placement().position(), at[i], 0.02f);
}

TEST(CharacterWalk, AfterAResetOnlyCharactersCreatedSinceAreHalted) {
  // StopAllCharacters reaches the characters in createdAllCharacters, and a reset empties that
  // list. From a pool of 11, one shell character and ten main characters use up all the old ones;
  // the pickup then finds the pool empty and creates ten, the first of which becomes the
  // passenger. So the passenger can be halted and the ten main characters can't.
  CharacterScene s(11);
  CharactersController& cc = *s.controller;
  s.GreenLane(3);
  s.ResetLevel();
  s.RestoreBoats();
  // The old pool goes to one shell character and ten main characters; the passenger comes from
  // the ten created by the top-up, after the reset.
  cc.SetShellCharacters(s.tiles.at({4, 3}), 1);
  const auto mains = s.PlaceMains(Kind::GreenBase, 10);
  ASSERT_TRUE(cc.availableCharacters.empty());
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return cc.greenCharacters.size() == 11; }, 6.0));
  CharacterScript* passenger = cc.greenCharacters.back();
  ASSERT_EQ(cc.createdAllCharacters.size(), 10u);
  ASSERT_EQ(cc.createdAllCharacters.front(), passenger);

  cc.StopAllCharacters();
  EXPECT_TRUE(passenger->NavigationAgent->IsStopped());
  EXPECT_FALSE(passenger->CharacterAnimation->Flag("Run"));
  int stillWalking = 0;
  for (CharacterScript* c : mains) {
    // These came from before the reset, so the stop leaves both their agent and their Run flag
    // untouched.
    EXPECT_TRUE(c->CharacterAnimation->Flag("Run"));
    if (!c->NavigationAgent->IsStopped()) ++stillWalking;
  }
  EXPECT_EQ(stillWalking, 10);
}

// ---------------------------------------------------------------------------------------------
// The reset

TEST(CharacterReset, EveryCharacterReturnsToThePoolOnceInListOrder) {
  // Twenty is enough to avoid a top-up: 2 green, 1 red, 2 shell characters and 2 copies bring the
  // pool from 20 down to 13, and each take of a shell character or copy finds more than ten left.
  // The total of 20 after the reset is therefore exact.
  CharacterScene s(20);
  CharactersController& cc = *s.controller;
  s.GreenLane(3);
  s.Tile(6, 2, Kind::RedBase);
  s.Tile(5, 2, Kind::Sand);
  s.Tile(2, 1, Kind::Sand);
  const auto mains = s.PlaceMains(Kind::GreenBase, 2);
  const auto reds = s.PlaceMains(Kind::RedBase, 1);
  cc.SetShellCharacters(s.tiles.at({2, 1}), 2);
  const std::vector<CharacterScript*> shells = cc.shellCharacters;
  cc.UseShellCharacters(s.tiles.at({2, 1}), mains[0]);  // two green copies
  // The first two entries of the green group are its main characters; the copies follow them.
  const std::vector<CharacterScript*> copies(cc.greenCharacters.begin() + 2, cc.greenCharacters.end());
  const std::vector<CharacterScript*> pool(cc.availableCharacters.begin(), cc.availableCharacters.end());
  ASSERT_EQ(copies.size(), 2u);
  s.world.RunSeconds(0.5);

  s.ResetLevel();
  // The untouched pool keeps its place at the front. Behind it come the shell characters, the
  // green main characters, their copies and last the red ones. The order matters because the front
  // of the pool decides who is used next.
  std::vector<CharacterScript*> expected = pool;
  for (auto* list : {&shells, &mains, &copies, &reds})
    for (CharacterScript* c : *list) expected.push_back(c);
  EXPECT_EQ(std::vector<CharacterScript*>(cc.availableCharacters.begin(), cc.availableCharacters.end()),
            expected);
  EXPECT_EQ(cc.availableCharacters.size(), 20u);
  for (CharacterScript* c : cc.availableCharacters) ExpectPooled(cc, c);
  EXPECT_TRUE(cc.createdAllCharacters.empty());
  EXPECT_TRUE(cc.mainCharacters.empty());
  EXPECT_TRUE(cc.greenCharacters.empty());
  EXPECT_TRUE(cc.MainRedCharacters.empty());
  EXPECT_TRUE(cc.shellCharacters.empty());
  EXPECT_EQ(cc.GreenBoat, nullptr);
  EXPECT_FALSE(cc.disableCharacterCloning);
  EXPECT_EQ(cc.numberOfCharactersInTheGreenBoat, 0);
}

TEST(CharacterReset, TwoResetsInARowLeaveTheSamePool) {
  // Three main characters and two shell characters bring 15 down to 10, with 12 and 11 in the pool
  // before the two shell takes, so no new characters are added and the size stays comparable.
  CharacterScene s(15);
  CharactersController& cc = *s.controller;
  s.GreenLane(3);
  s.PlaceMains(Kind::GreenBase, 3);
  cc.SetShellCharacters(s.tiles.at({4, 3}), 2);
  s.ResetLevel();
  const std::vector<CharacterScript*> first(cc.availableCharacters.begin(), cc.availableCharacters.end());
  // The lists are already empty here, so this reset must neither queue anyone a second time nor
  // change the order.
  s.ResetLevel();
  EXPECT_EQ(std::vector<CharacterScript*>(cc.availableCharacters.begin(), cc.availableCharacters.end()), first);
  EXPECT_EQ(first.size(), 15u);
  for (CharacterScript* c : first) ExpectPooled(cc, c);
}

TEST(CharacterReset, AFallenMainCharacterIsBackInThePool) {
  CharacterScene s(12);
  CharactersController& cc = *s.controller;
  s.GreenLane(3);
  s.tiles.at({4, 2})->IsTheBroken = true;
  CharacterScript* c = s.PlaceMains(Kind::GreenBase, 1)[0];
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.falls.empty(); }, 4.0));
  // The drop is under way by now but not finished, so the reset has to stop it and undo a height
  // below the island.
  s.world.RunSeconds(1.0);
  ASSERT_TRUE(cc.mainCharacters.empty());  // the game flow dropped it
  // The character is no longer in mainCharacters, so the reset has to bring it back without
  // relying on that list.
  s.ResetLevel();
  ExpectPooled(cc, c);
  EXPECT_EQ(cc.availableCharacters.size(), 12u);
}

// ---------------------------------------------------------------------------------------------
// Shell characters

TEST(ShellCharacters, ARingLeavesItsShellCharactersOnTheStandingPlaces) {
  CharacterScene s(30);
  CharactersController& cc = *s.controller;
  HexagonScript* tile = s.Tile(4, 3, Kind::Stone);
  // A count of zero is allowed and takes nothing from the pool.
  cc.SetShellCharacters(tile, 0);
  EXPECT_TRUE(tile->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_EQ(cc.availableCharacters.size(), 30u);

  const std::vector<CharacterScript*> front(cc.availableCharacters.begin(), cc.availableCharacters.begin() + 12);
  // Twelve is the number of standing places on a tile, so each character gets its own place,
  // matched by index.
  cc.SetShellCharacters(tile, 12);
  EXPECT_EQ(tile->ShellCharactersThatTheHexagonHas, front);
  EXPECT_EQ(cc.shellCharacters, front);
  for (size_t i = 0; i < front.size(); ++i) {
    CharacterScript* c = front[i];
    EXPECT_TRUE(c->object->shown());
    EXPECT_EQ(c->whoIsThis, Role::ShellCharacter);
    EXPECT_FALSE(c->NavigationAgent->enabled());
    ExpectNear(c->placement().position(), tile->CharacterSpawnPositions[i]->position());
  }
  // They stand: no agent, so frames leave them where they are.
  s.world.RunSeconds(0.5);
  ExpectNear(front[5]->placement().position(), tile->CharacterSpawnPositions[5]->position());
}

// From a pool of 11: the first take leaves 10, so every later take is preceded by 10 new ones.
TEST(ShellCharacters, ThePoolIsToppedUpBeforeATakeWhenTenOrFewerAreLeft) {
  // For 3 placed: the first take finds 11 and leaves 10; the second finds 10, adds ten and leaves
  // 19; the third finds 19, adds none and leaves 18. In total 11 + 10 = 21 were created. The check
  // comes before each single take, not once per call.
  struct Case {
    int placed;
    size_t left, created;
  } cases[] = {{1, 10, 11}, {2, 19, 21}, {3, 18, 21}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.placed);
    CharacterScene s(11);
    CharactersController& cc = *s.controller;
    HexagonScript* tile = s.Tile(4, 3, Kind::Sand);
    const std::vector<CharacterScript*> old(cc.availableCharacters.begin(), cc.availableCharacters.end());
    cc.SetShellCharacters(tile, k.placed);
    EXPECT_EQ(cc.availableCharacters.size(), k.left);
    EXPECT_EQ(cc.createdAllCharacters.size(), k.created);
    // The queue is first-in first-out: the old characters go first.
    EXPECT_EQ(tile->ShellCharactersThatTheHexagonHas,
              std::vector<CharacterScript*>(old.begin(), old.begin() + k.placed));
  }
}

TEST(ShellCharacters, ATakenBackRingReturnsItsShellCharactersToThePool) {
  CharacterScene s(20);
  CharactersController& cc = *s.controller;
  HexagonScript* a = s.Tile(4, 2, Kind::Sand);
  HexagonScript* b = s.Tile(4, 3, Kind::Sand);
  HexagonScript* empty = s.Tile(4, 4, Kind::Sand);
  cc.SetShellCharacters(a, 2);
  cc.SetShellCharacters(b, 3);
  const std::vector<CharacterScript*> onA = a->ShellCharactersThatTheHexagonHas;
  const std::vector<CharacterScript*> onB = b->ShellCharactersThatTheHexagonHas;

  // A tile without shell characters changes neither list.
  cc.ReplaceShellCharactersOnHexagon(empty);
  EXPECT_EQ(cc.shellCharacters.size(), 5u);
  EXPECT_EQ(cc.availableCharacters.size(), 15u);

  cc.ReplaceShellCharactersOnHexagon(a);
  EXPECT_TRUE(a->ShellCharactersThatTheHexagonHas.empty());
  EXPECT_EQ(cc.shellCharacters, onB);
  // 20 - 5 = 15 were left, and the two from the first tile return behind them, at indices 15 and
  // 16, in the order they stood. The three on the other tile stay listed.
  ASSERT_EQ(cc.availableCharacters.size(), 17u);
  EXPECT_EQ(cc.availableCharacters[15], onA[0]);
  EXPECT_EQ(cc.availableCharacters[16], onA[1]);
  for (CharacterScript* c : onA) ExpectPooled(cc, c);
}

TEST(ShellCharacters, CopiesJoinTheGroupInOrderAndStartWhereTheShellCharactersStood) {
  CharacterScene s(20);
  CharactersController& cc = *s.controller;
  s.GreenLane(3);
  HexagonScript* tile = s.tiles.at({4, 2});
  ASSERT_EQ(tile->HowManyCharacterGroupsWillPassThrough, 1);
  CharacterScript* passer = s.PlaceMains(Kind::GreenBase, 1)[0];
  cc.SetShellCharacters(tile, 3);
  const std::vector<CharacterScript*> shells = tile->ShellCharactersThatTheHexagonHas;
  // Read after the shell characters were taken, so these are the next three in the pool, the ones
  // that must become the green copies. The shell characters themselves don't change into
  // passengers.
  const std::vector<CharacterScript*> next(cc.availableCharacters.begin(), cc.availableCharacters.begin() + 3);

  cc.UseShellCharacters(tile, passer);
  // The path analysis expected one group here, and this pickup uses it up. At zero the shell
  // characters are hidden.
  EXPECT_EQ(tile->HowManyCharacterGroupsWillPassThrough, 0);
  EXPECT_TRUE(cc.disableCharacterCloning);
  ASSERT_EQ(cc.greenCharacters.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    CharacterScript* copy = cc.greenCharacters[i + 1];
    EXPECT_EQ(copy, next[i]);
    EXPECT_EQ(copy->whoIsThis, Role::GreenCharacter);
    EXPECT_EQ(copy->CharacterRenderer->material, cc.CharacterGreenMaterial);
    EXPECT_TRUE(copy->object->shown());
    EXPECT_TRUE(copy->CharacterAnimation->Flag("Run"));
    EXPECT_LT(FlatDistance(copy->placement().position(), tile->CharacterSpawnPositions[i]->position()), 0.02f);
    // The last group to pass: the shell character vanishes but stays listed, outside the pool.
    EXPECT_FALSE(shells[i]->object->shown());
    EXPECT_FALSE(Queued(cc, shells[i]));
  }
  EXPECT_EQ(tile->ShellCharactersThatTheHexagonHas, shells);
  EXPECT_EQ(cc.shellCharacters, shells);
  // Copies join greenCharacters but not the list of main characters, which still holds just the
  // one that passed.
  EXPECT_EQ(cc.MainGreenCharacters.size(), 1u);
  // They walk off at once towards the boat.
  s.world.RunSeconds(0.5);
  for (size_t i = 1; i < 4; ++i)
    EXPECT_GT(cc.greenCharacters[i]->placement().position().x, tile->placement().position().x + 0.2f);
}

// Green walks along row 4, red along the diagonal from (6,2) to (2,4); both cross tile (4,3).
TEST(ShellCharacters, ATileOnTwoPathsFeedsBothGroupsAndEmptiesOnTheSecond) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  s.Tile(4, 1, Kind::GreenBase);
  s.Tile(4, 2, Kind::Sand);
  HexagonScript* shared = s.Tile(4, 3, Kind::Sand);
  s.Tile(4, 4, Kind::Sand);
  HexagonScript* greenBoat = s.Tile(4, 5, Kind::GreenBoat, 2);
  s.Tile(6, 2, Kind::RedBase);
  s.Tile(5, 2, Kind::Sand);
  s.Tile(3, 3, Kind::Sand);
  HexagonScript* redBoat = s.Tile(2, 4, Kind::RedBoat, 2);
  s.AnalysePath(Kind::GreenBase, greenBoat);
  s.AnalysePath(Kind::RedBase, redBoat);
  // One path analysis from each base counted this tile once, so two pickups are expected before
  // its shell characters disappear.
  ASSERT_EQ(shared->HowManyCharacterGroupsWillPassThrough, 2);

  s.PlaceMains(Kind::GreenBase, 2);
  s.PlaceMains(Kind::RedBase, 2);
  cc.SetShellCharacters(shared, 2);
  const std::vector<CharacterScript*> shells = shared->ShellCharactersThatTheHexagonHas;

  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.boatFull.empty(); }, 8.0));
  EXPECT_EQ(s.boatFull[0].boat, greenBoat);
  EXPECT_TRUE(s.boatFull[0].full);
  EXPECT_EQ(cc.greenCharacters.size(), 4u);
  EXPECT_EQ(shared->HowManyCharacterGroupsWillPassThrough, 1);
  // One group is still to come, so the shell characters remain visible after green has taken its
  // copies.
  for (CharacterScript* c : shells) EXPECT_TRUE(c->object->shown());

  s.StartGroup(Kind::RedBase);
  ASSERT_TRUE(s.RunUntil([&] { return s.boatFull.size() == 2; }, 8.0));
  EXPECT_EQ(s.boatFull[1].boat, redBoat);
  EXPECT_TRUE(s.boatFull[1].full);
  EXPECT_EQ(cc.redCharacters.size(), 4u);
  EXPECT_EQ(shared->HowManyCharacterGroupsWillPassThrough, 0);
  for (CharacterScript* c : shells) EXPECT_FALSE(c->object->shown());
  EXPECT_EQ(shared->ShellCharactersThatTheHexagonHas, shells);
  // Indices 0 and 1 are the red main characters; the two copies behind them carry the passenger
  // role.
  for (size_t i = 2; i < 4; ++i) EXPECT_EQ(cc.redCharacters[i]->whoIsThis, Role::RedCharacter);
  EXPECT_TRUE(s.sinks.empty());
}

// ---------------------------------------------------------------------------------------------
// Boarding

// Passengers picked up from the tile next to the boat, for a boat of capacity 3.
TEST(BoatEntry, ABoatOfThreeIsSettledByThePickedUpCount) {
  // Three passengers fill the boat. Two settle it with a free place, so the action is raised with
  // full == false. Four overfill it: the boat sinks and BoatFullAction is not raised at all.
  struct Case {
    int pickedUp;
    bool raisesFull, full, sinks;
    std::vector<std::string> labels;
  } cases[] = {
      {3, true, true, false, {"3", "2", "1", "0"}},
      {2, true, false, false, {"3", "2", "1"}},
      {4, false, false, true, {"3", "2", "1", "0"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.pickedUp);
    CharacterScene s;
    CharactersController& cc = *s.controller;
    s.GreenLane(3);
    HexagonScript* boat = cc.GreenBoat;
    s.PlaceMains(Kind::GreenBase, 1);
    cc.SetShellCharacters(s.tiles.at({4, 3}), k.pickedUp);
    s.StartGroup(Kind::GreenBase);

    std::vector<std::string> labels{boat->HexagonTextOfNumber->text};
    double lastPlaceTime = -1;
    const double end = s.world.time() + 8.0;
    FrameCap cap(8.0);
    // Runs the whole 8 seconds and does not stop at the first report, so a second raise or a late
    // sinking would still be noticed.
    while (s.world.time() < end && cap.Next()) {
      s.world.RunFrame();
      if (boat->HexagonTextOfNumber->text != labels.back()) {
        labels.push_back(boat->HexagonTextOfNumber->text);
        lastPlaceTime = s.world.time();
      }
    }
    // Seen once a frame: passengers that touch the boat in the same physics step take their places
    // within one frame, so a step of the count-down may pass unseen; it only ever goes down.
    EXPECT_EQ(labels.front(), k.labels.front());
    EXPECT_EQ(labels.back(), k.labels.back());
    for (size_t i = 1; i < labels.size(); ++i) EXPECT_LT(std::stoi(labels[i]), std::stoi(labels[i - 1]));
    // With four passengers the count stops at three: the free places stay at 0 and do not go
    // negative.
    EXPECT_EQ(boat->NumberOfCharactersBoatHexagonHas, 3 - std::min(3, k.pickedUp));
    EXPECT_EQ(cc.numberOfCharactersInTheGreenBoat, std::min(3, k.pickedUp));
    ASSERT_EQ(s.boatFull.size(), k.raisesFull ? 1u : 0u);
    if (k.raisesFull) {
      EXPECT_EQ(s.boatFull[0].boat, boat);
      EXPECT_EQ(s.boatFull[0].full, k.full);
      // The last passenger is counted a quarter of a second after it took its place.
      EXPECT_NEAR(s.boatFull[0].time - lastPlaceTime, 0.25, 0.02);
    }
    // Tests only whether the sinking was raised, not how often, and that each raise names this
    // boat.
    EXPECT_EQ(!s.sinks.empty(), k.sinks);
    for (HexagonScript* b : s.sinks) EXPECT_EQ(b, boat);
  }
}

TEST(BoatEntry, PassengersWinOnceCounted) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  s.parkOnBoatFull = false;
  s.GreenLane(3);
  s.PlaceMains(Kind::GreenBase, 1);
  cc.SetShellCharacters(s.tiles.at({4, 3}), 2);
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.boatFull.empty(); }, 8.0));
  // Index 0 is the main character, which takes no place, so the passengers start at 1.
  for (size_t i = 1; i < cc.greenCharacters.size(); ++i) {
    EXPECT_FALSE(cc.greenCharacters[i]->CharacterAnimation->Flag("Run"));
    EXPECT_TRUE(cc.greenCharacters[i]->CharacterAnimation->Flag("Win"));
  }
}

// A group that picked up nobody still settles its boat, once, when a main character reaches it;
// main characters never take a place.
TEST(BoatEntry, MainCharactersTakeNoPlaceAndAnEmptyGroupSettlesItsBoatOnce) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  s.parkOnBoatFull = false;
  s.GreenLane(3);
  HexagonScript* boat = cc.GreenBoat;
  const auto mains = s.PlaceMains(Kind::GreenBase, 3);
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.boatFull.empty(); }, 6.0));
  // The report comes with a main character on the boat, so it was not raised from a distance or by
  // a timer at the start of the walk.
  EXPECT_TRUE(std::any_of(mains.begin(), mains.end(), [&](CharacterScript* c) { return Touches(c, boat); }));
  // Time for the other two main characters to arrive as well; their contact must not settle the
  // boat a second time.
  s.world.RunSeconds(3.0);
  ASSERT_EQ(s.boatFull.size(), 1u);
  EXPECT_EQ(s.boatFull[0].boat, boat);
  EXPECT_FALSE(s.boatFull[0].full);
  EXPECT_EQ(boat->NumberOfCharactersBoatHexagonHas, 3);
  EXPECT_EQ(boat->HexagonTextOfNumber->text, "3");
  EXPECT_EQ(cc.numberOfCharactersInTheGreenBoat, 0);
  EXPECT_TRUE(s.sinks.empty());
}

TEST(BoatEntry, MainCharactersShownOnTheirBoatBeforeTheWalkSettleNothing) {
  CharacterScene s;
  // The boat is the tile at the world origin, where fresh characters are first shown.
  s.Tile(4, 1, Kind::GreenBase);
  s.Tile(4, 2, Kind::Sand);
  HexagonScript* boat = s.Tile(4, 3, Kind::GreenBoat, 2);
  // Called directly because PlaceMains would run frames of its own, and this test needs to control
  // the first physics step.
  s.controller->CharacterQueueEditor(2, Kind::GreenBase, s.bases.at(Kind::GreenBase)->CharacterSpawnPositions);
  // A physics step before their wait moves them to the base: they touch the boat.
  s.world.RunFrame(PhysicsWorld::kFixedStep);
  s.world.RunSeconds(1.0);
  EXPECT_TRUE(s.boatFull.empty());
  EXPECT_EQ(boat->NumberOfCharactersBoatHexagonHas, 2);
}

TEST(BoatEntry, APassengerIgnoresABoatOfAnotherColour) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  s.Tile(4, 1, Kind::GreenBase);
  s.Tile(4, 2, Kind::Sand);
  // The lane leads straight through the red boat on the way to the green one. Its single place
  // makes a wrong boarding visible at once: the label would go from 1 to 0.
  HexagonScript* redBoat = s.Tile(4, 3, Kind::RedBoat, 1);
  HexagonScript* greenBoat = s.Tile(4, 4, Kind::GreenBoat, 2);
  s.AnalysePath(Kind::GreenBase, greenBoat);
  s.PlaceMains(Kind::GreenBase, 1);
  cc.SetShellCharacters(s.tiles.at({4, 2}), 2);
  s.StartGroup(Kind::GreenBase);
  bool crossed = false;
  ASSERT_TRUE(s.RunUntil(
      [&] {
        for (size_t i = 1; i < cc.greenCharacters.size(); ++i)
          crossed = crossed || Touches(cc.greenCharacters[i], redBoat);
        return !s.boatFull.empty();
      },
      8.0));
  EXPECT_TRUE(crossed);
  EXPECT_EQ(redBoat->NumberOfCharactersBoatHexagonHas, 1);
  EXPECT_EQ(redBoat->HexagonTextOfNumber->text, "1");
  EXPECT_EQ(cc.numberOfCharactersInTheRedBoat, 0);
  EXPECT_TRUE(s.sinks.empty());
  EXPECT_EQ(s.boatFull[0].boat, greenBoat);
  EXPECT_TRUE(s.boatFull[0].full);
}

// A passenger pushed out of its boat's volume and walking back in keeps its one place.
TEST(BoatEntry, APassengerTakesOnePlaceHoweverOftenItEnters) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  // Parking would disable the passenger's agent, and the teleport and the second walk below depend
  // on it.
  s.parkOnBoatFull = false;
  s.GreenLane(2);
  HexagonScript* boat = cc.GreenBoat;
  s.PlaceMains(Kind::GreenBase, 1);
  cc.SetShellCharacters(s.tiles.at({4, 3}), 1);
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.boatFull.empty(); }, 8.0));
  CharacterScript* passenger = cc.greenCharacters.back();
  ASSERT_TRUE(passenger->tookAPlaceInTheBoat);

  // Two tiles back: that tile's box ends at x = -0.5 and the boat's begins at 0.5, so the
  // passenger is clear of the boat and must cross the tile between them to enter again.
  passenger->NavigationAgent->Teleport(s.tiles.at({4, 2})->placement().position());
  ASSERT_TRUE(s.RunUntil([&] { return !Touches(passenger, boat); }, 1.0));
  // Lets physics steps run while the boxes are apart, so the contact ends and the return counts as
  // a new entry.
  s.world.RunSeconds(0.1);
  passenger->CharacterMove(boat->placement().position());
  ASSERT_TRUE(s.RunUntil([&] { return Touches(passenger, boat); }, 4.0));
  s.world.RunSeconds(1.0);

  // One of two places taken, as after the first entry. A second count would have left 0 and filled
  // the boat.
  EXPECT_EQ(boat->NumberOfCharactersBoatHexagonHas, 1);
  EXPECT_EQ(boat->HexagonTextOfNumber->text, "1");
  EXPECT_EQ(cc.numberOfCharactersInTheGreenBoat, 1);
  EXPECT_EQ(s.boatFull.size(), 1u);
  EXPECT_TRUE(s.sinks.empty());
}

TEST(BoatEntry, BoatFullParksTheWholeGroupOnItsBoat) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  s.GreenLane(2);
  HexagonScript* boat = cc.GreenBoat;
  s.PlaceMains(Kind::GreenBase, 2);
  cc.SetShellCharacters(s.tiles.at({4, 3}), 2);
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.boatFull.empty(); }, 8.0));
  ASSERT_EQ(cc.greenCharacters.size(), 4u);
  std::vector<Vec3> offsets;
  for (CharacterScript* c : cc.greenCharacters) {
    // Parking covers the main characters as well as the passengers. Each is attached to the boat,
    // with its agent off and no sequence left running, because either could still move it away
    // from its place on deck.
    EXPECT_EQ(c->placement().parent(), &boat->placement());
    EXPECT_FALSE(c->NavigationAgent->enabled());
    EXPECT_EQ(c->RunningSequenceCount(), 0);
    offsets.push_back(c->placement().position() - boat->placement().position());
  }
  boat->BoatIsOnTheMove();
  s.world.RunSeconds(2.0);
  // Offsets are compared, not positions, as the boat itself is moving: each character must keep
  // its place relative to it.
  for (size_t i = 0; i < offsets.size(); ++i)
    ExpectNear(cc.greenCharacters[i]->placement().position() - boat->placement().position(), offsets[i], 1e-3f);
}

// ---------------------------------------------------------------------------------------------
// Falling

TEST(Falling, AShellCharacterFallsOnlyThroughTheKeptContact) {
  CharacterScene s(12);
  CharactersController& cc = *s.controller;
  HexagonScript* tile = s.Tile(4, 3, Kind::Sand);
  tile->IsTheBroken = true;  // already broken when the shell characters arrive
  cc.SetShellCharacters(tile, 2);
  const auto shells = tile->ShellCharactersThatTheHexagonHas;
  const size_t contactsBefore = s.world.physics().ContactCount();
  s.world.RunFrame(PhysicsWorld::kFixedStep);  // one physics step: the contacts start
  // One new contact for each shell character proves that the contacts have begun, so the empty
  // list of falls below is not just a lack of touching.
  ASSERT_EQ(s.world.physics().ContactCount(), contactsBefore + 2);
  EXPECT_TRUE(s.falls.empty());
  s.world.RunFrame(PhysicsWorld::kFixedStep);  // the contacts are kept
  EXPECT_EQ(s.falls, shells);
  s.world.RunSeconds(1.0);
  // The contacts could be kept for many more steps, but each character reports its fall only once.
  EXPECT_EQ(s.falls.size(), 2u);
}

TEST(Falling, ShellCharactersFallWithTheirBreakingTile) {
  CharacterScene s(12);
  CharactersController& cc = *s.controller;
  HexagonScript* tile = s.Tile(4, 3, Kind::Sand);
  cc.SetShellCharacters(tile, 3);
  s.world.RunSeconds(0.2);
  // Here the tile breaks under characters already standing on it, while the test above sets the
  // flag before they arrive.
  tile->HexagonFalling();
  s.world.RunSeconds(0.1);
  EXPECT_EQ(s.falls.size(), 3u);
  s.world.RunSeconds(3.0);
  // A drop of 20 units from the standing height of 0.25 ends at -19.75, just under this limit.
  for (CharacterScript* c : tile->ShellCharactersThatTheHexagonHas) EXPECT_LT(c->placement().position().y, -19.0f);
}

TEST(Falling, ACharacterOverABrokenTileFallsAndReportsOnce) {
  CharacterScene s;
  CharactersController& cc = *s.controller;
  s.GreenLane(3);
  HexagonScript* broken = s.tiles.at({4, 2});
  broken->IsTheBroken = true;
  CharacterScript* c = s.PlaceMains(Kind::GreenBase, 1)[0];
  s.StartGroup(Kind::GreenBase);
  ASSERT_TRUE(s.RunUntil([&] { return !s.falls.empty(); }, 4.0));
  const double fellAt = s.world.time();
  const Vec3 at = c->placement().position();
  EXPECT_TRUE(c->oneFalling);
  // The fall is reported while the character is still over the broken tile, not after it has
  // crossed it.
  EXPECT_TRUE(Touches(c, broken));
  EXPECT_TRUE(cc.mainCharacters.empty());

  // The condition is always false, so this simply runs 0.4 seconds. During that pause the
  // character is held in place with its agent still on; the agent goes off between 0.4 and 0.55
  // seconds after the report.
  s.RunUntil([&] { return false; }, 0.4);
  EXPECT_TRUE(c->NavigationAgent->enabled());
  EXPECT_NEAR(c->placement().position().y, at.y, 1e-3f);
  EXPECT_LT(FlatDistance(c->placement().position(), at), 0.05f);
  s.RunUntil([&] { return s.world.time() >= fellAt + 0.55; }, 1.0);
  EXPECT_FALSE(c->NavigationAgent->enabled());
  // Measured from the moment of the fall, not from the previous wait, so the small overshoot of
  // each wait does not add up. By 2.6 seconds the drop of 20 units is complete, straight down from
  // where the character stopped.
  s.RunUntil([&] { return s.world.time() >= fellAt + 2.6; }, 3.0);
  EXPECT_NEAR(c->placement().position().y, at.y - 20.0f, 1e-3f);
  EXPECT_LT(FlatDistance(c->placement().position(), at), 0.05f);
  EXPECT_EQ(s.falls, std::vector<CharacterScript*>{c});
}

// ---------------------------------------------------------------------------------------------
// Reports of passed tiles

TEST(TileReports, AMainCharacterReportsATileWithShellCharactersWhenItLeavesIt) {
  // Each case changes one condition. Only an intact tile that holds shell characters is reported,
  // and just once; an empty tile has nothing to offer, and on a broken one the character falls
  // before it can leave.
  struct Case {
    const char* name;
    int shells;
    bool broken;
    size_t reports;
  } cases[] = {{"with shell characters", 2, false, 1}, {"empty", 0, false, 0}, {"broken", 2, true, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CharacterScene s;
    CharactersController& cc = *s.controller;
    s.GreenLane(3);
    HexagonScript* tile = s.tiles.at({4, 2});
    CharacterScript* c = s.PlaceMains(Kind::GreenBase, 1)[0];
    cc.SetShellCharacters(tile, k.shells);
    tile->IsTheBroken = k.broken;
    s.StartGroup(Kind::GreenBase);
    s.world.RunSeconds(4.0);
    EXPECT_FALSE(Touches(c, tile));  // walked on, or fell through
    size_t count = 0;
    for (const TileReport& r : s.reports) {
      // The reports cover the whole lane, so those for other tiles are passed over in the count.
      if (r.tile != tile) continue;
      ++count;
      EXPECT_EQ(r.character, c);
      // The boxes no longer overlap at the moment of the report, which shows that it is raised on
      // leaving the tile and not on entering it.
      EXPECT_FALSE(r.stillTouching);
    }
    EXPECT_EQ(count, k.reports);
    // Passengers never report.
    for (const TileReport& r : s.reports) EXPECT_EQ(r.character, c);
  }
}
