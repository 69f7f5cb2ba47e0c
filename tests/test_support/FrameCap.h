#pragma once
// A cap on the frames of a loop that waits on the game clock. A regression that stops game time
// then fails the test at once, with a message, instead of hanging the whole run:
//
//   FrameCap cap(1.5);
//   while (world.time() < start + 1.5 && cap.Next()) world.RunFrame();
#include <gtest/gtest.h>

#include <cmath>

class FrameCap {
 public:
  // Room for `gameSeconds` of frames of `frameSeconds`, twice over and a second more.
  explicit FrameCap(double gameSeconds, double frameSeconds = 1.0 / 60.0)
      : limit_(static_cast<long>(std::ceil((2.0 * gameSeconds + 1.0) / frameSeconds))) {}

  // Counts one frame; false, with a test failure, once the loop has had all its frames.
  bool Next() {
    if (used_ < limit_) {
      ++used_;
      return true;
    }
    if (!reported_) {
      reported_ = true;
      ADD_FAILURE() << "the game clock did not get there in " << limit_ << " frames: has game time stopped?";
    }
    return false;
  }

  long used() const { return used_; }

 private:
  long limit_;
  long used_ = 0;
  bool reported_ = false;
};
