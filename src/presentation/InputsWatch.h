#pragma once
// Work a frame does again only when what it depends on has changed. The number spacing and the path
// sums read what their work depends on into Now() each frame; when it is not what the work was last
// done for, they do it again and say Done().
#include <string>
#include <utility>
#include <vector>

namespace hh {

struct FrameInputs {
  std::vector<float> numbers;
  std::vector<const void*> pictures;
  std::vector<std::string> texts;
  bool operator==(const FrameInputs&) const = default;
};

class InputsWatch {
 public:
  // This frame's inputs, emptied to be read again (their buffers are kept from frame to frame).
  FrameInputs& Now() {
    now_.numbers.clear();
    now_.pictures.clear();
    now_.texts.clear();
    return now_;
  }
  // True when the work was never done, or was done for other inputs than those now read.
  bool Changed() const { return !done_ || !(now_ == doneFor_); }
  void Done() {
    std::swap(doneFor_, now_);
    done_ = true;
  }
  // The work's result is gone (hidden, say): it must be done again next time.
  void Forget() { done_ = false; }

 private:
  FrameInputs now_, doneFor_;
  bool done_ = false;
};

}  // namespace hh
