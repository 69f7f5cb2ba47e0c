#pragma once
// Follows a world's make-up for a renderer's list of what it draws. Objects and components are only
// ever added while a world lives, mostly as new objects at the end (characters made as the pools
// run dry): then only those need listing; a component added to an object listed before, or another
// world, means listing everything again.
#include <cstddef>
#include <cstdint>

#include "platform/world/World.h"

namespace hh::render {

class SceneList {
 public:
  // The first object to list from this frame: `world.objects().size()` when nothing changed, 0
  // when the list starts again (clear it first).
  size_t ListFrom(const World& world) {
    if (world.makeUpVersion() == version_) return world.objects().size();
    const auto& objects = world.objects();
    size_t from = 0;
    if (world.serial() == serial_ && objects.size() >= objects_) {
      size_t added = 0;
      for (size_t i = objects_; i < objects.size(); ++i) added += objects[i]->components().size();
      if (world.componentsAdded() == components_ + added) from = objects_;
    }
    version_ = world.makeUpVersion();
    serial_ = world.serial();
    objects_ = objects.size();
    components_ = world.componentsAdded();
    return from;
  }

 private:
  uint64_t version_ = 0, serial_ = 0;
  size_t objects_ = 0, components_ = 0;
};

}  // namespace hh::render
