#pragma once
// The engine the game runs on: scene objects, the main loop, the game clock and the systems.
// One frame: deliver input; fixed physics steps of 0.02 s of game time (contacts); start-up of newly
// shown components, then per-frame work; timed sequences; tweens; navigation agents.
// Game time = real time x time scale. Headless runs use a fixed frame time of 1/60 s.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/core/Tween.h"
#include "platform/media/Input.h"
#include "platform/physics/Physics.h"
#include "platform/outside/Services.h"
#include "platform/outside/SettingsBatch.h"

namespace hh {

class Camera;
class Navigation;
class World;

// While one lives, every settings write made through its world is gathered, and all of them are
// handed to the store as one batch when it ends: everything one event stores (a win: the coins, the
// next level's numbers, the rule hints it taught) lands together or not at all. One that ends by an
// exception stores nothing, as the handler stopped half-way did nothing whole.
class WritesTogether {
 public:
  explicit WritesTogether(World& world);
  ~WritesTogether();
  WritesTogether(const WritesTogether&) = delete;
  WritesTogether& operator=(const WritesTogether&) = delete;

 private:
  World& world_;
  SettingsStore* store_;
  SettingsBatch batch_;
  int exceptions_;
};

struct WorldServices {
  SettingsStore* settings = nullptr;
  Analytics* analytics = nullptr;
  PublisherSdk* publisher = nullptr;
  Resources* resources = nullptr;
  Log* log = nullptr;
};

class World {
 public:
  static constexpr float kHeadlessFrameTime = 1.0f / 60.0f;

  explicit World(WorldServices services);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  SceneObject* CreateObject(const std::string& name, Placement* parent = nullptr);
  // Calls WakeUp on every component made since the last call, in the order they were made.
  void WakeUpPending();

  // Runs one frame with the given real frame time.
  void RunFrame(float realFrameSeconds = kHeadlessFrameTime);
  void RunFrames(int n, float realFrameSeconds = kHeadlessFrameTime) {
    for (int i = 0; i < n; ++i) RunFrame(realFrameSeconds);
  }
  void RunSeconds(double realSeconds, float realFrameSeconds = kHeadlessFrameTime);
  // What a front end calls once per shown frame, with the real time since the last one. The world
  // always steps in frames of kHeadlessFrameTime, as the headless game, the level checker and the
  // scenario driver do, so a walk and the timers it races come out the same on a slow device as on
  // a fast one: a long frame plays several steps, a short one may play none, the rest carries over.
  // The world's first frame (it takes no game time) is always played by the first call.
  void RunRealTime(float realSeconds);

  // Clock.
  double time() const { return time_; }
  float frameSeconds() const { return frameSeconds_; }
  float realFrameSeconds() const { return realFrameSeconds_; }
  float timeScale = 1.0f;
  long frameCount() const { return frameCount_; }
  // Real time given to RunRealTime and not yet played (within a step of zero).
  float realTimeCarried() const { return realTimeCarried_; }

  PhysicsWorld& physics() { return physics_; }
  const PhysicsWorld& physics() const { return physics_; }
  TweenManager& tweens() { return tweens_; }
  SequenceScheduler& sequences() { return sequences_; }
  Input& input() { return input_; }
  Navigation* navigation() { return navigation_.get(); }
  const Navigation* navigation() const { return navigation_.get(); }
  void SetNavigation(std::unique_ptr<Navigation> nav);
  Camera* mainCamera() const { return mainCamera_; }
  void SetMainCamera(Camera* cam) { mainCamera_ = cam; }

  Random& random() { return random_; }  // rules: level choice, music, falls

  SettingsStore& settings() const { return *services_.settings; }
  Analytics& analytics() const { return *services_.analytics; }
  PublisherSdk& publisher() const { return *services_.publisher; }
  Resources& resources() const { return *services_.resources; }
  Log& log() const { return *services_.log; }

  const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
  // Changes whenever an object or a component is added (nothing is taken away while a world lives)
  // and is never the same in two worlds: what reads the scene's make-up (the renderers' lists of
  // what they draw) keeps it until this changes.
  uint64_t makeUpVersion() const { return makeUpVersion_; }
  // Components added to the world's objects since it was made, and the world's own number (no two
  // worlds of a run share one): with the objects' count, what keeps a list of the scene can tell
  // whether only new objects came, to list just those.
  size_t componentsAdded() const { return componentsAdded_; }
  uint64_t serial() const { return serial_; }
  template <class T>
  T* FindShown() const {
    for (const auto& o : objects_)
      if (o->shownInTree())
        if (auto* t = o->Find<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindAll() const {
    std::vector<T*> out;
    for (const auto& o : objects_) o->FindAll(out);
    return out;
  }

 private:
  friend class SceneObject;
  friend class WritesTogether;
  void OnComponentAdded(Component* c);
  void StartUpPending();
  void RunEveryFrame();

  WorldServices services_;
  std::vector<std::unique_ptr<SceneObject>> objects_;
  uint64_t makeUpVersion_ = 0;
  uint64_t serial_ = 0;
  size_t componentsAdded_ = 0;
  void MadeUpAnew();
  std::vector<Component*> wakeUpPending_;
  std::vector<Component*> startUpPending_;
  std::vector<Component*> everyFrame_;
  PhysicsWorld physics_;
  Random random_{0};
  Random cosmetic_{12345};  // looks only (the tweens' shakes): never draws from the rules' one
  long frameCount_ = -1;
  float realTimeCarried_ = 0;
  TweenManager tweens_{&frameCount_, &cosmetic_};
  SequenceScheduler sequences_{*this};
  Input input_;
  std::unique_ptr<Navigation> navigation_;
  Camera* mainCamera_ = nullptr;
  double time_ = 0;
  float frameSeconds_ = 0;
  float realFrameSeconds_ = 0;
  double physicsAccumulator_ = 0;
  bool removing_ = false;
  bool startCheckNeeded_ = true;  // something was added or shown since the last start-up pass
};

}  // namespace hh
