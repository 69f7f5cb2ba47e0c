#pragma once
// Timed sequences as C++20 coroutines. A sequence function returns `Sequence` and waits with
//   co_await WaitSeconds{s};   // s seconds of game time (held while the time scale is 0)
//   co_await WaitUntil{cond};  // cond is first tested in the next frame, then once a frame
//   co_await NextFrame{};
// Calling the function runs it at once up to its first wait; Component::StartSequence then hands it to
// the world's scheduler, which resumes it in the sequence step of the frame loop.
#include "platform/core/Coroutine.h"
#include <functional>
#include <memory>
#include <vector>

namespace hh {

class Component;
class World;

enum class WaitKind { None, Seconds, Until, NextFrame };

class Sequence {
 public:
  struct promise_type {
    WaitKind waitKind = WaitKind::None;
    double waitSeconds = 0;
    std::function<bool()> waitCondition;

    Sequence get_return_object() { return Sequence(co::coroutine_handle<promise_type>::from_promise(*this)); }
    co::suspend_never initial_suspend() noexcept { return {}; }
    co::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = co::coroutine_handle<promise_type>;

  Sequence() = default;
  explicit Sequence(Handle h) : handle_(h) {}
  Sequence(Sequence&& o) noexcept : handle_(o.handle_) { o.handle_ = nullptr; }
  Sequence& operator=(Sequence&& o) noexcept;
  Sequence(const Sequence&) = delete;
  Sequence& operator=(const Sequence&) = delete;
  ~Sequence();

  bool Done() const { return !handle_ || handle_.done(); }
  Handle Release() {
    Handle h = handle_;
    handle_ = nullptr;
    return h;
  }

 private:
  Handle handle_ = nullptr;
};

struct WaitSeconds {
  double seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept {
    h.promise().waitKind = WaitKind::Seconds;
    h.promise().waitSeconds = seconds;
  }
  void await_resume() const noexcept {}
};

struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const {
    h.promise().waitKind = WaitKind::Until;
    h.promise().waitCondition = condition;
  }
  void await_resume() const noexcept {}
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Sequence::Handle h) const noexcept { h.promise().waitKind = WaitKind::NextFrame; }
  void await_resume() const noexcept {}
};

// Runs the sequences of one world.
class SequenceScheduler {
 public:
  explicit SequenceScheduler(World& world) : world_(world) {}
  ~SequenceScheduler();
  SequenceScheduler(const SequenceScheduler&) = delete;
  SequenceScheduler& operator=(const SequenceScheduler&) = delete;

  void Start(Component* owner, Sequence sequence);
  void StopAll(const Component* owner);
  void StopEverything();
  int CountOf(const Component* owner) const;
  int Count() const;
  // The sequence step of one frame.
  void Step();

 private:
  struct Entry {
    Component* owner;
    Sequence::Handle handle;
    double deadline = 0;
    long armedFrame = 0;
    bool stopped = false;
  };
  void Arm(Entry& e);
  World& world_;
  std::vector<std::unique_ptr<Entry>> entries_;
  Entry* running_ = nullptr;
};

}  // namespace hh
