#pragma once
// A template: a function that builds a fresh object; copying it builds another.
#include <functional>

#include "platform/World.h"

namespace hh {

template <class T>
class Prefab {
 public:
  using Builder = std::function<T*(World&, Transform* parent)>;
  Prefab() = default;
  explicit Prefab(Builder b) : build_(std::move(b)) {}
  explicit operator bool() const { return static_cast<bool>(build_); }
  // Builds a copy as a child of `parent` and wakes its components.
  T* Instantiate(World& world, Transform* parent) const {
    T* t = build_(world, parent);
    world.AwakePending();
    return t;
  }

 private:
  Builder build_;
};

}  // namespace hh
