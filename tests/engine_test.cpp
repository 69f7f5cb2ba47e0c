// The engine semantics the game's rules depend on: lifecycle, frame order, clock, sequences,
// tweens, callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Callback.h"
#include "platform/core/SceneObject.h"
#include "platform/world/Template.h"
#include "platform/world/World.h"
#include "test_support/Near.h"

using namespace hh;

namespace {

// EngineTest points this at its own log while a test runs, so a Probe can write without being
// handed the log. It is null outside a test, so a Probe may only be made or run between SetUp and
// TearDown.
std::vector<std::string>* gLog = nullptr;

class Probe : public Component {
 public:
  Probe(SceneObject* o, std::string n, bool updates = true) : Component(o), name(std::move(n)) { wantsEveryFrame = updates; }
  void WakeUp() override { gLog->push_back(name + ".WakeUp"); }
  void StartUp() override { gLog->push_back(name + ".StartUp"); }
  void EveryFrame() override { gLog->push_back(name + ".EveryFrame@" + std::to_string(world().frameCount())); }
  std::string name;
};

// GoogleTest builds a new fixture for each test, so each one starts with a world of its own and an
// empty log, and its frame numbers begin at 0 again.
struct EngineTest : testing::Test {
  std::vector<std::string> log;
  World world{WorldServices{}};
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
};

}  // namespace

TEST_F(EngineTest, EveryAwakeBeforeAnyStartAndStartOnFirstActiveFrame) {
  SceneObject* a = world.CreateObject("a");
  a->Add<Probe>("A");
  SceneObject* b = world.CreateObject("b");
  b->Add<Probe>("B");
  SceneObject* hidden = world.CreateObject("h");
  hidden->Add<Probe>("H");
  // Hidden before the first frame, yet H.WakeUp is still expected: waking belongs to adding the
  // component, while StartUp waits for a frame in which the object is shown.
  hidden->SetShown(false);
  world.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"A.WakeUp", "B.WakeUp", "H.WakeUp", "A.StartUp", "B.StartUp", "A.EveryFrame@0",
                                           "B.EveryFrame@0"}));
  log.clear();
  hidden->SetShown(true);
  world.RunFrame();
  // H starts late, but its StartUp still comes before the updates of that frame, and it updates in
  // the same frame, after A and B.
  EXPECT_EQ(log, (std::vector<std::string>{"H.StartUp", "A.EveryFrame@1", "B.EveryFrame@1", "H.EveryFrame@1"}));
  log.clear();
  a->SetShown(false);
  world.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"B.EveryFrame@2", "H.EveryFrame@2"}));
}

// What reads the scene's make-up (the renderers' lists) keeps it until an object or a component
// comes; a frame, a shown flag or a move changes nothing of it, and no two worlds share a version.
TEST_F(EngineTest, TheMakeUpVersionChangesWithEachObjectAndComponentAdded) {
  const uint64_t empty = world.makeUpVersion();
  SceneObject* a = world.CreateObject("a");
  const uint64_t withObject = world.makeUpVersion();
  // Tests compare versions for being different, not larger: a difference is all a reader needs to
  // know that its list is stale.
  EXPECT_NE(withObject, empty);
  a->Add<Probe>("A", false);
  const uint64_t withComponent = world.makeUpVersion();
  EXPECT_NE(withComponent, withObject);
  world.RunFrame();
  a->SetShown(false);
  a->placement.SetPosition({1, 2, 3});
  world.RunFrame();
  EXPECT_EQ(world.makeUpVersion(), withComponent);
  World other{WorldServices{}};
  EXPECT_NE(other.makeUpVersion(), world.makeUpVersion());
  other.CreateObject("b");
  EXPECT_NE(other.makeUpVersion(), world.makeUpVersion());
}

TEST_F(EngineTest, ChildrenFollowTheirParentsActiveFlag) {
  SceneObject* parent = world.CreateObject("p");
  SceneObject* child = world.CreateObject("c", &parent->placement);
  parent->SetShown(false);
  // The child's own flag stays set; shownInTree also takes the parent into account. Showing the
  // parent again therefore brings the child back without touching it.
  EXPECT_TRUE(child->shown());
  EXPECT_FALSE(child->shownInTree());
  parent->SetShown(true);
  EXPECT_TRUE(child->shownInTree());
}

TEST_F(EngineTest, TemplatesBuildFreshObjects) {
  // A template holds a function that builds the object. Copy runs it again for each call, so two
  // copies share neither component nor object, and what the function sets, such as layer 5, is on
  // both.
  Template<Probe> templ([](World& w, Placement* parent) {
    SceneObject* g = w.CreateObject("copy", parent);
    g->layer = 5;
    return g->Add<Probe>("P", false);
  });
  SceneObject* root = world.CreateObject("root");
  Probe* first = templ.Copy(world, &root->placement);
  Probe* second = templ.Copy(world, &root->placement);
  EXPECT_NE(first, second);
  EXPECT_NE(first->object, second->object);
  EXPECT_EQ(second->object->layer, 5);
  EXPECT_EQ(root->placement.children().size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"P.WakeUp", "P.WakeUp"}));  // woken when made
}

TEST_F(EngineTest, GameClockFollowsTimeScale) {
  world.RunFrame();
  // The first frame takes no time, so the 60 frames after it make exactly 60/60 = 1 s.
  EXPECT_EQ(world.time(), 0.0);
  world.RunFrames(60);
  EXPECT_NEAR(world.time(), 1.0, 1e-6);
  world.timeScale = 0;
  world.RunFrames(30);
  EXPECT_NEAR(world.time(), 1.0, 1e-6);
  // Time scale 0 stops the game's frame length but not the real one, so code that must go on
  // during a pause can use realFrameSeconds.
  EXPECT_EQ(world.frameSeconds(), 0.0f);
  EXPECT_NEAR(world.realFrameSeconds(), 1.0f / 60, 1e-7);
  world.timeScale = 2;
  // 30 frames at double speed add 30 * 2/60 = 1 s, from 1 to 2.
  world.RunFrames(30);
  EXPECT_NEAR(world.time(), 2.0, 1e-6);
}

namespace {
// Writes down the frame in which each wait ended, so the tests can check the exact frame and not
// just the order.
class Sequencer : public Component {
 public:
  using Component::Component;
  std::vector<std::string> steps;
  bool flag = false;
  Sequence Waits() {
    steps.push_back("begin@" + std::to_string(world().frameCount()));
    co_await WaitSeconds{0.5};
    steps.push_back("seconds@" + std::to_string(world().frameCount()));
    // The condition reads the component through this, so the component must live as long as the
    // sequence waits.
    co_await WaitUntil{[this] { return flag; }};
    steps.push_back("until@" + std::to_string(world().frameCount()));
    co_await NextFrame{};
    steps.push_back("next@" + std::to_string(world().frameCount()));
  }
  Sequence UntilTrue() {
    co_await WaitUntil{[] { return true; }};
    steps.push_back("true@" + std::to_string(world().frameCount()));
  }
  Sequence StopsItself() {
    co_await NextFrame{};
    steps.push_back("stopping");
    // Stopping from inside does not cut the running step short: the code goes on to its next
    // co_await and is not resumed from there.
    StopAllSequences();
    steps.push_back("still running to the wait");
    co_await NextFrame{};
    steps.push_back("never");
  }
};
}  // namespace

TEST_F(EngineTest, SequenceWaitsRunOnGameTime) {
  auto* s = world.CreateObject("s")->Add<Sequencer>();
  world.RunFrame();  // frame 0
  s->StartSequence(s->Waits());
  EXPECT_EQ(s->steps, std::vector<std::string>{"begin@0"});  // runs at once to its first wait
  world.RunFrames(29);                                       // frames 1..29: 0.483 s
  EXPECT_EQ(s->steps.size(), 1u);
  world.RunFrame();  // frame 30: 0.5 s
  EXPECT_EQ(s->steps.back(), "seconds@30");
  s->flag = true;  // already true, but the condition is first tested in the next frame
  world.RunFrame();
  EXPECT_EQ(s->steps.back(), "until@31");
  world.RunFrame();
  EXPECT_EQ(s->steps.back(), "next@32");
  // A sequence that has run off its end no longer counts as running.
  EXPECT_EQ(s->RunningSequenceCount(), 0);
}

TEST_F(EngineTest, ConditionIsFirstTestedInTheNextFrame) {
  auto* s = world.CreateObject("s")->Add<Sequencer>();
  world.RunFrame();
  s->StartSequence(s->UntilTrue());
  // Starting runs the body up to the wait but does not test the condition, so even one that is
  // already true costs a frame.
  EXPECT_TRUE(s->steps.empty());
  world.RunFrame();
  EXPECT_EQ(s->steps, std::vector<std::string>{"true@1"});
}

TEST_F(EngineTest, TimeScaleZeroHoldsSecondWaits) {
  auto* s = world.CreateObject("s")->Add<Sequencer>();
  world.RunFrame();
  s->StartSequence(s->Waits());
  world.RunFrames(10);
  world.timeScale = 0;
  world.RunFrames(100);
  EXPECT_EQ(s->steps.size(), 1u);
  world.timeScale = 1;
  world.RunFrames(20);
  // Frames 1 to 10 give 10/60 s, frames 11 to 110 give nothing, and frames 111 to 130 give the
  // missing 20/60 s: 0.5 s is reached in frame 130.
  EXPECT_EQ(s->steps.back(), "seconds@130");
}

TEST_F(EngineTest, OwnerStopsAllItsSequencesAndOnlyThose) {
  auto* a = world.CreateObject("a")->Add<Sequencer>();
  auto* b = world.CreateObject("b")->Add<Sequencer>();
  world.RunFrame();
  a->StartSequence(a->Waits());
  a->StartSequence(a->Waits());
  b->StartSequence(b->Waits());
  EXPECT_EQ(a->RunningSequenceCount(), 2);
  a->StopAllSequences();
  EXPECT_EQ(a->RunningSequenceCount(), 0);
  world.RunFrames(40);
  EXPECT_EQ(a->steps.size(), 2u);  // two "begin", nothing after
  // The flag of b is never set, so it stays at its second wait after frame 30.
  EXPECT_EQ(b->steps.back(), "seconds@30");
}

TEST_F(EngineTest, ASequenceStoppingItsOwnerRunsOnlyToItsNextWait) {
  auto* s = world.CreateObject("s")->Add<Sequencer>();
  world.RunFrame();
  s->StartSequence(s->StopsItself());
  world.RunFrames(5);
  EXPECT_EQ(s->steps, (std::vector<std::string>{"stopping", "still running to the wait"}));
  EXPECT_EQ(world.sequences().Count(), 0);
}

TEST_F(EngineTest, TweenMovesLinearlyAndCompletesOnce) {
  SceneObject* g = world.CreateObject("g");
  world.RunFrame();
  int done = 0;
  // The handler holds done by reference, so done must outlive the tween.
  world.tweens().Move(&g->placement, {6, 0, 0}, 1.0f)->WithEase(Ease::Linear)->WhenDone([&] { ++done; });
  world.RunFrame();  // the frame it was made in has passed: first advance now
  ExpectNear(g->placement.position(), {0.1f, 0, 0}, 1e-4f);
  // 30 advances in all: 30/60 of the way to 6 is 3.
  world.RunFrames(29);
  ExpectNear(g->placement.position(), {3, 0, 0}, 1e-4f);
  world.timeScale = 0;
  world.RunFrames(10);
  ExpectNear(g->placement.position(), {3, 0, 0}, 1e-4f);
  world.timeScale = 1;
  // 70 advances for a tween of 60: the position must stop at 6 and the handler must not run again
  // in the 10 spare frames.
  world.RunFrames(40);
  ExpectNear(g->placement.position(), {6, 0, 0});
  EXPECT_EQ(done, 1);
}

TEST_F(EngineTest, DefaultEaseIsOutQuad) {
  EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::Linear, 0.5f), 0.5f, 1e-6);
  SceneObject* g = world.CreateObject("g");
  world.RunFrame();
  world.tweens().MoveY(&g->placement, -20, 2.0f);
  g->placement.SetPosition({1, 0, 2});  // start values are taken when the tween first advances
  // 60 frames are half of the 2 s, where OutQuad gives 0.75, so y is 0.75 * -20 = -15. A linear
  // default would give -10. MoveY leaves x and z alone.
  world.RunFrames(60);
  ExpectNear(g->placement.position(), {1, -15, 2}, 1e-3f);
}

TEST_F(EngineTest, ShakeEndsWhereItStartedAndStaysNearIt) {
  SceneObject* g = world.CreateObject("g");
  g->placement.SetPosition({2, 0, 3});
  world.RunFrame();
  bool done = false;
  world.tweens().ShakePosition(&g->placement, 0.5f, 0.15f, 10, 90, true)->WithEase(Ease::Linear)->WhenDone([&] {
    done = true;
  });
  float maxOffset = 0;
  bool moved = false;
  // The shake lasts 30 frames; the 10 more show that it ends and stays at rest.
  for (int i = 0; i < 40; ++i) {
    world.RunFrame();
    const float d = glm::distance(g->placement.position(), Vec3(2, 0, 3));
    maxOffset = std::max(maxOffset, d);
    moved = moved || d > 0.01f;
  }
  EXPECT_TRUE(done);
  // Without this a shake that never moved anything would pass the two position checks.
  EXPECT_TRUE(moved);
  EXPECT_LE(maxOffset, 0.15f + 1e-4f);
  ExpectNear(g->placement.position(), {2, 0, 3});
}

TEST_F(EngineTest, SequencesOfTweensKillAndClearRunNoCompletion) {
  SceneObject* g = world.CreateObject("g");
  world.RunFrame();
  int completions = 0;
  auto seq = world.tweens().CreateSequence();
  // Append takes shared ownership, while the chained calls hand back the tween itself;
  // shared_from_this recovers the owning pointer.
  seq->Append(world.tweens().Move(&g->placement, {1, 0, 0}, 0.5f)->WithEase(Ease::Linear)->shared_from_this());
  seq->Append(world.tweens().Move(&g->placement, {1, 0, 1}, 0.5f)->WithEase(Ease::Linear)->shared_from_this());
  world.RunFrames(45);  // 0.75 s: first done, halfway through the second
  ExpectNear(g->placement.position(), {1, 0, 0.5f}, 1e-3f);
  world.tweens().Kill(seq);
  // Long enough for the remaining 0.25 s, so a sequence still alive would reach z = 1. Killing
  // leaves the object where it is, neither at the end nor back at the start.
  world.RunFrames(30);
  ExpectNear(g->placement.position(), {1, 0, 0.5f}, 1e-3f);

  world.tweens().Move(&g->placement, {9, 9, 9}, 1.0f)->WhenDone([&] { ++completions; });
  world.RunFrames(10);
  world.tweens().KillAll();
  // Well past the tween's 1 s, so a survivor would have run its handler by now.
  world.RunFrames(100);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(world.tweens().ActiveCount(), 0);
}

namespace {
// Borrows the output list, which must outlive it. On(1) of listener "a" writes "a1", so an entry
// shows both who ran and with what value.
struct Listener {
  std::vector<std::string>* out;
  std::string name;
  void On(int v) { out->push_back(name + std::to_string(v)); }
};
}  // namespace

TEST(Callbacks, OrderSnapshotCopyAndRemovalByIdentity) {
  std::vector<std::string> out;
  Listener a{&out, "a"}, b{&out, "b"};
  Callback<int> source, target;
  source.Add(&a, &Listener::On);
  source.Add(&b, &Listener::On);
  // A handler that subscribes another while the callback runs: the new one runs from the next raise.
  source.Add([&](int) { source.Add(&a, &Listener::On); });
  // Three handlers run, and the third adds a fourth, a again, which must not write a second "a1"
  // in this raise.
  source(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1"}));
  out.clear();

  target.AddFrom(source);  // copies the current subscribers only
  source.Add(&b, &Listener::On);
  EXPECT_EQ(target.Count(), 4u);
  // The source now has five subscriptions and the target four (a, b, the lambda, a). The extra b
  // finds nothing left to remove, and the lambda goes too because its copy keeps its identity.
  target.RemoveFrom(source);
  EXPECT_EQ(target.Count(), 0u);

  Callback<int> c;
  c.Add(&a, &Listener::On);
  c.Add(&b, &Listener::On);
  c.Add(&a, &Listener::On);
  EXPECT_TRUE(c.Remove(&a, &Listener::On));  // the last such subscription goes
  EXPECT_EQ(c.CountOf(&a, &Listener::On), 1u);
  c(2);
  // From a, b, a the last a was removed. Had the first gone instead, the order would be b2, a2.
  EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
  EXPECT_FALSE(Callback<int>().Remove(&a, &Listener::On));
}
