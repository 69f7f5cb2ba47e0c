#include "scene/TileDrawnShape.h"

#include <algorithm>
#include <cmath>

#include "board/BoardLayout.h"
#include "board/HexagonScript.h"
#include "characters/CharacterScript.h"
#include "model/GameConstants.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"

namespace hh {

namespace {

// The hexagon's three pairs of flat sides, as unit normals in the x-z plane (pointy ends along z).
constexpr float kHalfRoot3 = 0.8660254f;
const Vec2 kSideNormals[3] = {{1.0f, 0.0f}, {0.5f, kHalfRoot3}, {0.5f, -kHalfRoot3}};
constexpr float kApothem = 0.5f;  // half the distance across the flats
// Half the number badge's side (its picture is 0.5 across).
constexpr float kBadgeHalf = 0.25f;

bool InsideHexagon(float x, float z) {
  for (const Vec2& n : kSideNormals)
    if (std::fabs(n.x * x + n.y * z) > kApothem) return false;
  return true;
}

void Keep(std::optional<float>& best, std::optional<float> d) {
  if (d && (!best || *d < *best)) best = d;
}

}  // namespace

TileDrawnShape::TileDrawnShape(SceneObject* owner, HexagonScript* tile) : Component(owner), tile_(tile) {}

float TileDrawnShape::TopCircumradius() { return board::kCircumradius; }
float TileDrawnShape::TopHeight() { return board::kWalkableHeight; }

std::optional<float> TileDrawnShape::DrawnHit(const Ray& ray, Part part) const {
  if (part == Part::Ground) return TopHit(ray);
  std::optional<float> best = PrismHit(ray);
  Keep(best, StandingHit(ray));
  Keep(best, BadgeHit(ray));
  return best;
}

// The ray in the tile's own frame (the tile may be turned, shaken or falling).
static Ray ToLocal(const Placement& p, const Ray& ray) {
  const Quat inv = glm::inverse(p.rotation());
  return Ray{inv * (ray.origin - p.position()), inv * ray.direction};
}

std::optional<float> TileDrawnShape::TopHit(const Ray& ray) const {
  const Ray r = ToLocal(placement(), ray);
  if (r.direction.y >= -1e-6f || r.origin.y <= TopHeight()) return std::nullopt;  // seen from above only
  const float t = (TopHeight() - r.origin.y) / r.direction.y;
  const Vec3 p = r.GetPoint(t);
  if (!InsideHexagon(p.x, p.z)) return std::nullopt;
  return t;
}

std::optional<float> TileDrawnShape::PrismHit(const Ray& ray) const {
  const Ray r = ToLocal(placement(), ray);
  // Slabs: the height from the water line to the top, then the three pairs of sides.
  float tmin = 0.0f, tmax = INFINITY;
  auto slab = [&](float o, float d, float lo, float hi) {
    if (std::fabs(d) < 1e-9f) return o >= lo && o <= hi;
    float t1 = (lo - o) / d, t2 = (hi - o) / d;
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    return tmin <= tmax;
  };
  if (!slab(r.origin.y, r.direction.y, kWaterSurfaceHeight, TopHeight())) return std::nullopt;
  for (const Vec2& n : kSideNormals) {
    const float o = n.x * r.origin.x + n.y * r.origin.z, d = n.x * r.direction.x + n.y * r.direction.z;
    if (!slab(o, d, -kApothem, kApothem)) return std::nullopt;
  }
  return tmin;
}

std::optional<float> TileDrawnShape::StandingHit(const Ray& ray) const {
  std::optional<float> best;
  RayHit h;
  for (const CharacterScript* c : tile_->ShellCharactersThatTheHexagonHas) {
    if (!c || !c->CharacterBoxColider || !c->object->shownInTree()) continue;
    if (PhysicsWorld::RayBox(ray, 1000.0f, *c->CharacterBoxColider, h)) Keep(best, h.distance);
  }
  return best;
}

std::optional<float> TileDrawnShape::BadgeHit(const Ray& ray) const {
  // The badge is drawn with the tile's number, facing the camera.
  const TextLabel* number = tile_->HexagonTextOfNumber;
  const FlatPicture* badge = tile_->CounterImage;
  const Camera* camera = world().mainCamera();
  if (!number || !badge || !camera || !number->object->shownInTree()) return std::nullopt;
  const Placement& cam = camera->object->placement;
  const Vec3 forward = cam.forward(), right = cam.right(), up = cam.up();
  const Vec3 centre = badge->object->placement.position();
  const float facing = glm::dot(ray.direction, forward);
  if (facing <= 1e-6f) return std::nullopt;
  const float t = glm::dot(centre - ray.origin, forward) / facing;
  if (t <= 0.0f) return std::nullopt;
  const Vec3 d = ray.GetPoint(t) - centre;
  const float scale = badge->object->placement.worldScale().x;
  const float hw = badge->size.x * 0.5f * scale, hh = badge->size.y * 0.5f * scale;
  if (std::fabs(glm::dot(d, right)) > std::max(hw, kBadgeHalf * scale) ||
      std::fabs(glm::dot(d, up)) > std::max(hh, kBadgeHalf * scale))
    return std::nullopt;
  return t;
}

}  // namespace hh
