#include "platform/world/StateDigest.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/world/World.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"

namespace hh {

namespace {

uint64_t Mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

uint32_t Bits(float f) {
  if (f == 0.0f) f = 0.0f;  // -0 and +0 are one state
  // memcpy rather than bit_cast: the browser toolchain's library has no bit_cast.
  uint32_t bits = 0;
  std::memcpy(&bits, &f, sizeof bits);
  return bits;
}

uint64_t Pair(uint32_t low, uint32_t high) { return low | static_cast<uint64_t>(high) << 32; }

struct WorldPlacement {
  Vec3 position;
  Quat rotation;
  Vec3 scale;
};

// World placements of the objects, each worked out once from its parent's: asking every object for
// its own would walk its parents again for each of position, rotation and scale. The formulas are
// Placement's, so the values are the ones it reports, bit for bit.
class PlacementCache {
 public:
  // Starts empty for a world of `objects` objects.
  void Reset(size_t objects) {
    size_t capacity = 16;
    while (capacity < 2 * objects) capacity *= 2;
    if (slots_.size() != capacity) slots_.resize(capacity);
    for (Slot& s : slots_) s.key = nullptr;
    mask_ = capacity - 1;
  }

  WorldPlacement Of(const Placement& p) {
    const Placement* parent = p.parent();
    if (!parent) return {p.offset, p.offsetRotation, p.offsetScale};
    size_t i = SlotOf(&p);
    while (slots_[i].key && slots_[i].key != &p) i = (i + 1) & mask_;
    if (slots_[i].key) return slots_[i].value;
    const WorldPlacement up = Of(*parent);
    WorldPlacement w;
    w.rotation = glm::normalize(up.rotation * p.offsetRotation);
    w.position = up.position + up.rotation * (p.offset * up.scale);
    w.scale = up.scale * p.offsetScale;
    // The parent's lookup may have filled slots; find the free one again.
    i = SlotOf(&p);
    while (slots_[i].key) i = (i + 1) & mask_;
    slots_[i] = {&p, w};
    return w;
  }

 private:
  struct Slot {
    const Placement* key = nullptr;
    WorldPlacement value;
  };
  size_t SlotOf(const Placement* p) const {
    const auto a = reinterpret_cast<uintptr_t>(p);
    return static_cast<size_t>((a >> 4) * 0x9e3779b97f4a7c15ull >> 20) & mask_;
  }
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

}  // namespace

uint64_t StateDigest(const World& world) {
  uint64_t h = 0;
  const auto fold = [&h](uint64_t word) { h = Mix(h ^ word); };

  // Kept between calls: a frame's digest then allocates nothing.
  thread_local PlacementCache placements;
  placements.Reset(world.objects().size());
  for (const auto& o : world.objects()) {
    const WorldPlacement w = placements.Of(o->placement);
    fold(Pair(o->shown() ? 1 : 0, Bits(w.position.x)));
    fold(Pair(Bits(w.position.y), Bits(w.position.z)));
    fold(Pair(Bits(w.rotation.w), Bits(w.rotation.x)));
    fold(Pair(Bits(w.rotation.y), Bits(w.rotation.z)));
  }
  for (const CollisionBox* c : world.physics().colliders()) fold(c->enabled ? 1 : 0);
  if (const Navigation* nav = world.navigation())
    for (const NavAgent* a : nav->agents()) {
      // The navigation writes the crowd's position into the object after every step; the velocity
      // is the crowd's own state, which steers the next steps.
      const Vec3 p = placements.Of(a->placement()).position;
      const Vec3 v = a->velocity();
      fold(Pair(Bits(p.x), Bits(p.y)));
      fold(Pair(Bits(p.z), Bits(v.x)));
      fold(Pair(Bits(v.y), Bits(v.z)));
    }
  return h;
}

}  // namespace hh
