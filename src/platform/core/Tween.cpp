/*
 * Moves placements over time and runs handlers when the moves end. The factory methods fill in a
 * Tween and register it through Add; Step then advances the registered tweens, and Advance calls
 * Begin once and Apply with the elapsed fraction. A sequence advances its children one after
 * another and passes unused time on, so an appended child is driven by its parent and leaves the
 * manager's list. Killing only sets flags, which Step and Advance check.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Placement.h"
#include "platform/core/Random.h"

namespace hh {

float Evaluate(Ease ease, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::OutQuad:
      return -t * (t - 2.0f);
  }
  return t;
}

Tween* Tween::Append(const std::shared_ptr<Tween>& child) {
  // Step skips and drops nested tweens; the parent's pointer then keeps the child alive.
  child->nested = true;
  children.push_back(child);
  return this;
}

void Tween::Begin(Random& cosmetic) {
  started = true;
  // Without a target nothing moves, but the tween still takes its time and runs its handler.
  if (!target) return;
  // Read only now, so a child of a sequence starts from where the earlier children left the
  // placement.
  startValue = target->position();
  // The x and z read here are written back on every Apply, so other sideways movement is
  // overridden while the tween runs.
  if (kind == Kind::MoveY) endValue = Vec3(startValue.x, endValue.y, startValue.z);
  if (kind == Kind::Shake) {
    // Key points of the shake: random directions within `randomness` degrees of turning from the
    // previous one, shrinking towards the end when fading out; it ends where it started.
    const int segments = std::max(2, static_cast<int>(std::lround(vibrato * duration)));
    shakePoints.clear();
    float angle = cosmetic.Range(0.0f, 360.0f);
    for (int i = 0; i < segments - 1; ++i) {
      const float falloff = fadeOut ? 1.0f - static_cast<float>(i) / static_cast<float>(segments) : 1.0f;
      // Half a turn plus the random part puts successive points on roughly opposite sides;
      // randomness 90 gives turns between 90 and 270 degrees.
      angle += 180.0f + cosmetic.Range(-randomness, randomness);
      const float elevation = cosmetic.Range(-randomness, randomness) * 0.5f;
      const float a = angle * kDegToRad, e = elevation * kDegToRad;
      // This has length 1, so each point lies exactly strength * falloff from the start.
      const Vec3 dir(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
      shakePoints.push_back(startValue + dir * (strength * falloff));
    }
    shakePoints.push_back(startValue);
  }
}

void Tween::Apply(float t) {
  if (!target) return;
  const float k = Evaluate(ease, t);
  switch (kind) {
    case Kind::Move:
    case Kind::MoveY:
      target->SetPosition(startValue + (endValue - startValue) * k);
      break;
    case Kind::Shake: {
      if (t >= 1.0f) {
        target->SetPosition(startValue);
        break;
      }
      // Progress picks a segment and the place within it. With 5 points and k = 0.75, f is 3.75:
      // three quarters of the way from point 2 to point 3.
      const float f = k * static_cast<float>(shakePoints.size());
      // k can round up to 1 while t is still below 1, which would index one past the last point.
      const size_t i = std::min(static_cast<size_t>(f), shakePoints.size() - 1);
      const Vec3 from = i == 0 ? startValue : shakePoints[i - 1];
      const float local = f - static_cast<float>(i);
      target->SetPosition(from + (shakePoints[i] - from) * std::clamp(local, 0.0f, 1.0f));
      break;
    }
    case Kind::Sequence:
      break;
  }
}

// In a sequence, a child with 0.01 s to go in a 0.0167 s frame leaves 0.0067 s for the next child
// in that same frame. Killed children take no time.
float Tween::Advance(float dt, Random& cosmetic) {
  if (kind == Kind::Sequence) {
    float left = dt;
    while (current < children.size()) {
      auto& child = children[current];
      if (child->killed) {
        ++current;
        continue;
      }
      const float rest = child->Advance(left, cosmetic);
      if (rest < 0) return -1;
      ++current;
      left = rest;
    }
    completed = true;
    return left;
  }
  if (!started) Begin(cosmetic);
  elapsed += dt;
  // Frame times add up with rounding error; a hair short of the end counts as the end.
  if (duration <= 0 || elapsed >= duration - 1e-4) {
    Apply(1.0f);
    completed = true;
    const float rest = duration <= 0 ? dt : static_cast<float>(elapsed - duration);
    if (whenDone) whenDone();
    // Ending within the tolerance can make the rest slightly negative, which a parent sequence
    // would read as still running.
    return std::max(0.0f, rest);
  }
  Apply(static_cast<float>(elapsed / duration));
  return -1;
}

TweenPtr TweenManager::Add(TweenPtr t) {
  t->createdFrame = *frame_;
  tweens_.push_back(t);
  return t;
}

TweenPtr TweenManager::Move(Placement* t, Vec3 worldTarget, float duration) {
  auto tw = std::make_shared<Tween>();
  tw->kind = Tween::Kind::Move;
  tw->target = t;
  tw->endValue = worldTarget;
  tw->duration = duration;
  return Add(tw);
}

TweenPtr TweenManager::MoveY(Placement* t, float worldY, float duration) {
  auto tw = std::make_shared<Tween>();
  tw->kind = Tween::Kind::MoveY;
  tw->target = t;
  // Only y counts here; Begin fills in x and z.
  tw->endValue = Vec3(0, worldY, 0);
  tw->duration = duration;
  return Add(tw);
}

TweenPtr TweenManager::ShakePosition(Placement* t, float duration, float strength, int vibrato,
                                     float randomness, bool fadeOut) {
  auto tw = std::make_shared<Tween>();
  tw->kind = Tween::Kind::Shake;
  tw->target = t;
  tw->duration = duration;
  tw->strength = strength;
  tw->vibrato = vibrato;
  tw->randomness = randomness;
  tw->fadeOut = fadeOut;
  return Add(tw);
}

TweenPtr TweenManager::CreateSequence() {
  auto tw = std::make_shared<Tween>();
  tw->kind = Tween::Kind::Sequence;
  return Add(tw);
}

void TweenManager::Kill(const TweenPtr& tween) {
  if (!tween) return;
  tween->killed = true;
  // Children can be held by callers too, so their own IsActive must turn false as well.
  for (auto& c : tween->children) c->killed = true;
}

void TweenManager::KillAll() {
  // The flags matter even though the list is cleared: a Step in progress walks its own snapshot
  // and skips killed tweens.
  for (auto& t : tweens_) Kill(t);
  tweens_.clear();
}

int TweenManager::ActiveCount() const {
  return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(),
                                        [](const TweenPtr& t) { return !t->nested && t->IsActive(); }));
}

void TweenManager::Step(float dt) {
  const long frame = *frame_;
  // Snapshot: tweens made by completion handlers start with the next frame.
  const auto snapshot = tweens_;
  for (const auto& t : snapshot) {
    if (t->nested || !t->IsActive() || t->createdFrame == frame) continue;
    // With time standing still a started tween is left alone, while a new one may still take its
    // start values.
    if (dt <= 0 && t->started) continue;
    t->Advance(dt, *cosmetic_);
    // Advance returns from its sequence branch without calling the handler, so a sequence's own is
    // run here.
    if (t->kind == Tween::Kind::Sequence && t->completed && t->whenDone) t->whenDone();
  }
  tweens_.erase(std::remove_if(tweens_.begin(), tweens_.end(),
                               [](const TweenPtr& t) { return t->nested || !t->IsActive(); }),
                tweens_.end());
}

}  // namespace hh
