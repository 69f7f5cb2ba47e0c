// Life rings and their drag-and-drop input, driven through real pointer events in a small headless
// scene: a camera placed like the game's, three tiles, the water under them and the ring controller.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"
#include "platform/physics/Physics.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/RingTemplate.h"
#include "scene/SceneAssets.h"
#include "scene/TileDrawnShape.h"
#include "test_support/Near.h"
#include "test_support/TestServices.h"

using namespace hh;

namespace {

constexpr float kFrame = World::kHeadlessFrameTime;
const Vec3 kCameraPos{0, 11, -6};

// Where the rings of the scene wait: in front of the tiles, on the camera's side.
const Vec3 kWaitLeft{-1.5f, 0, -2.5f};
const Vec3 kWaitMiddle{0, 0, -2.5f};
const Vec3 kWaitRight{1.5f, 0, -2.5f};
// Over the water, away from every tile.
const Vec3 kOverWater{0, 0, -1.5f};

struct HitReport {
  SceneObject* now;
  HexagonScript* before;
  int count;
};
struct ThrowReport {
  HexagonScript* tile;
  SimitScript* ring;
  int count;
};

// The island's top, where tiles are drawn and rings are seen over.
constexpr float kTop = 0.25f;

// The scene plus a stand-in for the game flow: it records what the ring controller reports and
// answers throws like the board (capacity check, one ring per tile, refused rings given back).
struct RingScene {
  test::TestServices services;
  World world{services.Get()};
  SceneAssets assets;

  Camera* camera = nullptr;
  HexagonScript* tileA = nullptr;  // at the origin
  HexagonScript* tileB = nullptr;  // one to the right
  HexagonScript* tileC = nullptr;  // one row farther
  SceneObject* water = nullptr;
  SimitController* controller = nullptr;

  std::vector<HitReport> hits;
  std::vector<ThrowReport> throws;
  int allSimitsUsed = 0;
  double allSimitsUsedAt = -1;
  int tutorialHandHidden = 0;
  std::map<HexagonScript*, int> capacity;
  std::map<HexagonScript*, SimitScript*> holding;

  RingScene() {
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->placement.offset = kCameraPos;
    cam->placement.LookAt({0, 0, 0.5f});
    camera = cam->Add<Camera>();
    world.SetMainCamera(camera);

    tileA = MakeTile("Hexagon A", {0, 0, 0});
    tileB = MakeTile("Hexagon B", {1, 0, 0});
    tileC = MakeTile("Hexagon C", {0.5f, 0, 0.866f});
    capacity = {{tileA, 12}, {tileB, 12}, {tileC, 12}};

    water = world.CreateObject("Water");
    water->layer = 8;
    auto* waterBox = water->Add<CollisionBox>();
    waterBox->center = {0, -1.5f, 0};
    waterBox->size = {20, 1.5f, 20};  // top at -0.75, below the rings' waiting height

    SceneObject* rings = world.CreateObject("SimitController");
    controller = rings->Add<SimitController>();
    controller->SimitPref = MakeRingTemplate(assets);

    // Wiring before any ring exists, as the game flow does when it wakes up.
    controller->LifeSimitHitResultAction.Add(
        [this](SceneObject* now, HexagonScript* before, int n) { hits.push_back({now, before, n}); });
    controller->TheLifeSimitHasBeenThrownAction.Add([this](HexagonScript* tile, SimitScript* ring, int n) {
      throws.push_back({tile, ring, n});
      if (n > capacity[tile]) {
        controller->ReplaceSimit(ring);
        return;
      }
      if (SimitScript* earlier = holding[tile]) controller->ReplaceSimit(earlier);
      holding[tile] = ring;
    });
    controller->AllSimitsUsed.Add([this] {
      ++allSimitsUsed;
      allSimitsUsedAt = world.time();
    });
    controller->TutorialHandDeactivatorAction.Add([this] { ++tutorialHandHidden; });

    world.WakeUpPending();
    world.RunFrame();
  }

  HexagonScript* MakeTile(const std::string& name, Vec3 at) {
    SceneObject* go = world.CreateObject(name);
    go->layer = 7;
    go->placement.offset = at;
    auto* box = go->Add<CollisionBox>();
    box->center = {0, 0.05f, 0};
    box->size = {1.0f, 1.1f, 0.866f};
    auto* tile = go->Add<HexagonScript>();
    tile->HexagonCollider = box;
    box->drawnShape = go->Add<TileDrawnShape>(tile);  // as the game's tiles: met where drawn
    return tile;
  }

  // Builds a level: one ring per entry, made ready to drag, with a frame for the rings' start-up.
  std::vector<SimitScript*> Level(std::vector<std::pair<int, Vec3>> rings, bool dragable = true) {
    controller->ResetAllSimit();
    holding.clear();
    for (const auto& [n, at] : rings) controller->SimitCreator(n, at);
    controller->Dragable(dragable);
    world.RunFrame();
    return controller->createdSimits;
  }

  Vec2 ScreenOf(Vec3 p) const {
    const Vec3 s = camera->ToScreen(p);
    EXPECT_GT(s.z, 0);
    EXPECT_TRUE(s.x >= 0 && s.x <= 1080 && s.y >= 0 && s.y <= 1920) << s.x << "," << s.y;
    return {s.x, s.y};
  }

  // The point of the island's top that a point is seen over from the camera.
  Vec3 SeenOver(Vec3 p) const {
    const Vec3 eye = camera->object->placement.position();
    return glm::mix(eye, p, (eye.y - kTop) / (eye.y - p.y));
  }

  // The pointer position that has a held ring seen over (x, z) of the island's top: that point
  // itself under a mouse, a finger's lift nearer the camera under a finger.
  Vec2 PointerForRingAt(const SimitScript* ring, float x, float z) const {
    const bool finger = ring->dragDrop->pointerKind == PointerKind::Touch;
    return ScreenOf({x, kTop, z - (finger ? DragDrop::kFingerLift : 0.0f)});
  }

  void Press(SimitScript* ring) {
    world.input().PointerDown(ScreenOf(ring->placement().position()));
    world.RunFrame();
  }
  void MoveHeldTo(SimitScript* ring, Vec3 over) {
    world.input().PointerMove(PointerForRingAt(ring, over.x, over.z));
    world.RunFrame();
  }
  void Release() {
    world.input().PointerUp(world.input().pointerPosition());
    world.RunFrame();
  }
  // Press, carry the ring over a spot and let go there.
  void Throw(SimitScript* ring, Vec3 over) {
    Press(ring);
    MoveHeldTo(ring, over);
    world.RunFrame();
    Release();
  }

  static Vec3 Pos(const HexagonScript* tile) { return tile->object->placement.position(); }
};

int ShownFigures(const SimitScript* ring) {
  int shown = 0;
  for (const Placement* f : ring->Lifesavers) shown += f->object->shown() ? 1 : 0;
  return shown;
}

bool InThrown(const RingScene& s, const SimitScript* ring) {
  for (const SimitScript* r : s.controller->thrownSimits)
    if (r == ring) return true;
  return false;
}

void ExpectAtStart(const SimitScript* ring) {
  ExpectNear(ring->placement().offset,
             Vec3(ring->StartPos.x, SimitScript::kReturnHeight, ring->StartPos.z));
  EXPECT_TRUE(ring->object->shown());
}

}  // namespace

// ---- Ring template ----

TEST(RingTemplate, FreshCopyIsAPressableRingWithTwelveHiddenFigures) {
  RingScene s;
  SimitScript* ring = s.controller->SimitPref.Copy(s.world, &s.controller->placement());
  SceneObject* go = ring->object;
  EXPECT_EQ(go->name, "Simit");
  EXPECT_EQ(go->layer, 0);
  EXPECT_TRUE(go->shown());
  ASSERT_NE(ring->dragDrop, nullptr);
  EXPECT_EQ(ring->dragDrop, go->Find<DragDrop>());
  EXPECT_FALSE(ring->dragDrop->isDragable);
  EXPECT_EQ(ring->dragDrop->layerMask, 384u);
  ASSERT_NE(ring->NumberOfShellCharacterInSimitText, nullptr);
  EXPECT_EQ(ring->NumberOfShellCharacterInSimitText->object->name, "Label");
  ASSERT_NE(go->FindChild("ring"), nullptr);
  EXPECT_EQ(go->FindChild("ring")->Find<ModelLook>()->mesh, "ring");
  ASSERT_EQ(ring->Lifesavers.size(), 12u);
  for (const Placement* f : ring->Lifesavers) {
    EXPECT_FALSE(f->object->shown());
    EXPECT_EQ(f->parent(), &go->placement);
    EXPECT_EQ(f->object->Find<ModelLook>()->mesh, "figure");
  }
  auto* box = go->Find<CollisionBox>();
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->triggerOnly);

  // The pointer finds it where a ring waits.
  ring->placement().SetPosition({kWaitMiddle.x, SimitController::kCreateHeight, kWaitMiddle.z});
  EXPECT_EQ(Input::Pick(s.world, s.ScreenOf(ring->placement().position())), go);
}

// ---- Press and release ----

TEST(RingPress, LockedRingIgnoresPressAndRelease) {
  RingScene s;
  SimitScript* ring = s.Level({{3, kWaitMiddle}}, /*dragable=*/false)[0];
  int pressed = 0, released = 0;
  ring->dragDrop->DragingAction.Add([&] { ++pressed; });
  ring->dragDrop->TheLifeSimitHasBeenThrownAction.Add([&](SceneObject*) { ++released; });
  const Vec3 before = ring->placement().position();

  s.Press(ring);
  s.world.input().PointerMove(s.ScreenOf(s.Pos(s.tileA)));
  s.world.RunFrames(5);
  s.Release();

  EXPECT_EQ(pressed, 0);
  EXPECT_EQ(released, 0);
  EXPECT_FALSE(ring->dragDrop->Dragging);
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
  ExpectNear(ring->placement().position(), before);
  EXPECT_TRUE(s.hits.empty());
}

TEST(RingPress, TheHeldRingIsSeenOverThePointItDropsOn) {
  RingScene s;
  SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
  s.Press(ring);
  EXPECT_TRUE(ring->dragDrop->Dragging);
  EXPECT_EQ(s.controller->dragingSimit, ring);
  const float d = glm::distance(Vec3(kWaitMiddle.x, -0.6f, kWaitMiddle.z), kCameraPos);
  EXPECT_NEAR(ring->dragDrop->distance, d, 1e-4f);
  // At the hold height, on the line of sight through the point a finger's lift beyond the finger.
  const Ray finger = s.camera->RayThrough(s.world.input().pointerPosition());
  const Vec3 under = finger.GetPoint((kTop - finger.origin.y) / finger.direction.y);
  EXPECT_NEAR(ring->placement().position().y, DragDrop::kHoldHeight, 1e-4f);
  ExpectNear(s.SeenOver(ring->placement().position()), under + Vec3(0, 0, DragDrop::kFingerLift), 1e-3f);

  // Steered over tile C, it is drawn over the middle of C's top and its probe finds C, though
  // straight below it lies tile A.
  s.MoveHeldTo(ring, s.Pos(s.tileC));
  const Vec3 at = ring->placement().position();
  ExpectNear(s.SeenOver(at), s.Pos(s.tileC) + Vec3(0, kTop, 0), 1e-3f);
  const Vec2 drawn = s.ScreenOf(at), top = s.ScreenOf(s.Pos(s.tileC) + Vec3(0, kTop, 0));
  EXPECT_NEAR(drawn.x, top.x, 0.5f);
  EXPECT_NEAR(drawn.y, top.y, 0.5f);
  EXPECT_LT(std::fabs(at.x - s.Pos(s.tileA).x), 0.5f);
  EXPECT_LT(std::fabs(at.z - s.Pos(s.tileA).z), 0.433f);
  EXPECT_EQ(ring->dragDrop->lastHit.object(), s.tileC->object);
}

TEST(RingRelease, OnlyRealReleasesOutsideTheTutorialAndScriptedOnesInsideCount) {
  struct Case {
    const char* name;
    bool tutorial;
    bool scripted;
    bool counted;
  } cases[] = {
      {"real release", false, false, true},
      {"no pointer data outside the tutorial", false, true, false},
      {"real release in the tutorial", true, false, false},
      {"scripted release in the tutorial", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RingScene s;
    SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
    ring->dragDrop->IsTutorialActive = c.tutorial;
    int pressed = 0;
    std::vector<SceneObject*> released;
    ring->dragDrop->DragingAction.Add([&] { ++pressed; });
    ring->dragDrop->TheLifeSimitHasBeenThrownAction.Add([&](SceneObject* g) { released.push_back(g); });

    s.Press(ring);
    EXPECT_EQ(pressed, 1);
    EXPECT_EQ(s.controller->dragingSimit, ring);
    // A press in the tutorial does not start a drag: the scripted move carries the ring.
    EXPECT_EQ(ring->dragDrop->Dragging, !c.tutorial);
    const bool heldBefore = ring->dragDrop->Dragging;

    if (c.scripted) {
      ring->dragDrop->PointerReleased(nullptr);
      s.world.RunFrame();
    } else {
      s.Release();
    }
    EXPECT_EQ(released.size(), c.counted ? 1u : 0u);
    EXPECT_EQ(s.controller->dragingSimit, c.counted ? nullptr : ring);
    EXPECT_EQ(ring->dragDrop->Dragging, c.counted ? false : heldBefore);
  }
}

TEST(RingRelease, ReleaseBeforeAnyProbePassesNoObjectAndRingGoesBack) {
  for (const bool afterReset : {false, true}) {
    SCOPED_TRACE(afterReset ? "reused ring" : "fresh ring");
    RingScene s;
    SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
    if (afterReset) {
      s.Press(ring);  // the probe sees the water under the ring
      ASSERT_EQ(ring->dragDrop->lastHit.object(), s.water);
      s.Release();
      ring = s.Level({{3, kWaitMiddle}})[0];
      ASSERT_EQ(ring->dragDrop->lastHit.object(), nullptr);
    }
    std::vector<SceneObject*> released;
    ring->dragDrop->TheLifeSimitHasBeenThrownAction.Add([&](SceneObject* g) { released.push_back(g); });
    const size_t hitsBefore = s.hits.size();

    // Press and release reach the ring in the same input step, before the frame's probe.
    const Vec2 at = s.ScreenOf(ring->placement().position());
    s.world.input().PointerDown(at);
    s.world.input().PointerUp(at);
    s.world.RunFrame();

    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0], nullptr);
    EXPECT_EQ(s.hits.size(), hitsBefore);
    ExpectAtStart(ring);
    EXPECT_TRUE(InThrown(s, ring));
    EXPECT_EQ(s.controller->dragingSimit, nullptr);
    EXPECT_TRUE(s.throws.empty());
  }
}

TEST(RingRelease, OverWaterTheRingGoesBackAndStaysToThrow) {
  RingScene s;
  SimitScript* ring = s.Level({{4, kWaitLeft}})[0];
  s.Throw(ring, kOverWater);
  EXPECT_EQ(ring->dragDrop->lastHit.object(), s.water);
  EXPECT_FALSE(ring->dragDrop->Dragging);
  ExpectAtStart(ring);
  EXPECT_TRUE(InThrown(s, ring));
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
  EXPECT_TRUE(s.throws.empty());
}

TEST(RingRelease, OverATileTheRingHidesAndTheTileIsReported) {
  RingScene s;
  auto rings = s.Level({{4, kWaitLeft}, {2, kWaitRight}});
  s.Throw(rings[1], s.Pos(s.tileB));
  EXPECT_FALSE(rings[1]->object->shown());
  ASSERT_EQ(s.throws.size(), 1u);
  EXPECT_EQ(s.throws[0].tile, s.tileB);
  EXPECT_EQ(s.throws[0].ring, rings[1]);
  EXPECT_EQ(s.throws[0].count, 2);
  EXPECT_EQ(s.controller->thrownSimits, std::vector<SimitScript*>{rings[0]});
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
}

// Locking the rings (the settings screen, a failure) while one is held puts it back to wait. The
// player's release comes later, while locked or after the unlock, and throws nothing; the ring stays
// at its start instead of floating after a pointer that no longer holds it.
TEST(RingRelease, LockingAHeldRingPutsItBackAndItsLateReleaseThrowsNothing) {
  for (const bool unlockFirst : {false, true}) {
    SCOPED_TRACE(unlockFirst ? "released after the unlock" : "released while locked");
    RingScene s;
    SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
    s.Press(ring);
    s.MoveHeldTo(ring, s.Pos(s.tileA));
    s.world.RunFrame();
    ASSERT_EQ(ring->dragDrop->lastHit.object(), s.tileA->object);

    s.controller->Dragable(false);
    EXPECT_FALSE(ring->dragDrop->Dragging);
    EXPECT_EQ(s.controller->dragingSimit, nullptr);
    ExpectAtStart(ring);
    if (unlockFirst) s.controller->Dragable(true);
    s.world.input().PointerMove(s.ScreenOf(s.Pos(s.tileB)));
    s.world.RunFrames(3);
    s.Release();
    s.controller->Dragable(true);
    s.world.RunFrames(3);

    EXPECT_TRUE(s.throws.empty());
    ExpectAtStart(ring);
    EXPECT_TRUE(InThrown(s, ring));
    // A fresh press drags it again.
    s.Throw(ring, s.Pos(s.tileB));
    ASSERT_EQ(s.throws.size(), 1u);
    EXPECT_EQ(s.throws[0].tile, s.tileB);
  }
}

// A cancelled pointer (Esc, the window lost) lets go of the held ring over nothing: it goes back,
// and the real release that follows is not the game's any more.
TEST(RingRelease, ACancelledPointerPutsTheHeldRingBack) {
  RingScene s;
  SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
  std::vector<SceneObject*> released;
  ring->dragDrop->TheLifeSimitHasBeenThrownAction.Add([&](SceneObject* g) { released.push_back(g); });
  s.Press(ring);
  s.MoveHeldTo(ring, s.Pos(s.tileA));
  s.world.RunFrame();
  s.world.input().PointerCancel();
  s.world.RunFrame();
  EXPECT_FALSE(s.world.input().pointerHeld());
  EXPECT_FALSE(ring->dragDrop->Dragging);
  EXPECT_EQ(released, std::vector<SceneObject*>{nullptr});
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
  ExpectAtStart(ring);
  s.Release();
  s.world.RunFrames(3);
  EXPECT_EQ(released.size(), 1u);
  EXPECT_TRUE(s.throws.empty());
  ExpectAtStart(ring);
}

// The tutorial's flight belongs to the game: a lock or a cancel while the player presses the flying
// ring leaves it flying, and it lands on the tile.
TEST(RingRelease, TheTutorialFlightIsNotCancelled) {
  RingScene s;
  SimitScript* ring = s.Level({{4, kWaitMiddle}})[0];
  ring->dragDrop->IsTutorialActive = true;
  ring->TutorialActivateChecker(s.Pos(s.tileA));
  s.world.RunSeconds(0.5);
  s.Press(ring);
  ASSERT_EQ(s.controller->dragingSimit, ring);
  s.world.input().PointerCancel();
  s.controller->Dragable(false);
  s.controller->Dragable(true);
  EXPECT_TRUE(ring->dragDrop->Dragging);
  s.world.RunSeconds(1.7);
  ASSERT_EQ(s.throws.size(), 1u);
  EXPECT_EQ(s.throws[0].tile, s.tileA);
}

// ---- Pointer kinds ----

// A finger would hide the ring, so it is seen a finger's lift beyond it: the ring and the whole
// tile it is over are drawn above the touch point. A mouse cursor hides nothing, so the ring is
// drawn under it. Either way the ring lands on the tile it is seen over.
TEST(RingPointer, TouchHoldsTheRingBeyondTheFingerAndTheMouseUnderTheCursor) {
  for (const PointerKind kind : {PointerKind::Touch, PointerKind::Mouse}) {
    const bool mouse = kind == PointerKind::Mouse;
    SCOPED_TRACE(mouse ? "mouse" : "touch");
    RingScene s;
    SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
    s.world.input().PointerDown(s.ScreenOf(ring->placement().position()), kind);
    s.world.RunFrame();
    ASSERT_TRUE(ring->dragDrop->Dragging);
    EXPECT_EQ(ring->dragDrop->pointerKind, kind);

    // The mouse on the middle of tile A's top; the finger a lift nearer than tile C's middle.
    const Vec2 cursor = s.ScreenOf(mouse ? s.Pos(s.tileA) + Vec3(0, kTop, 0)
                                         : s.Pos(s.tileC) + Vec3(0, kTop, -DragDrop::kFingerLift));
    s.world.input().PointerMove(cursor);
    s.world.RunFrames(2);
    const Vec3 at = ring->placement().position();
    const Vec3 onScreen = s.camera->ToScreen(at);
    EXPECT_NEAR(at.y, DragDrop::kHoldHeight, 1e-4f);
    HexagonScript* expected = mouse ? s.tileA : s.tileC;
    if (mouse) {
      EXPECT_NEAR(onScreen.x, cursor.x, 0.5f);
      EXPECT_NEAR(onScreen.y, cursor.y, 0.5f);
    } else {
      // Screen y grows upwards: every corner of the lit tile's top lies above the touch point.
      const Vec3 c = s.Pos(s.tileC);
      for (int k = 0; k < 6; ++k) {
        const float a = (90.0f + 60.0f * k) * kDegToRad;
        const Vec3 corner(c.x + TileDrawnShape::TopCircumradius() * std::cos(a), kTop,
                          c.z + TileDrawnShape::TopCircumradius() * std::sin(a));
        EXPECT_GT(s.camera->ToScreen(corner).y, cursor.y) << "corner " << k;
      }
      EXPECT_GT(onScreen.y, cursor.y + 40.0f) << "drawn beyond the finger";
    }
    EXPECT_EQ(ring->dragDrop->lastHit.object(), expected->object);
    s.Release();
    ASSERT_EQ(s.throws.size(), 1u);
    EXPECT_EQ(s.throws[0].tile, expected) << "lands on the tile it is seen over";
  }
}

// The camera sinks while the finger stays: the ring stays seen over the same point, and the tile it
// will land on does not change.
TEST(RingPointer, AStillFingerKeepsItsTileAsTheCameraSinks) {
  RingScene s;
  SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
  s.Press(ring);
  // Near the back edge of tile A, where a drift of the sight would reach tile C.
  const Vec3 aim = s.Pos(s.tileA) + Vec3(-0.2f, kTop, 0.3f);
  s.MoveHeldTo(ring, aim);
  ASSERT_EQ(ring->dragDrop->lastHit.object(), s.tileA->object);
  const size_t hitsBefore = s.hits.size();
  Placement& cam = s.camera->object->placement;
  for (int i = 0; i < 120; ++i) {
    cam.offset.y -= 0.04f;  // down to 6.2 from 11
    s.world.RunFrame();
  }
  ExpectNear(s.SeenOver(ring->placement().position()), aim, 1e-3f);
  EXPECT_EQ(ring->dragDrop->lastHit.object(), s.tileA->object);
  EXPECT_EQ(s.hits.size(), hitsBefore);
  // The finger moves on: the ring follows it again.
  s.MoveHeldTo(ring, s.Pos(s.tileB));
  s.world.RunFrame();
  EXPECT_EQ(ring->dragDrop->lastHit.object(), s.tileB->object);
}

// Let go of without a release (a cancel, a lock, a put-back on failure): the tile the ring was over
// hears that nothing is over it any more, so its light goes out, and the next drag over it reports
// it again.
TEST(RingPointer, LettingGoOfAHeldRingLeavesNothingUnderIt) {
  enum class Way { Cancel, Lock, PutBack };
  for (const Way way : {Way::Cancel, Way::Lock, Way::PutBack}) {
    SCOPED_TRACE(way == Way::Cancel ? "cancel" : way == Way::Lock ? "lock" : "put back");
    RingScene s;
    SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];
    s.Press(ring);
    s.MoveHeldTo(ring, s.Pos(s.tileA));
    s.world.RunFrame();
    ASSERT_EQ(s.hits.back().now, s.tileA->object);
    if (way == Way::Cancel) {
      s.world.input().PointerCancel();
      s.world.RunFrame();
    } else if (way == Way::Lock) {
      s.controller->Dragable(false);
      s.controller->Dragable(true);
    } else {
      s.controller->CannotBePlaced();
    }
    ASSERT_FALSE(ring->dragDrop->Dragging);
    EXPECT_EQ(s.hits.back().now, nullptr);
    EXPECT_EQ(s.hits.back().before, s.tileA);
    EXPECT_EQ(ring->dragDrop->lastHit.object(), nullptr);
    s.Release();
    s.world.RunFrames(2);
    EXPECT_TRUE(s.throws.empty());

    s.hits.clear();
    s.Press(ring);
    s.MoveHeldTo(ring, s.Pos(s.tileA));
    s.world.RunFrame();
    ASSERT_FALSE(s.hits.empty());
    EXPECT_EQ(s.hits.back().now, s.tileA->object);
  }
}

// ---- Drag probe ----

// The probe follows the line of sight through the ring and meets tiles where their tops are drawn.
TEST(DragProbe, RaysFollowTheLineOfSightOntoTheDrawnTops) {
  RingScene s;
  SceneObject* crate = s.world.CreateObject("Crate");
  crate->layer = 9;
  crate->placement.offset = {2, 0, -1.5f};
  crate->Add<CollisionBox>()->size = {1, 1, 1};
  const auto over = [&](Vec3 ground) { return DragDrop::HoldPointOver(s.world, ground); };
  struct Case {
    const char* name;
    Vec3 at;
    const char* expected;  // name of the object hit, or "" for none
  } cases[] = {
      {"seen over tile A's top", over({0, kTop, 0}), "Hexagon A"},
      {"seen over tile C, straight above tile A", over({0.5f, kTop, 0.866f}), "Hexagon C"},
      {"seen over the far corner of B's top", over({1.0f, kTop, 0.55f}), "Hexagon B"},
      {"seen over the water beside the tiles", over({-1.6f, kTop, 0}), "Water"},
      {"below the tops, as the tutorial's flight starts", {0, -0.6f, -1.5f}, "Water"},
      {"above the camera, looking up at nothing", {0, 12.0f, 0}, ""},
      {"other layers are not seen", over({2, kTop, -1.5f}), "Water"},
  };
  SimitScript* ring = s.Level({{3, kWaitMiddle}})[0];

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ring->dragDrop->ResetDragDrop();
    ring->dragDrop->isDragable = true;
    ring->dragDrop->IsTutorialActive = true;  // no pointer following: the ring stays where it is put
    ring->dragDrop->Dragging = true;
    ring->placement().SetPosition(c.at);
    s.world.RunFrame();
    ExpectNear(glm::normalize(ring->dragDrop->direction), glm::normalize(c.at - kCameraPos), 1e-4f);
    EXPECT_EQ(ring->dragDrop->frameDelayCounter, 1);
    const SceneObject* hit = ring->dragDrop->hit.object();
    EXPECT_EQ(hit ? hit->name : std::string(), c.expected);
  }
}

TEST(DragProbe, OneReportPerNewObjectAndNoneWhileItStays) {
  RingScene s;
  SimitScript* ring = s.Level({{5, kWaitMiddle}})[0];
  s.Press(ring);
  ASSERT_EQ(s.hits.size(), 1u);
  EXPECT_EQ(s.hits[0].now, s.water);
  EXPECT_EQ(s.hits[0].before, nullptr);
  EXPECT_EQ(s.hits[0].count, 5);

  // From the water (layer 8) onto a tile: no tile was under the ring before.
  s.MoveHeldTo(ring, s.Pos(s.tileA));
  s.world.RunFrames(40);
  ASSERT_EQ(s.hits.size(), 2u);
  EXPECT_EQ(s.hits[1].now, s.tileA->object);
  EXPECT_EQ(s.hits[1].before, nullptr);

  // From one tile to the next: the second tile's object and the first tile's component.
  s.MoveHeldTo(ring, s.Pos(s.tileB));
  s.world.RunFrames(40);
  ASSERT_EQ(s.hits.size(), 3u);
  EXPECT_EQ(s.hits[2].now, s.tileB->object);
  EXPECT_EQ(s.hits[2].before, s.tileA);
  EXPECT_EQ(s.hits[2].count, 5);

  // Over the water again: the tile it left is named.
  s.MoveHeldTo(ring, kOverWater);
  ASSERT_EQ(s.hits.size(), 4u);
  EXPECT_EQ(s.hits[3].now, s.water);
  EXPECT_EQ(s.hits[3].before, s.tileB);
}

TEST(DragProbe, LastHitOutlivesReleaseAndPress) {
  RingScene s;
  SimitScript* ring = s.Level({{5, kWaitMiddle}})[0];
  s.Throw(ring, kOverWater);
  ASSERT_EQ(s.hits.size(), 1u);  // the water, once
  // The next drag starts over the water again: nothing new lies under the ring.
  s.Press(ring);
  s.world.RunFrames(10);
  EXPECT_EQ(s.hits.size(), 1u);
  s.MoveHeldTo(ring, s.Pos(s.tileC));
  ASSERT_EQ(s.hits.size(), 2u);
  EXPECT_EQ(s.hits[1].now, s.tileC->object);
}

TEST(DragProbe, EveryHundredAndFirstHeldFrameIsSkippedCountingFromReset) {
  RingScene s;
  SimitScript* ring = s.Level({{5, kWaitMiddle}})[0];
  // Leave the counter part-way in the last level.
  s.Press(ring);
  s.world.RunFrames(56);
  ASSERT_EQ(ring->dragDrop->frameDelayCounter, 57);
  s.MoveHeldTo(ring, kOverWater);
  s.Release();

  ring = s.Level({{5, kWaitMiddle}})[0];
  EXPECT_EQ(ring->dragDrop->frameDelayCounter, 0);
  s.hits.clear();
  s.Press(ring);                            // held frame 1
  s.MoveHeldTo(ring, s.Pos(s.tileA));       // held frame 2
  s.world.RunFrames(98);                    // held frames 3..100
  EXPECT_EQ(ring->dragDrop->frameDelayCounter, 100);
  ASSERT_EQ(s.hits.size(), 2u);

  s.MoveHeldTo(ring, s.Pos(s.tileB));       // held frame 101: moved, not probed
  EXPECT_EQ(s.hits.size(), 2u);
  EXPECT_EQ(ring->dragDrop->frameDelayCounter, 0);
  ExpectNear(s.SeenOver(ring->placement().position()), s.Pos(s.tileB) + Vec3(0, kTop, 0), 1e-3f);

  s.world.RunFrame();                       // held frame 102: probed again
  ASSERT_EQ(s.hits.size(), 3u);
  EXPECT_EQ(s.hits[2].now, s.tileB->object);
  EXPECT_EQ(ring->dragDrop->frameDelayCounter, 1);
}

TEST(DragProbe, PressAndReleaseDoNotRestartTheFrameCount) {
  RingScene s;
  SimitScript* ring = s.Level({{5, kWaitMiddle}})[0];
  s.Press(ring);
  s.world.RunFrames(59);  // 60 probed frames
  s.MoveHeldTo(ring, kOverWater);
  s.Release();
  ASSERT_EQ(ring->dragDrop->frameDelayCounter, 61);

  s.hits.clear();
  s.Press(ring);          // probes 62; the water is still under the ring
  s.world.RunFrames(38);  // probes 63..100
  ASSERT_EQ(ring->dragDrop->frameDelayCounter, 100);
  s.MoveHeldTo(ring, s.Pos(s.tileA));  // skipped
  EXPECT_TRUE(s.hits.empty());
  s.world.RunFrame();
  ASSERT_EQ(s.hits.size(), 1u);
  EXPECT_EQ(s.hits[0].now, s.tileA->object);
}

// ---- Tutorial flight ----

TEST(TutorialFlight, FliesOntoTheTileInTwoSecondsAndReleasesThere) {
  RingScene s;
  SimitScript* ring = s.Level({{4, kWaitMiddle}})[0];
  ring->dragDrop->IsTutorialActive = true;
  s.Press(ring);  // reported, but the pointer does not carry the ring
  EXPECT_EQ(s.controller->dragingSimit, ring);
  EXPECT_FALSE(ring->dragDrop->Dragging);
  s.Release();
  EXPECT_EQ(s.controller->dragingSimit, ring);
  EXPECT_TRUE(s.throws.empty());

  ring->TutorialActivateChecker(s.Pos(s.tileA));
  EXPECT_TRUE(ring->dragDrop->Dragging);
  s.world.RunSeconds(1.0);
  // Default ease: past half way after half the time; the pointer is ignored throughout.
  EXPECT_TRUE(ring->object->shown());
  const Vec3 mid = ring->placement().position();
  EXPECT_GT(mid.y, -0.6f + 0.5f * 1.6f);
  EXPECT_TRUE(s.throws.empty());
  EXPECT_EQ(s.tutorialHandHidden, 0);

  s.world.RunSeconds(1.0 + 2 * kFrame);
  EXPECT_FALSE(ring->object->shown());
  // It ends seen over the middle of the tile's top.
  ExpectNear(s.SeenOver(ring->placement().position()), s.Pos(s.tileA) + Vec3(0, kTop, 0), 1e-3f);
  EXPECT_NEAR(ring->placement().position().y, DragDrop::kHoldHeight, 1e-4f);
  ASSERT_EQ(s.throws.size(), 1u);
  EXPECT_EQ(s.throws[0].tile, s.tileA);
  EXPECT_EQ(s.throws[0].count, 4);
  EXPECT_FALSE(ring->dragDrop->Dragging);
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
  EXPECT_EQ(s.tutorialHandHidden, 1);
  // The flight passed over the water before reaching the tile.
  ASSERT_GE(s.hits.size(), 2u);
  EXPECT_EQ(s.hits.back().now, s.tileA->object);

  s.world.RunSeconds(0.2);
  EXPECT_EQ(s.allSimitsUsed, 1);
}

TEST(TutorialFlight, AnUncountedReleaseStillEndsTheDragAndTheHand) {
  RingScene s;
  SimitScript* ring = s.Level({{4, kWaitMiddle}})[0];
  ring->dragDrop->IsTutorialActive = true;
  ring->TutorialActivateChecker(s.Pos(s.tileA));
  s.world.RunSeconds(1.0);
  s.controller->Dragable(false);  // locked during the flight: the scripted release does not count
  s.world.RunSeconds(1.2);
  EXPECT_FALSE(ring->dragDrop->Dragging);
  EXPECT_TRUE(s.throws.empty());
  EXPECT_TRUE(ring->object->shown());
  EXPECT_EQ(s.tutorialHandHidden, 1);
}

// ---- Ring controller ----

TEST(RingPool, ReusesPooledRingsInCreationOrderBeforeCloning) {
  RingScene s;
  auto first = s.Level({{5, kWaitLeft}, {3, kWaitMiddle}, {7, kWaitRight}});
  ASSERT_EQ(first.size(), 3u);
  EXPECT_EQ(ShownFigures(first[2]), 7);
  const size_t ringObjects = s.world.FindAll<SimitScript>().size();

  auto second = s.Level({{2, kWaitRight}, {4, kWaitLeft}});
  EXPECT_EQ(s.world.FindAll<SimitScript>().size(), ringObjects);
  ASSERT_EQ(second.size(), 2u);
  EXPECT_EQ(second[0], first[0]);
  EXPECT_EQ(second[1], first[1]);
  EXPECT_EQ(s.controller->availableSimits, std::deque<SimitScript*>{first[2]});
  EXPECT_EQ(s.controller->thrownSimits, second);
  // Exactly the new count of figures, though the rings showed more before.
  EXPECT_EQ(ShownFigures(second[0]), 2);
  EXPECT_EQ(ShownFigures(second[1]), 4);
  EXPECT_EQ(second[0]->NumberOfShellCharacterInSimitText->text, "2");
  EXPECT_EQ(second[1]->NumberOfShellCharacterInSimit, 4);
  ExpectNear(second[0]->placement().position(), {kWaitRight.x, -0.6f, kWaitRight.z});
  // The pooled ring is hidden and empty.
  EXPECT_FALSE(first[2]->object->shown());
  EXPECT_EQ(ShownFigures(first[2]), 0);
  EXPECT_EQ(first[2]->NumberOfShellCharacterInSimit, 0);
  EXPECT_EQ(first[2]->NumberOfShellCharacterInSimitText->text, "");
  ExpectNear(first[2]->StartPos, Vec3(0));
  EXPECT_FALSE(first[2]->dragDrop->isDragable);

  // A bigger level takes the pooled ring first, then clones.
  auto third = s.Level({{1, kWaitLeft}, {1, kWaitMiddle}, {1, kWaitRight}, {1, kOverWater}});
  EXPECT_EQ(third[0], first[2]);
  EXPECT_EQ(third[1], first[0]);
  EXPECT_EQ(third[2], first[1]);
  EXPECT_EQ(s.world.FindAll<SimitScript>().size(), ringObjects + 1);
  EXPECT_TRUE(s.controller->availableSimits.empty());
}

TEST(RingPool, CreatorIgnoresTheGivenHeight) {
  RingScene s;
  SimitScript* ring = s.Level({{6, {2, 5, -2.5f}}})[0];
  ExpectNear(ring->placement().position(), {2, -0.6f, -2.5f});
  ExpectNear(ring->StartPos, {2, -0.6f, -2.5f});
  EXPECT_TRUE(ring->object->shown());
  EXPECT_EQ(ring->NumberOfShellCharacterInSimitText->text, "6");
  EXPECT_EQ(ShownFigures(ring), 6);
  EXPECT_EQ(s.controller->editedSimit, ring);
  s.controller->ResetAllSimit();
  EXPECT_EQ(s.controller->editedSimit, nullptr);
}

TEST(RingPool, CountBeyondTheFiguresIsRefused) {
  RingScene s;
  EXPECT_THROW(s.controller->SimitCreator(13, kWaitMiddle), std::out_of_range);
}

TEST(RingReturn, GoesBackRelativeToTheController) {
  RingScene s;
  s.controller->placement().offset = {0.5f, 0, 0};
  SimitScript* ring = s.Level({{3, kWaitLeft}})[0];
  ExpectNear(ring->StartPos, {kWaitLeft.x, -0.6f, kWaitLeft.z});
  s.Throw(ring, s.Pos(s.tileA));
  ASSERT_FALSE(ring->object->shown());
  s.controller->ReplaceSimit(ring);
  ExpectNear(ring->placement().offset, {kWaitLeft.x, SimitScript::kReturnHeight, kWaitLeft.z});
  ExpectNear(ring->placement().position(), {kWaitLeft.x + 0.5f, SimitScript::kReturnHeight, kWaitLeft.z});
  EXPECT_TRUE(ring->object->shown());
}

TEST(RingReturn, ReplaceSimitNeverListsARingTwice) {
  RingScene s;
  auto rings = s.Level({{3, kWaitLeft}, {2, kWaitRight}});
  s.controller->ReplaceSimit(rings[0]);  // already waiting
  EXPECT_EQ(s.controller->thrownSimits, rings);

  s.Throw(rings[1], s.Pos(s.tileB));
  ASSERT_EQ(s.controller->thrownSimits, std::vector<SimitScript*>{rings[0]});
  s.controller->ReplaceSimit(rings[1]);
  s.controller->ReplaceSimit(rings[1]);
  EXPECT_EQ(s.controller->thrownSimits, (std::vector<SimitScript*>{rings[0], rings[1]}));
  ExpectAtStart(rings[1]);
}

TEST(RingReturn, CannotBePlacedPutsBackOnlyTheHeldRing) {
  RingScene s;
  auto rings = s.Level({{3, kWaitLeft}, {2, kWaitRight}});
  s.controller->CannotBePlaced();  // nothing pressed: nothing moves
  ExpectNear(rings[0]->placement().position(), {kWaitLeft.x, -0.6f, kWaitLeft.z});

  s.Press(rings[0]);
  s.MoveHeldTo(rings[0], s.Pos(s.tileA));
  s.controller->CannotBePlaced();
  EXPECT_FALSE(rings[0]->dragDrop->Dragging);
  ExpectAtStart(rings[0]);
  EXPECT_EQ(s.controller->thrownSimits, rings);
  s.world.RunFrames(3);
  ExpectAtStart(rings[0]);  // no longer follows the pointer
}

// A level rebuilt while a ring is held: the ring goes to the pool, and nothing may still take it for
// the held one (a later result screen would put it back on show).
TEST(RingReturn, AResetForgetsTheHeldRing) {
  RingScene s;
  auto rings = s.Level({{3, kWaitLeft}, {2, kWaitRight}});
  s.Press(rings[1]);
  s.MoveHeldTo(rings[1], s.Pos(s.tileA));
  ASSERT_EQ(s.controller->dragingSimit, rings[1]);

  auto next = s.Level({{4, kWaitMiddle}});
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
  ASSERT_EQ(s.controller->availableSimits, std::deque<SimitScript*>{rings[1]});
  s.controller->CannotBePlaced();
  EXPECT_FALSE(rings[1]->object->shown());
  ExpectNear(next[0]->placement().position(), {kWaitMiddle.x, -0.6f, kWaitMiddle.z});
}

TEST(AllRingsPlaced, RefusedLastRingHoldsItBackUntilAnAcceptedOne) {
  RingScene s;
  s.capacity[s.tileB] = 2;
  SimitScript* ring = s.Level({{5, kWaitMiddle}})[0];

  s.Throw(ring, s.Pos(s.tileB));
  ASSERT_EQ(s.throws.size(), 1u);
  ExpectAtStart(ring);
  EXPECT_TRUE(InThrown(s, ring));
  s.world.RunSeconds(1.0);
  EXPECT_EQ(s.allSimitsUsed, 0);

  s.Throw(ring, s.Pos(s.tileA));
  ASSERT_EQ(s.throws.size(), 2u);
  const double placedAt = s.world.time();
  EXPECT_TRUE(s.controller->thrownSimits.empty());
  s.world.RunSeconds(0.1 - 2 * kFrame);
  EXPECT_EQ(s.allSimitsUsed, 0);
  s.world.RunSeconds(1.0);
  EXPECT_EQ(s.allSimitsUsed, 1);
  EXPECT_GE(s.allSimitsUsedAt - placedAt, 0.1 - 1e-6);
  EXPECT_LT(s.allSimitsUsedAt - placedAt, 0.1 + kFrame + 1e-6);
}

TEST(AllRingsPlaced, DisplacingAnEarlierRingWithTheLastIsNotTheEnd) {
  RingScene s;
  auto rings = s.Level({{3, kWaitLeft}, {2, kWaitRight}});
  s.Throw(rings[0], s.Pos(s.tileA));
  s.Throw(rings[1], s.Pos(s.tileA));
  EXPECT_EQ(s.controller->thrownSimits, std::vector<SimitScript*>{rings[0]});
  ExpectAtStart(rings[0]);
  EXPECT_FALSE(rings[1]->object->shown());
  s.world.RunSeconds(1.0);
  EXPECT_EQ(s.allSimitsUsed, 0);

  s.Throw(rings[0], s.Pos(s.tileC));
  s.world.RunSeconds(0.2);
  EXPECT_EQ(s.allSimitsUsed, 1);
}

// ---- Subscriptions over many levels ----

TEST(RingWiring, ReusedRingKeepsOneSubscriptionOfEach) {
  RingScene s;
  SimitScript* ring = nullptr;
  for (int level = 0; level < 12; ++level) {
    ring = s.Level({{3, kWaitMiddle}})[0];
    ASSERT_EQ(ring, s.controller->createdSimits[0]);
  }
  SimitController* c = s.controller;
  // What the controller adds when it sets a ring up.
  EXPECT_EQ(ring->LifeSimitHitResultAction.Count(), c->LifeSimitHitResultAction.Count());
  EXPECT_EQ(ring->TheLifeSimitHasBeenThrownAction.Count(), 1u);
  EXPECT_EQ(ring->TheLifeSimitHasBeenThrownAction.CountOf(c, &SimitController::TheLifeSimitHasBeenThrown), 1u);
  EXPECT_EQ(ring->TutorialHandDeactivatorAction.Count(), c->TutorialHandDeactivatorAction.Count());
  EXPECT_EQ(ring->DraggingEndAction.CountOf(c, &SimitController::DraggingEnd), 1u);
  EXPECT_EQ(ring->DraggingEndAction.Count(), 1u);
  EXPECT_EQ(ring->DragingAction.CountOf(c, &SimitController::ObjectDraging), 1u);
  EXPECT_EQ(ring->DragingAction.Count(), 1u);
  // What the ring subscribes to its own input, once.
  EXPECT_EQ(ring->dragDrop->LifeSimitHitResultAction.CountOf(ring, &SimitScript::LifeSimitHitResult), 1u);
  EXPECT_EQ(ring->dragDrop->TheLifeSimitHasBeenThrownAction.CountOf(ring, &SimitScript::TheLifeSimitHasBeenThrown),
            1u);
  EXPECT_EQ(ring->dragDrop->DragingAction.CountOf(ring, &SimitScript::Draging), 1u);

  // Pooled, the ring is wired to nothing of the controller.
  c->ResetAllSimit();
  EXPECT_EQ(ring->LifeSimitHitResultAction.Count(), 0u);
  EXPECT_EQ(ring->TheLifeSimitHasBeenThrownAction.Count(), 0u);
  EXPECT_EQ(ring->TutorialHandDeactivatorAction.Count(), 0u);
  EXPECT_EQ(ring->DraggingEndAction.Count(), 0u);
  EXPECT_EQ(ring->DragingAction.Count(), 0u);
}

TEST(RingWiring, AfterResetsEveryReportArrivesOnce) {
  RingScene s;
  std::vector<SimitScript*> rings;
  for (int level = 0; level < 4; ++level) rings = s.Level({{3, kWaitLeft}, {2, kWaitRight}});
  s.hits.clear();

  s.Press(rings[0]);
  EXPECT_EQ(s.controller->dragingSimit, rings[0]);
  EXPECT_EQ(s.hits.size(), 1u);  // the water
  s.MoveHeldTo(rings[0], s.Pos(s.tileA));
  EXPECT_EQ(s.hits.size(), 2u);
  s.Release();
  EXPECT_EQ(s.controller->dragingSimit, nullptr);
  ASSERT_EQ(s.throws.size(), 1u);
  EXPECT_EQ(s.throws[0].ring, rings[0]);

  s.Throw(rings[1], s.Pos(s.tileB));
  EXPECT_EQ(s.throws.size(), 2u);
  s.world.RunSeconds(0.3);
  EXPECT_EQ(s.allSimitsUsed, 1);

  // The tutorial's end-of-flight report too.
  rings = s.Level({{3, kWaitMiddle}});
  rings[0]->dragDrop->IsTutorialActive = true;
  rings[0]->TutorialActivateChecker(s.Pos(s.tileC));
  s.world.RunSeconds(2.2);
  EXPECT_EQ(s.tutorialHandHidden, 1);
  EXPECT_EQ(s.throws.size(), 3u);
}
