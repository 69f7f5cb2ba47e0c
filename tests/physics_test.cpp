// Ray casts, picking and trigger contacts.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Input.h"
#include "platform/physics/Physics.h"
#include "test_support/Near.h"

using namespace hh;

namespace {

struct PhysicsTest : testing::Test {
  World world{WorldServices{}};
  CollisionBox* Box(const std::string& name, Vec3 pos, Vec3 size, int layer = 0, bool trigger = false) {
    SceneObject* g = world.CreateObject(name);
    g->placement.SetPosition(pos);
    g->layer = layer;
    auto* c = g->Add<CollisionBox>();
    c->size = size;
    c->triggerOnly = trigger;
    return c;
  }
};

class ContactLog : public Component, public ContactListener {
 public:
  using Component::Component;
  // Starts and ends in order; kept contacts counted per other volume.
  std::vector<std::string> events;
  std::map<std::string, int> kept;
  void ContactStarted(CollisionBox* o) override { events.push_back("start " + o->object->name); }
  void ContactKept(CollisionBox* o) override { ++kept[o->object->name]; }
  void ContactEnded(CollisionBox* o) override { events.push_back("end " + o->object->name); }
};

}  // namespace

TEST_F(PhysicsTest, RaycastAllComesInCreationOrderWithinLengthAndMask) {
  Box("far", {4, 0, 0}, Vec3(1), 7);
  Box("near", {1, 0, 0}, Vec3(1), 7);
  Box("other layer", {2, 0, 0}, Vec3(1), 3);
  Box("trigger", {3, 0, 0}, Vec3(1), 7, true);
  Box("beyond", {9, 0, 0}, Vec3(1), 7);
  const Ray ray{{-1, 0, 0}, {2, 0, 0}};  // direction need not be normalised
  auto hits = world.physics().AllHits(ray, 6.0f, LayerBit(7));
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].object()->name, "far");
  EXPECT_EQ(hits[1].object()->name, "near");
  EXPECT_EQ(hits[2].object()->name, "trigger");
  EXPECT_NEAR(hits[1].distance, 1.5f, 1e-5);
  ExpectNear(hits[1].point, {0.5f, 0, 0});
  ExpectNear(hits[1].normal, {-1, 0, 0});
  auto first = world.physics().FirstHit(ray, 6.0f, LayerBit(7) | LayerBit(3));
  ASSERT_TRUE(first);
  EXPECT_EQ(first->object()->name, "near");
  EXPECT_EQ(world.physics().AllHits(ray, 6.0f, LayerBit(7), false).size(), 2u);
}

TEST_F(PhysicsTest, ARayStartingInsideABoxDoesNotReportIt) {
  Box("around", {0, 0, 0}, Vec3(2), 0);
  Box("ahead", {3, 0, 0}, Vec3(1), 0);
  auto hits = world.physics().AllHits(Ray{{0, 0, 0}, {1, 0, 0}}, 10.0f);
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].object()->name, "ahead");
}

TEST_F(PhysicsTest, BoxesFollowRotationAndLiveness) {
  CollisionBox* c = Box("long", {0, 0, 5}, {4, 1, 0.2f});
  const Ray ray{{1.5f, 0, 0}, {0, 0, 1}};
  EXPECT_TRUE(world.physics().FirstHit(ray, 10));
  c->object->placement.SetAngles({0, 90, 0});  // now long along z, thin along x
  EXPECT_FALSE(world.physics().FirstHit(ray, 10));
  c->object->placement.SetAngles({0, 0, 0});
  c->enabled = false;
  EXPECT_FALSE(world.physics().FirstHit(ray, 10));
  c->enabled = true;
  c->object->SetShown(false);
  EXPECT_FALSE(world.physics().FirstHit(ray, 10));
}

TEST_F(PhysicsTest, EqualHitRecordsCompareEqual) {
  Box("b", {0, 0, 3}, Vec3(1));
  const Ray ray{{0, 0, 0}, {0, 0, 1}};
  auto a = world.physics().AllHits(ray, 10), b = world.physics().AllHits(ray, 10);
  ASSERT_EQ(a.size(), 1u);
  EXPECT_EQ(a[0], b[0]);
  auto c = world.physics().AllHits(Ray{{0.1f, 0, 0}, {0, 0, 1}}, 10);
  EXPECT_FALSE(a[0] == c[0]);
}

TEST_F(PhysicsTest, ContactsStartAreKeptAndEnd) {
  Box("tileA", {0, 0, 0}, Vec3(1), 7);
  Box("tileB", {1, 0, 0}, Vec3(1), 7);
  CollisionBox* body = Box("walker", {0, 0, 0}, Vec3(0.25f), 2, true);
  auto* log = body->object->Add<ContactLog>();
  world.RunFrames(61);  // one second: 50 physics steps at rest
  EXPECT_EQ(log->events, (std::vector<std::string>{"start tileA"}));
  EXPECT_EQ(log->kept["tileA"], 49);
  body->object->placement.SetPosition({0.5f, 0, 0});  // on the edge: both
  world.RunFrames(6);
  body->object->placement.SetPosition({1.0f, 0, 0});
  world.RunFrames(6);
  EXPECT_EQ(log->events, (std::vector<std::string>{"start tileA", "start tileB", "end tileA"}));
  EXPECT_GT(log->kept["tileB"], 0);
}

TEST_F(PhysicsTest, DisablingOrHidingDropsThePairWithoutAnEnd) {
  CollisionBox* tile = Box("tile", {0, 0, 0}, Vec3(1), 7);
  CollisionBox* body = Box("walker", {0, 0, 0}, Vec3(0.25f), 2, true);
  auto* log = body->object->Add<ContactLog>();
  world.RunFrames(6);
  tile->enabled = false;
  world.RunFrames(6);
  tile->enabled = true;
  world.RunFrames(6);
  body->object->SetShown(false);
  world.RunFrames(6);
  body->object->SetShown(true);
  world.RunFrames(6);
  EXPECT_EQ(log->events, (std::vector<std::string>{"start tile", "start tile", "start tile"}));
}

TEST_F(PhysicsTest, MotionOfAParentEndsTheContact) {
  CollisionBox* boat = Box("boat", {0, 0, 0.6f}, Vec3(0.5f), 7);
  Box("tile", {0, 0, 0}, Vec3(1), 7);
  CollisionBox* body = Box("rider", {0, 0, 0.3f}, Vec3(0.25f), 2, true);
  auto* log = body->object->Add<ContactLog>();
  body->object->placement.SetParent(&boat->object->placement);
  world.RunFrames(6);
  boat->object->placement.SetPosition({0, 0, 5});  // the boat sails off with its rider
  world.RunFrames(6);
  EXPECT_EQ(log->events, (std::vector<std::string>{"start boat", "start tile", "end tile"}));
  ExpectNear(body->object->placement.position(), {0, 0, 4.7f});
}

// Boxes that stay where they are but change size or centre, and several pairs starting, kept and
// ending in one step: events come for the pairs in the order the colliders were made, ends last.
TEST_F(PhysicsTest, BoxesChangedInPlaceAndManyPairsInOneStep) {
  CollisionBox* west = Box("west", {-1, 0, 0}, Vec3(1), 7);
  CollisionBox* here = Box("here", {0, 0, 0}, Vec3(1), 7);
  CollisionBox* east = Box("east", {1, 0, 0}, Vec3(1), 7);
  CollisionBox* body = Box("walker", {0, 0, 0}, Vec3(0.25f), 2, true);
  auto* log = body->object->Add<ContactLog>();
  world.RunFrames(6);
  EXPECT_EQ(log->events, (std::vector<std::string>{"start here"}));
  // In one step: "here" shrinks away from the walker, the outer two reach it.
  west->size = Vec3(2.2f, 1, 1);
  here->size = Vec3(0.1f);
  here->center = Vec3(0, 0.4f, 0);
  east->center = Vec3(-0.5f, 0, 0);
  PhysicsWorld& physics = world.physics();
  log->events.clear();
  physics.StepContacts();
  EXPECT_EQ(log->events, (std::vector<std::string>{"start west", "start east", "end here"}));
  EXPECT_EQ(physics.ContactCount(), 2u);
  // Back as it was, again in one step.
  west->size = Vec3(1);
  here->size = Vec3(1);
  here->center = Vec3(0);
  east->center = Vec3(0);
  log->events.clear();
  physics.StepContacts();
  EXPECT_EQ(log->events, (std::vector<std::string>{"start here", "end west", "end east"}));
  // A second listener made later: its pairs follow the first one's.
  CollisionBox* second = Box("second", {1, 0, 0}, Vec3(0.25f), 2, true);
  auto* secondLog = second->object->Add<ContactLog>();
  log->kept.clear();
  physics.StepContacts();
  physics.StepContacts();
  EXPECT_EQ(secondLog->events, (std::vector<std::string>{"start east"}));
  EXPECT_EQ(secondLog->kept["east"], 1);
  EXPECT_EQ(log->kept["here"], 2);
  EXPECT_EQ(physics.ContactCount(), 2u);
}

namespace {
// Keeps the pairs a listener is in from its own events, and fails on an event that does not fit.
class ContactSet : public Component, public ContactListener {
 public:
  using Component::Component;
  std::set<CollisionBox*> touching;
  int misfits = 0;
  void ContactStarted(CollisionBox* o) override { misfits += touching.insert(o).second ? 0 : 1; }
  void ContactKept(CollisionBox* o) override { misfits += touching.count(o) ? 0 : 1; }
  void ContactEnded(CollisionBox* o) override { misfits += touching.erase(o) ? 0 : 1; }
};

// The overlaps worked out afresh, with nothing kept from earlier steps.
bool FreshOverlap(const CollisionBox& a, const CollisionBox& b) {
  const auto box = [](const CollisionBox& c) {
    WorldBoxData w{};
    c.WorldBox(w.centre, w.half, w.axes);
    w.extent = glm::abs(w.axes[0]) * w.half.x + glm::abs(w.axes[1]) * w.half.y + glm::abs(w.axes[2]) * w.half.z;
    return w;
  };
  return PhysicsWorld::Overlap(box(a), box(b));
}
}  // namespace

// Listeners and tiles moved between steps in every way the kept answers could miss: a tile alone,
// the parent that carries half the tiles (and one listener), a listener, a box resized, a tile
// hidden and shown; most steps leave most boxes where they were. After every step each listener's
// pairs are exactly the fresh overlaps.
TEST_F(PhysicsTest, KeptOverlapAnswersFollowEveryKindOfMove) {
  SceneObject* board = world.CreateObject("board");
  std::vector<CollisionBox*> tiles;
  for (int i = 0; i < 12; ++i) {
    const Vec3 at(static_cast<float>(i % 6), 0, static_cast<float>(i / 6));
    CollisionBox* t = Box("tile" + std::to_string(i), at, Vec3(1), 7);
    if (i % 2 == 0) t->object->placement.SetParent(&board->placement);
    tiles.push_back(t);
  }
  std::vector<CollisionBox*> walkers;
  std::vector<ContactSet*> sets;
  for (int i = 0; i < 5; ++i) {
    CollisionBox* w = Box("walker" + std::to_string(i), {static_cast<float>(i), 0, 0.5f}, Vec3(0.3f), 2, true);
    if (i == 0) w->object->placement.SetParent(&board->placement);
    walkers.push_back(w);
    sets.push_back(w->object->Add<ContactSet>());
  }
  Random random(17);
  PhysicsWorld& physics = world.physics();
  int pairs = 0;
  for (int step = 0; step < 400; ++step) {
    const float dx = random.Range(-0.4f, 0.4f), dz = random.Range(-0.4f, 0.4f);
    switch (random.Range(0, 7)) {
      case 0: {
        Placement& p = tiles[static_cast<size_t>(random.Range(0, 12))]->object->placement;
        p.offset = Vec3(random.Range(0.0f, 5.0f), 0, random.Range(0.0f, 1.0f));
        break;
      }
      case 1:
        board->placement.offset = Vec3(dx, 0, dz);
        break;
      case 2:
        board->placement.SetAngles({0, random.Range(0.0f, 90.0f), 0});
        break;
      case 3: {
        Placement& p = walkers[static_cast<size_t>(random.Range(0, 5))]->object->placement;
        p.offset = Vec3(random.Range(0.0f, 5.0f), 0, random.Range(0.0f, 1.0f));
        break;
      }
      case 4:
        tiles[static_cast<size_t>(random.Range(0, 12))]->size = Vec3(random.Range(0.5f, 1.5f), 1, 1);
        break;
      case 5: {
        CollisionBox* t = tiles[static_cast<size_t>(random.Range(0, 12))];
        t->object->SetShown(!t->object->shown());
        if (!t->object->shown())
          for (ContactSet* c : sets) c->touching.erase(t);  // dropped without an end
        break;
      }
      default:
        break;  // nothing moves
    }
    physics.StepContacts();
    for (size_t w = 0; w < walkers.size(); ++w) {
      std::set<CollisionBox*> fresh;
      for (CollisionBox* t : tiles)
        if (t->IsLive() && FreshOverlap(*walkers[w], *t)) fresh.insert(t);
      ASSERT_EQ(sets[w]->touching, fresh) << "walker " << w << " after step " << step;
      ASSERT_EQ(sets[w]->misfits, 0) << "walker " << w << " after step " << step;
      pairs += static_cast<int>(fresh.size());
    }
  }
  EXPECT_GT(pairs, 400);  // the walkers stood on tiles most of the time
}

namespace {
class Clicks : public Component, public PointerHandler {
 public:
  using Component::Component;
  std::vector<std::string> events;
  void PointerPressed(const PointerData*) override { events.push_back("press"); }
  void PointerReleased(const PointerData*) override { events.push_back("release"); }
  void PointerClicked(const PointerData*) override { events.push_back("click"); }
};
}  // namespace

TEST_F(PhysicsTest, PickingSkipsTriggersAndTheIgnoreLayerAndReleaseGoesToThePressedObject) {
  SceneObject* camObj = world.CreateObject("cam");
  auto* cam = camObj->Add<Camera>();
  camObj->placement.SetPosition({0, 10, 0});
  camObj->placement.LookAt({0, 0, 0.001f});
  world.SetMainCamera(cam);
  CollisionBox* target = Box("target", {0, 0, 0}, {1, 0.2f, 1}, 7);
  Box("trigger above", {0, 2, 0}, Vec3(1), 0, true);
  Box("character above", {0, 4, 0}, Vec3(1), kUnpickableLayer);
  CollisionBox* elsewhere = Box("elsewhere", {3, 0, 0}, {1, 0.2f, 1}, 7);
  auto* clicks = target->object->Add<Clicks>();
  auto* other = elsewhere->object->Add<Clicks>();
  const Vec3 centre = cam->ToScreen({0, 0, 0});
  const Vec3 side = cam->ToScreen({3, 0, 0});
  EXPECT_NEAR(centre.x, 540, 1);
  EXPECT_NEAR(centre.y, 960, 1);
  EXPECT_GT(side.x, centre.x);  // +x is screen right
  EXPECT_EQ(Input::Pick(world, {centre.x, centre.y}), target->object);

  world.input().PointerDown({centre.x, centre.y});
  world.input().PointerUp({centre.x, centre.y});
  world.input().PointerDown({centre.x, centre.y});
  world.input().PointerUp({side.x, side.y});  // let go elsewhere: released, not clicked
  world.RunFrame();
  EXPECT_EQ(clicks->events, (std::vector<std::string>{"press", "release", "click", "press", "release"}));
  EXPECT_TRUE(other->events.empty());
  // The ray through a screen point passes through the point that maps there.
  const Ray r = cam->RayThrough({side.x, side.y});
  const float t = (0 - r.origin.y) / r.direction.y;
  ExpectNear(r.GetPoint(t), {3, 0, 0}, 1e-3f);
}
