#pragma once
// A template: a function that builds a fresh object; copying it builds another.
#include <functional>

#include "platform/world/World.h"

namespace hh {

template <class T>
class Template {
 public:
  using Builder = std::function<T*(World&, Placement* parent)>;
  Template() = default;
  explicit Template(Builder b) : build_(std::move(b)) {}
  explicit operator bool() const { return static_cast<bool>(build_); }
  // Builds a copy as a child of `parent` and wakes its components.
  T* Copy(World& world, Placement* parent) const {
    T* t = build_(world, parent);
    world.WakeUpPending();
    return t;
  }

 private:
  Builder build_;
};

}  // namespace hh
