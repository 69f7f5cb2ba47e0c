// Determinism of the game core: the same level played twice with the same input gives the same state
// digest every frame and the same events, and the digest sees a change of state.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "board/HexagonController.h"
#include "board/HexagonScript.h"
#include "driver/GameDriver.h"
#include "driver/ScenarioRun.h"
#include "driver/ScriptRunner.h"
#include "model/Enums.h"
#include "platform/core/SceneObject.h"
#include "platform/world/StateDigest.h"
#include "platform/world/World.h"
#include "platform/physics/Physics.h"
#include "rings/SimitController.h"
#include "rings/SimitScript.h"
#include "scene/GameHost.h"
#include "tools/checker/WinningThrows.h"

using namespace hh;

namespace {

std::string Hex(uint64_t v) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
  return text;
}

// Index of the first element where a and b differ (the shorter one ends first), or -1.
template <class T>
long FirstDifference(const std::vector<T>& a, const std::vector<T>& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return static_cast<long>(i);
  return a.size() == b.size() ? -1 : static_cast<long>(n);
}

// Element i for a failure message, or "end" past the end.
std::string At(const std::vector<uint64_t>& v, long i) {
  return i >= 0 && i < static_cast<long>(v.size()) ? Hex(v[static_cast<size_t>(i)]) : "end";
}
std::string At(const std::vector<std::string>& v, long i) {
  return i >= 0 && i < static_cast<long>(v.size()) ? v[static_cast<size_t>(i)] : "end";
}

// ---- The digest of a hand-built world -------------------------------------------------------------

// Two objects (a parent and its child) and a collision box: small enough to see each field count.
struct SmallWorld {
  World world{WorldServices{}};
  SceneObject* parent = world.CreateObject("parent");
  SceneObject* child = world.CreateObject("child", &parent->placement);
  CollisionBox* box = child->Add<CollisionBox>();
  SmallWorld() {
    parent->placement.offset = Vec3(1, 0, 2);
    child->placement.offset = Vec3(0, 0.5f, 0);
  }
  uint64_t digest() const { return StateDigest(world); }
};

TEST(StateDigest, PinnedToTheDocumentedWords) {
  // Worked out apart from the game from the words and the mixing step in StateDigest.h.
  World empty{WorldServices{}};
  EXPECT_EQ(Hex(StateDigest(empty)), "0000000000000000");  // nothing folded

  World one{WorldServices{}};
  SceneObject* o = one.CreateObject("o");
  EXPECT_EQ(Hex(StateDigest(one)), "2a7a169b6b346ed6");
  o->placement.offset = Vec3(1.5f, 0, -2);
  o->Add<CollisionBox>()->enabled = false;
  EXPECT_EQ(Hex(StateDigest(one)), "3e84f425477723ce");
}

TEST(StateDigest, FoldsWorldPlacementsAsPlacementReportsThem) {
  // A chain of turned and scaled parents, and the same objects standing alone where the chain puts
  // them: the same world state, so the same digest.
  World chained{WorldServices{}};
  SceneObject* a = chained.CreateObject("a");
  SceneObject* b = chained.CreateObject("b", &a->placement);
  SceneObject* c = chained.CreateObject("c", &b->placement);
  a->placement.offset = Vec3(1, 0.25f, -3);
  a->placement.SetOffsetAngles(Vec3(0, 37, 0));
  a->placement.offsetScale = Vec3(2, 1, 0.5f);
  b->placement.offset = Vec3(0.3f, 1, 0.7f);
  b->placement.SetOffsetAngles(Vec3(90, 12, 0));
  c->placement.offset = Vec3(-0.4f, 0.1f, 2);
  c->placement.SetOffsetAngles(Vec3(0, 0, 45));

  World alone{WorldServices{}};
  for (SceneObject* o : {a, b, c}) {
    SceneObject* copy = alone.CreateObject(o->name);
    copy->placement.offset = o->placement.position();
    copy->placement.offsetRotation = o->placement.rotation();
  }
  EXPECT_EQ(Hex(StateDigest(chained)), Hex(StateDigest(alone)));
  // The chain's own placement matters, not only its last link's.
  a->placement.offset.y = 0.5f;
  EXPECT_NE(Hex(StateDigest(chained)), Hex(StateDigest(alone)));
}

TEST(StateDigest, EveryFoldedFieldChangesItAndEqualStatesAgree) {
  struct Case {
    const char* what;
    std::function<void(SmallWorld&)> change;
    bool changes;
  };
  const Case cases[] = {
      {"nothing", [](SmallWorld&) {}, false},
      {"the child hidden", [](SmallWorld& w) { w.child->SetShown(false); }, true},
      {"the parent hidden (the child's own flag stays on)", [](SmallWorld& w) { w.parent->SetShown(false); }, true},
      {"the parent moved by the smallest step",
       [](SmallWorld& w) { w.parent->placement.offset.x = std::nextafter(1.0f, 2.0f); }, true},
      {"the child moved", [](SmallWorld& w) { w.child->placement.offset.z = 0.25f; }, true},
      {"the child turned", [](SmallWorld& w) { w.child->placement.SetOffsetAngles(Vec3(0, 90, 0)); }, true},
      {"the child's box disabled", [](SmallWorld& w) { w.box->enabled = false; }, true},
      {"a zero coordinate made -0", [](SmallWorld& w) { w.parent->placement.offset.y = -0.0f; }, false},
      {"a zero of the rotation made -0",
       [](SmallWorld& w) { w.parent->placement.offsetRotation = Quat(1, -0.0f, 0, -0.0f); }, false},
  };
  const uint64_t before = SmallWorld().digest();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SmallWorld w;
    EXPECT_EQ(w.digest(), before) << "two worlds built alike";
    c.change(w);
    EXPECT_EQ(w.digest() != before, c.changes);
  }
}

// ---- A shipped level played through the scenario runner ------------------------------------------

struct Recording {
  std::vector<uint64_t> digests;    // after every frame, in order: digests[i] after frame i + 1
  std::vector<std::string> events;  // the scenario runner's JSON lines
  std::vector<RingThrow> plan;
  std::vector<size_t> throwStarts;  // digests.size() before each throw
  std::vector<size_t> throwEnds;    // and after it
  int errors = 0;
  int screen = -1;
  bool everyBoatSailed = false;
  std::string lastState;  // the final "state" line
};

// What a run changes in the winning plan before it throws, and whether it plays on to the end.
struct Variation {
  std::function<void(const GameScene&, std::vector<RingThrow>&)> changePlan;
  bool toTheEnd = true;
};

// The game as hexharbor-script makes it (ScenarioRun: in-memory settings, recorders, the offline ads
// network seen through the observer), level file `level`, its winning throws, then frames until the win or
// fail screen and until every boat has sailed.
Recording Play(int level, const Variation& variation = {}) {
  Recording rec;
  ScenarioRun scenario({}, [&](const ScriptRunner::Json& j) { rec.events.push_back(j.dump()); });
  GameHost& host = scenario.host();
  ScriptRunner& runner = scenario.runner();
  runner.afterFrame = [&] { rec.digests.push_back(runner.driver().Digest()); };
  int lineNumber = 0;
  const auto run = [&](const std::string& line) { runner.RunLine(++lineNumber, line); };

  run("set LevelDataCount " + std::to_string(level));
  run("set ShowingLevelDataCount " + std::to_string(level));
  run("start");
  run("click Play");
  run("frames 10");
  if (auto plan = FindWinningThrows(*host.scene)) rec.plan = *plan;
  if (variation.changePlan) variation.changePlan(*host.scene, rec.plan);
  for (const RingThrow& t : rec.plan) {
    rec.throwStarts.push_back(rec.digests.size());
    run("throw " + std::to_string(t.ring) + " " + std::to_string(t.tile));
    rec.throwEnds.push_back(rec.digests.size());
    run("frames 5");
  }
  if (variation.toTheEnd) {
    const HexagonController& hc = *host.scene->hexagonController;
    const auto sailed = [&] {
      for (const HexagonScript* boat : hc.Boats())
        if (boat && (!boat->BoatMoveSequence || boat->IsTheBroken)) return false;
      return true;
    };
    for (int i = 0; i < 60 * 60; ++i) {
      const int s = runner.driver().CurrentScreen();
      if ((s == 3 || s == 4) && sailed()) break;
      run("frames 1");
    }
    rec.everyBoatSailed = sailed();
  }
  run("dump");
  rec.lastState = rec.events.back();
  rec.screen = runner.driver().CurrentScreen();
  rec.errors = runner.errorCount();
  return rec;
}

// The error lines of a run, for a failure message.
std::string Errors(const Recording& rec) {
  std::string out;
  for (const std::string& e : rec.events)
    if (e.find(R"("event":"error")") != std::string::npos) out += e + "\n";
  return out;
}

int Count(const std::vector<std::string>& events, const std::string& part) {
  int n = 0;
  for (const std::string& e : events)
    if (e.find(part) != std::string::npos) ++n;
  return n;
}

class Determinism : public testing::TestWithParam<int> {};

TEST_P(Determinism, TwoRunsAgreeFrameByFrameAndWin) {
  const int level = GetParam();
  const Recording a = Play(level);
  const Recording b = Play(level);

  ASSERT_EQ(a.errors, 0) << Errors(a);
  ASSERT_FALSE(a.plan.empty()) << "level " << level << " has no winning throws";
  EXPECT_EQ(a.screen, 3) << "the win screen";
  EXPECT_TRUE(a.everyBoatSailed);
  EXPECT_EQ(Count(a.events, R"("event":"decision","won":true)"), 1);
  for (const char* colour : {"green", "red", "purple"})
    EXPECT_EQ(Count(a.events, std::string(R"("event":"boat","colour":")") + colour + R"(","outcome":"sail")"), 1)
        << colour;
  EXPECT_EQ(Count(a.events, R"("outcome":"sink")"), 0);

  // The run changes state as it goes: a frozen digest would agree with itself trivially.
  ASSERT_GT(a.digests.size(), 300u);
  long changes = 0;
  for (size_t i = 1; i < a.digests.size(); ++i) changes += a.digests[i] != a.digests[i - 1];
  EXPECT_GT(changes, static_cast<long>(a.digests.size() / 2));

  ASSERT_EQ(b.plan.size(), a.plan.size());
  for (size_t i = 0; i < a.plan.size(); ++i) {
    EXPECT_EQ(b.plan[i].ring, a.plan[i].ring);
    EXPECT_EQ(b.plan[i].tile, a.plan[i].tile);
  }
  const long frame = FirstDifference(a.digests, b.digests);
  EXPECT_EQ(frame, -1) << "first differing frame " << frame + 1 << ": " << At(a.digests, frame) << " against "
                       << At(b.digests, frame) << " (" << a.digests.size() << " and " << b.digests.size()
                       << " frames)";
  const long line = FirstDifference(a.events, b.events);
  EXPECT_EQ(line, -1) << "first differing event line " << line + 1 << ":\n"
                      << At(a.events, line) << "\n"
                      << At(b.events, line);
}

// Levels of three colours from the shipped files.
INSTANTIATE_TEST_SUITE_P(ShippedLevels, Determinism, testing::Values(13, 25),
                         [](const testing::TestParamInfo<int>& p) { return "Level" + std::to_string(p.param); });

TEST(DeterminismDigest, SeesARingThrownToAnotherTile) {
  const int level = 13;
  const Recording won = Play(level);
  ASSERT_FALSE(won.plan.empty());

  // The last ring goes to a free ground tile of the level that the plan leaves empty and that holds
  // it; everything before that throw is the same input.
  int moved = -1;
  int otherTile = -1;
  Variation v;
  v.toTheEnd = false;
  v.changePlan = [&](const GameScene& scene, std::vector<RingThrow>& plan) {
    RingThrow& last = plan.back();
    const HexagonController& hc = *scene.hexagonController;
    const SimitScript* ring = scene.simitController->createdSimits[static_cast<size_t>(last.ring)];
    const int count = ring->NumberOfShellCharacterInSimit;
    for (size_t t = 0; t < hc.Hexagons.size() && otherTile < 0; ++t) {
      const HexagonScript* h = hc.Hexagons[t];
      const auto& built = hc.createdHexagons;
      const bool inLevel = std::find(built.begin(), built.end(), h) != built.end();
      const bool planned =
          std::any_of(plan.begin(), plan.end(), [&](const RingThrow& r) { return r.tile == static_cast<int>(t); });
      if (inLevel && !planned && IsGround(h->ThisHexagonType) && h->ThisHexagonMaximumShellCharacterCapacity >= count)
        otherTile = static_cast<int>(t);
    }
    moved = last.ring;
    if (otherTile >= 0) last.tile = otherTile;
  };
  const Recording changed = Play(level, v);
  ASSERT_GE(otherTile, 0) << "no free ground tile for the last ring";
  ASSERT_EQ(changed.errors, 0) << Errors(changed);
  // The ring really lies on the other tile.
  const auto ring = nlohmann::json::parse(changed.lastState)["rings"]["list"][static_cast<size_t>(moved)];
  EXPECT_EQ(ring.value("state", ""), "placed") << ring.dump();
  EXPECT_EQ(ring.value("tile", -1), otherTile) << ring.dump();

  const size_t start = changed.throwStarts.back();
  const size_t end = changed.throwEnds.back();
  ASSERT_EQ(start, won.throwStarts.back());
  ASSERT_LE(changed.digests.size(), won.digests.size());
  for (size_t i = 0; i < start; ++i) ASSERT_EQ(changed.digests[i], won.digests[i]) << "frame " << i + 1;
  // From the frame the throw ends with to the end of the short run (five more frames), they differ.
  ASSERT_GT(end, start);
  ASSERT_EQ(changed.digests.size(), end + 5);
  for (size_t i = end - 1; i < changed.digests.size(); ++i)
    EXPECT_NE(changed.digests[i], won.digests[i]) << "frame " << i + 1;
}

}  // namespace
