// The engine semantics the game's rules depend on: lifecycle, frame order, clock, sequences,
// tweens, callbacks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Callback.h"
#include "platform/GameObject.h"
#include "platform/Prefab.h"
#include "platform/World.h"
#include "test_support/Near.h"

using namespace hh;

namespace {

std::vector<std::string>* gLog = nullptr;

class Probe : public Component {
 public:
  Probe(GameObject* o, std::string n, bool updates = true) : Component(o), name(std::move(n)) { wantsUpdate = updates; }
  void Awake() override { gLog->push_back(name + ".Awake"); }
  void Start() override { gLog->push_back(name + ".Start"); }
  void Update() override { gLog->push_back(name + ".Update@" + std::to_string(world().frameCount())); }
  std::string name;
};

struct EngineTest : testing::Test {
  std::vector<std::string> log;
  World world{WorldServices{}};
  void SetUp() override { gLog = &log; }
  void TearDown() override { gLog = nullptr; }
};

}  // namespace

TEST_F(EngineTest, EveryAwakeBeforeAnyStartAndStartOnFirstActiveFrame) {
  GameObject* a = world.CreateObject("a");
  a->AddComponent<Probe>("A");
  GameObject* b = world.CreateObject("b");
  b->AddComponent<Probe>("B");
  GameObject* hidden = world.CreateObject("h");
  hidden->AddComponent<Probe>("H");
  hidden->SetActive(false);
  world.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"A.Awake", "B.Awake", "H.Awake", "A.Start", "B.Start", "A.Update@0",
                                           "B.Update@0"}));
  log.clear();
  hidden->SetActive(true);
  world.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"H.Start", "A.Update@1", "B.Update@1", "H.Update@1"}));
  log.clear();
  a->SetActive(false);
  world.RunFrame();
  EXPECT_EQ(log, (std::vector<std::string>{"B.Update@2", "H.Update@2"}));
}

TEST_F(EngineTest, ChildrenFollowTheirParentsActiveFlag) {
  GameObject* parent = world.CreateObject("p");
  GameObject* child = world.CreateObject("c", &parent->transform);
  parent->SetActive(false);
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  parent->SetActive(true);
  EXPECT_TRUE(child->activeInHierarchy());
}

TEST_F(EngineTest, TemplatesBuildFreshObjects) {
  Prefab<Probe> prefab([](World& w, Transform* parent) {
    GameObject* g = w.CreateObject("copy", parent);
    g->layer = 5;
    return g->AddComponent<Probe>("P", false);
  });
  GameObject* root = world.CreateObject("root");
  Probe* first = prefab.Instantiate(world, &root->transform);
  Probe* second = prefab.Instantiate(world, &root->transform);
  EXPECT_NE(first, second);
  EXPECT_NE(first->gameObject, second->gameObject);
  EXPECT_EQ(second->gameObject->layer, 5);
  EXPECT_EQ(root->transform.children().size(), 2u);
  EXPECT_EQ(log, (std::vector<std::string>{"P.Awake", "P.Awake"}));  // woken when made
}

TEST_F(EngineTest, GameClockFollowsTimeScale) {
  world.RunFrame();
  EXPECT_EQ(world.time(), 0.0);
  world.RunFrames(60);
  EXPECT_NEAR(world.time(), 1.0, 1e-6);
  world.timeScale = 0;
  world.RunFrames(30);
  EXPECT_NEAR(world.time(), 1.0, 1e-6);
  EXPECT_EQ(world.deltaTime(), 0.0f);
  EXPECT_NEAR(world.unscaledDeltaTime(), 1.0f / 60, 1e-7);
  world.timeScale = 2;
  world.RunFrames(30);
  EXPECT_NEAR(world.time(), 2.0, 1e-6);
}

namespace {
class Sequencer : public Component {
 public:
  using Component::Component;
  std::vector<std::string> steps;
  bool flag = false;
  Sequence Waits() {
    steps.push_back("begin@" + std::to_string(world().frameCount()));
    co_await WaitSeconds{0.5};
    steps.push_back("seconds@" + std::to_string(world().frameCount()));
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
    StopAllSequences();
    steps.push_back("still running to the wait");
    co_await NextFrame{};
    steps.push_back("never");
  }
};
}  // namespace

TEST_F(EngineTest, SequenceWaitsRunOnGameTime) {
  auto* s = world.CreateObject("s")->AddComponent<Sequencer>();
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
  EXPECT_EQ(s->RunningSequenceCount(), 0);
}

TEST_F(EngineTest, ConditionIsFirstTestedInTheNextFrame) {
  auto* s = world.CreateObject("s")->AddComponent<Sequencer>();
  world.RunFrame();
  s->StartSequence(s->UntilTrue());
  EXPECT_TRUE(s->steps.empty());
  world.RunFrame();
  EXPECT_EQ(s->steps, std::vector<std::string>{"true@1"});
}

TEST_F(EngineTest, TimeScaleZeroHoldsSecondWaits) {
  auto* s = world.CreateObject("s")->AddComponent<Sequencer>();
  world.RunFrame();
  s->StartSequence(s->Waits());
  world.RunFrames(10);
  world.timeScale = 0;
  world.RunFrames(100);
  EXPECT_EQ(s->steps.size(), 1u);
  world.timeScale = 1;
  world.RunFrames(20);
  EXPECT_EQ(s->steps.back(), "seconds@130");
}

TEST_F(EngineTest, OwnerStopsAllItsSequencesAndOnlyThose) {
  auto* a = world.CreateObject("a")->AddComponent<Sequencer>();
  auto* b = world.CreateObject("b")->AddComponent<Sequencer>();
  world.RunFrame();
  a->StartSequence(a->Waits());
  a->StartSequence(a->Waits());
  b->StartSequence(b->Waits());
  EXPECT_EQ(a->RunningSequenceCount(), 2);
  a->StopAllSequences();
  EXPECT_EQ(a->RunningSequenceCount(), 0);
  world.RunFrames(40);
  EXPECT_EQ(a->steps.size(), 2u);  // two "begin", nothing after
  EXPECT_EQ(b->steps.back(), "seconds@30");
}

TEST_F(EngineTest, ASequenceStoppingItsOwnerRunsOnlyToItsNextWait) {
  auto* s = world.CreateObject("s")->AddComponent<Sequencer>();
  world.RunFrame();
  s->StartSequence(s->StopsItself());
  world.RunFrames(5);
  EXPECT_EQ(s->steps, (std::vector<std::string>{"stopping", "still running to the wait"}));
  EXPECT_EQ(world.sequences().Count(), 0);
}

TEST_F(EngineTest, TweenMovesLinearlyAndCompletesOnce) {
  GameObject* g = world.CreateObject("g");
  world.RunFrame();
  int done = 0;
  world.tweens().Move(&g->transform, {6, 0, 0}, 1.0f)->SetEase(Ease::Linear)->OnComplete([&] { ++done; });
  world.RunFrame();  // the frame it was made in has passed: first advance now
  ExpectNear(g->transform.position(), {0.1f, 0, 0}, 1e-4f);
  world.RunFrames(29);
  ExpectNear(g->transform.position(), {3, 0, 0}, 1e-4f);
  world.timeScale = 0;
  world.RunFrames(10);
  ExpectNear(g->transform.position(), {3, 0, 0}, 1e-4f);
  world.timeScale = 1;
  world.RunFrames(40);
  ExpectNear(g->transform.position(), {6, 0, 0});
  EXPECT_EQ(done, 1);
}

TEST_F(EngineTest, DefaultEaseIsOutQuad) {
  EXPECT_NEAR(Evaluate(Ease::OutQuad, 0.5f), 0.75f, 1e-6);
  EXPECT_NEAR(Evaluate(Ease::Linear, 0.5f), 0.5f, 1e-6);
  GameObject* g = world.CreateObject("g");
  world.RunFrame();
  world.tweens().MoveY(&g->transform, -20, 2.0f);
  g->transform.SetPosition({1, 0, 2});  // start values are taken when the tween first advances
  world.RunFrames(60);
  ExpectNear(g->transform.position(), {1, -15, 2}, 1e-3f);
}

TEST_F(EngineTest, ShakeEndsWhereItStartedAndStaysNearIt) {
  GameObject* g = world.CreateObject("g");
  g->transform.SetPosition({2, 0, 3});
  world.RunFrame();
  bool done = false;
  world.tweens().ShakePosition(&g->transform, 0.5f, 0.15f, 10, 90, true)->SetEase(Ease::Linear)->OnComplete([&] {
    done = true;
  });
  float maxOffset = 0;
  bool moved = false;
  for (int i = 0; i < 40; ++i) {
    world.RunFrame();
    const float d = glm::distance(g->transform.position(), Vec3(2, 0, 3));
    maxOffset = std::max(maxOffset, d);
    moved = moved || d > 0.01f;
  }
  EXPECT_TRUE(done);
  EXPECT_TRUE(moved);
  EXPECT_LE(maxOffset, 0.15f + 1e-4f);
  ExpectNear(g->transform.position(), {2, 0, 3});
}

TEST_F(EngineTest, SequencesOfTweensKillAndClearRunNoCompletion) {
  GameObject* g = world.CreateObject("g");
  world.RunFrame();
  int completions = 0;
  auto seq = world.tweens().CreateSequence();
  seq->Append(world.tweens().Move(&g->transform, {1, 0, 0}, 0.5f)->SetEase(Ease::Linear)->shared_from_this());
  seq->Append(world.tweens().Move(&g->transform, {1, 0, 1}, 0.5f)->SetEase(Ease::Linear)->shared_from_this());
  world.RunFrames(45);  // 0.75 s: first done, halfway through the second
  ExpectNear(g->transform.position(), {1, 0, 0.5f}, 1e-3f);
  world.tweens().Kill(seq);
  world.RunFrames(30);
  ExpectNear(g->transform.position(), {1, 0, 0.5f}, 1e-3f);

  world.tweens().Move(&g->transform, {9, 9, 9}, 1.0f)->OnComplete([&] { ++completions; });
  world.RunFrames(10);
  world.tweens().KillAll();
  world.RunFrames(100);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(world.tweens().ActiveCount(), 0);
}

namespace {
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
  source(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a1", "b1"}));
  out.clear();

  target.AddFrom(source);  // copies the current subscribers only
  source.Add(&b, &Listener::On);
  EXPECT_EQ(target.Count(), 4u);
  target.RemoveFrom(source);
  EXPECT_EQ(target.Count(), 0u);

  Callback<int> c;
  c.Add(&a, &Listener::On);
  c.Add(&b, &Listener::On);
  c.Add(&a, &Listener::On);
  EXPECT_TRUE(c.Remove(&a, &Listener::On));  // the last such subscription goes
  EXPECT_EQ(c.CountOf(&a, &Listener::On), 1u);
  c(2);
  EXPECT_EQ(out, (std::vector<std::string>{"a2", "b2"}));
  EXPECT_FALSE(Callback<int>().Remove(&a, &Listener::On));
}
