#pragma once
// Plays the headless game the way a player would: screen buttons by name, presses and drags of
// rings and taps on tiles through real pointer events and the camera. Used by the tests, the
// scenario driver and the level checker.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/Math.h"

namespace hh {

class GameHost;
class World;
class GameScene;
class SimitScript;
class Button;

class GameDriver {
 public:
  explicit GameDriver(GameHost& host);

  World& world;
  GameScene& scene;
  // Called after every frame the driver runs: the scenario driver watches the game through it, and
  // a front end can draw.
  std::function<void()> afterFrame;

  // Runs the first frame (wake-up has happened when the scene was built).
  void Start();
  void Frames(int n);
  // Frames for that many seconds of real time at 60 frames a second (rounded to whole frames).
  void Seconds(double realSeconds);

  // The current screen's button of that name: Play, Settings, Resume, Restart, NextLevel, Music,
  // Haptic, Sound; nullptr when the current screen has none.
  Button* FindButton(const std::string& name) const;
  // Clicks it; false when the current screen has no such button.
  bool Click(const std::string& name);
  int CurrentScreen() const;

  Vec2 ScreenPoint(Vec3 worldPoint) const;
  // The point of the island's top that a point above it is seen over from the camera now.
  Vec3 SeenOver(Vec3 worldPoint) const;
  // The middle of tile `tile`'s top as drawn.
  static Vec3 DrawnTop(int tile);
  SimitScript* Ring(int index) const;
  // Pointer down on ring `index` of the level and one frame; false when there is no such ring.
  bool Press(int index);
  // Moves the held pointer until the held ring is seen over the middle of tile `tile`'s top, then 3
  // more frames.
  // False if it could not get there.
  bool Drag(int tile);
  // Pointer up where the pointer is, and one frame.
  void Release();
  bool Throw(int ring, int tile);
  // Pointer down and up on the middle of a tile's drawn top, and one frame.
  void Tap(int tile);
  // Pointer down and up on a screen point, and one frame.
  void TapAt(Vec2 screen);
  // The ring pressed and not yet released, or nullptr.
  SimitScript* held() const { return held_; }
  // On a first run the tutorial takes ring 0 from Play on and flies it to its tile by itself; the
  // pointer cannot hold or steer it until it has landed.
  bool InTutorialFlight(int ring) const;
  // Runs frames until the tutorial's ring has landed (at most `seconds`); false if it has not.
  bool WaitTutorialFlight(int ring, double seconds);
  // The world's state digest now (platform/world/StateDigest.h): equal runs give equal values frame
  // by frame.
  uint64_t Digest() const;

 private:
  void Step();

  SimitScript* held_ = nullptr;
  Vec2 pointer_{0};
};

}  // namespace hh
