/*
 * Owns and drives suspended coroutines for a world. Start takes the handle out of a Sequence, Arm
 * records when its wait began, and Step resumes the entries whose wait is over and arms them
 * again. Stopping marks entries and frees their coroutine frames, but leaves the entries in the
 * list until the end of Step, so a sequence may stop others while Step is walking it. A null
 * handle marks an entry as finished with.
 */
#include "platform/core/Sequence.h"

#include <algorithm>
#include <exception>

#include "platform/core/Component.h"
#include "platform/world/World.h"

namespace hh {

// An exception escaping a sequence body ends the program instead of reaching Step.
void Sequence::promise_type::unhandled_exception() { std::terminate(); }

Sequence& Sequence::operator=(Sequence&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = nullptr;
  }
  return *this;
}

Sequence::~Sequence() {
  if (handle_) handle_.destroy();
}

SequenceScheduler::~SequenceScheduler() {
  for (auto& e : entries_)
    if (e->handle) e->handle.destroy();
}

void SequenceScheduler::Arm(Entry& e) {
  auto& p = e.handle.promise();
  e.armedFrame = world_.frameCount();
  // Counted from the current game time: a wait of 0.5 armed at time 10 ends at 10.5.
  if (p.waitKind == WaitKind::Seconds) e.deadline = world_.time() + p.waitSeconds;
}

void SequenceScheduler::Start(Component* owner, Sequence sequence) {
  if (sequence.Done()) return;  // finished without waiting
  auto entry = std::make_unique<Entry>();
  entry->owner = owner;
  // Release empties the Sequence, so its destructor does not destroy the frame the entry now owns.
  entry->handle = sequence.Release();
  Arm(*entry);
  entries_.push_back(std::move(entry));
}

void SequenceScheduler::StopAll(const Component* owner) {
  for (auto& e : entries_)
    if (e->owner == owner) e->stopped = true;
  // Frames of stopped sequences are destroyed at once, except the one running now, which is
  // destroyed when it next suspends.
  for (auto& e : entries_) {
    if (e->stopped && e.get() != running_ && e->handle) {
      e->handle.destroy();
      e->handle = nullptr;
    }
  }
}

void SequenceScheduler::StopEverything() {
  for (auto& e : entries_) {
    e->stopped = true;
    if (e.get() != running_ && e->handle) {
      e->handle.destroy();
      e->handle = nullptr;
    }
  }
}

int SequenceScheduler::CountOf(const Component* owner) const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [&](const auto& e) {
    return e->owner == owner && !e->stopped && e->handle && !e->handle.done();
  }));
}

int SequenceScheduler::Count() const {
  return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [](const auto& e) {
    return !e->stopped && e->handle && !e->handle.done();
  }));
}

void SequenceScheduler::Step() {
  const long frame = world_.frameCount();
  const double now = world_.time();
  // Sequences started during this step wait for the next frame.
  const size_t count = entries_.size();
  // Indexed because a resumed sequence may call Start and reallocate the vector; the Entry objects
  // themselves stay put.
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entries_[i].get();
    if (e->stopped || !e->handle) continue;
    auto& p = e->handle.promise();
    bool ready = false;
    switch (p.waitKind) {
      case WaitKind::Seconds:
        // Even a wait of zero seconds lasts until a later frame. The tolerance accepts a clock at
        // 9.9999995 for a deadline of 10.
        ready = e->armedFrame < frame && now >= e->deadline - 1e-6;
        break;
      case WaitKind::Until:
        // An empty condition is never ready, so such a sequence waits until it is stopped.
        ready = e->armedFrame < frame && p.waitCondition && p.waitCondition();
        break;
      case WaitKind::NextFrame:
        ready = e->armedFrame < frame;
        break;
      case WaitKind::None:
        ready = true;
        break;
    }
    // A condition may have stopped this very sequence.
    if (!ready || e->stopped) continue;
    // Cleared so that an old wait is not taken for a new one; the next co_await sets it again.
    p.waitKind = WaitKind::None;
    running_ = e;
    e->handle.resume();
    running_ = nullptr;
    // The final suspend keeps a finished frame alive, so it must be destroyed here.
    if (e->stopped || e->handle.done()) {
      e->handle.destroy();
      e->handle = nullptr;
    } else {
      Arm(*e);
    }
  }
  // A running sequence stopped by another one that ran after it.
  for (auto& e : entries_) {
    if (e->stopped && e->handle) {
      e->handle.destroy();
      e->handle = nullptr;
    }
  }
  entries_.erase(std::remove_if(entries_.begin(), entries_.end(), [](const auto& e) { return !e->handle; }),
                 entries_.end());
}

}  // namespace hh
