#pragma once
// Tweens of a placement's world position, run on game time after the sequence step of each frame.
// A tween takes its start values when it first advances (the frame after it was made) and advances
// from then on; killing or clearing runs no completion handler.
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace hh {

class Placement;
class Random;

enum class Ease { Linear, OutQuad };
float Evaluate(Ease ease, float t);

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  enum class Kind { Move, MoveY, Shake, Sequence };
  virtual ~Tween() = default;

  Tween* WithEase(Ease e) {
    ease = e;
    return this;
  }
  Tween* WhenDone(std::function<void()> fn) {
    whenDone = std::move(fn);
    return this;
  }
  // Appends a tween to this sequence; it then plays as part of the sequence only.
  Tween* Append(const std::shared_ptr<Tween>& child);

  bool IsActive() const { return !killed && !completed; }

  Kind kind = Kind::Move;
  Placement* target = nullptr;
  float duration = 0;
  Ease ease = Ease::OutQuad;
  std::function<void()> whenDone;

  // Move / MoveY
  Vec3 endValue{0};
  Vec3 startValue{0};
  // Shake
  float strength = 0;
  int vibrato = 10;
  float randomness = 90;
  bool fadeOut = true;
  std::vector<Vec3> shakePoints;

  std::vector<std::shared_ptr<Tween>> children;  // a sequence's tweens
  size_t current = 0;

  double elapsed = 0;
  bool started = false;
  bool killed = false;
  bool completed = false;
  bool nested = false;
  long createdFrame = 0;

 private:
  friend class TweenManager;
  // Advances by dt; returns time left over once complete (for sequences), or a negative value.
  float Advance(float dt, Random& cosmetic);
  void Begin(Random& cosmetic);
  void Apply(float t);
};

using TweenPtr = std::shared_ptr<Tween>;

class TweenManager {
 public:
  TweenManager(long* frameCounter, Random* cosmetic) : frame_(frameCounter), cosmetic_(cosmetic) {}

  TweenPtr Move(Placement* t, Vec3 worldTarget, float duration);
  TweenPtr MoveY(Placement* t, float worldY, float duration);
  TweenPtr ShakePosition(Placement* t, float duration, float strength, int vibrato, float randomness,
                         bool fadeOut);
  TweenPtr CreateSequence();

  void Kill(const TweenPtr& tween);
  void KillAll();
  int ActiveCount() const;
  // The tween step of one frame.
  void Step(float dt);

 private:
  TweenPtr Add(TweenPtr t);
  long* frame_;
  Random* cosmetic_;
  std::vector<TweenPtr> tweens_;
};

}  // namespace hh
