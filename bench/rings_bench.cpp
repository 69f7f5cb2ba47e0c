// Cost of a frame while the player holds a ring (pointer following plus the drag probe) and of a
// frame with a level's rings waiting, which must cost next to nothing.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>

#include "board/HexagonScript.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/physics/Physics.h"
#include "platform/outside/MemorySettingsStore.h"
#include "platform/outside/RecordingAnalytics.h"
#include "platform/outside/RecordingPublisherSdk.h"
#include "rings/DragDrop.h"
#include "rings/SimitController.h"
#include "scene/RingTemplate.h"
#include "scene/SceneAssets.h"
#include "test_support/TestServices.h"

using namespace hh;

namespace {

// A board of tile colliders, the water and the ring controller, seen by the game's camera.
struct BenchScene {
  test::TestServices services;
  World world{services.Get()};
  SceneAssets assets;
  Camera* camera = nullptr;
  SimitController* controller = nullptr;

  explicit BenchScene(int rings) {
    SceneObject* cam = world.CreateObject("Main Camera");
    cam->placement.offset = {0, 11, -6};
    cam->placement.LookAt({0, 0, 0.5f});
    camera = cam->Add<Camera>();
    world.SetMainCamera(camera);

    for (int row = 0; row < 10; ++row) {
      for (int column = 0; column < 7; ++column) {
        SceneObject* go = world.CreateObject("Hexagon");
        go->layer = 7;
        go->placement.offset = {static_cast<float>(column - 3) + (row % 2 ? 0.5f : 0.0f), 0,
                                       static_cast<float>(4 - row) * 0.866f};
        auto* box = go->Add<CollisionBox>();
        box->center = {0, 0.05f, 0};
        box->size = {1.0f, 1.1f, 0.866f};
        // Rows nearest the camera are empty grid positions, where the rings wait: no live collider.
        box->enabled = row < 7;
        go->Add<HexagonScript>()->HexagonCollider = box;
      }
    }
    SceneObject* water = world.CreateObject("Water");
    water->layer = 8;
    auto* waterBox = water->Add<CollisionBox>();
    waterBox->center = {0, -1.5f, 0};
    waterBox->size = {20, 1.5f, 20};

    controller = world.CreateObject("SimitController")->Add<SimitController>();
    controller->SimitPref = MakeRingTemplate(assets);
    for (int i = 0; i < rings; ++i)
      controller->SimitCreator(1 + i, {static_cast<float>(i % 4) - 1.5f, 0, -2.5f - static_cast<float>(i / 4) * 0.9f});
    controller->Dragable(true);
    world.WakeUpPending();
    world.RunFrames(2);
  }
};

void BM_FrameWithOneHeldRing(benchmark::State& state) {
  BenchScene s(1);
  SimitScript* ring = s.controller->createdSimits[0];
  const Vec3 at = s.camera->ToScreen(ring->placement().position());
  s.world.input().PointerDown({at.x, at.y});
  s.world.RunFrame();
  s.world.input().PointerMove({540, 1000});  // over the middle of the board
  s.world.RunFrame();
  if (!ring->dragDrop->Dragging) state.SkipWithError("the ring was not picked up");
  for (auto _ : state) {
    s.world.RunFrame();
    benchmark::DoNotOptimize(ring->dragDrop->hit);
  }
}
BENCHMARK(BM_FrameWithOneHeldRing);

void BM_FrameWithEightWaitingRings(benchmark::State& state) {
  BenchScene s(8);
  for (auto _ : state) {
    s.world.RunFrame();
    benchmark::DoNotOptimize(s.controller->createdSimits.data());
  }
}
BENCHMARK(BM_FrameWithEightWaitingRings);

// The same waiting frame with no rings at all: the difference is what waiting rings cost.
void BM_FrameWithoutRings(benchmark::State& state) {
  BenchScene s(0);
  for (auto _ : state) s.world.RunFrame();
}
BENCHMARK(BM_FrameWithoutRings);

}  // namespace

BENCHMARK_MAIN();
