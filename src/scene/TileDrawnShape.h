#pragma once
// Where a tile is drawn, for the player's finger and the ring held over the island: the top of the
// hexagon at the walkable height (the whole grid hexagon, so the tops cover the board without gaps),
// and for a tap also its sides down to the water, the shell characters standing on it and its
// number badge. The tile's collision box, half a unit taller than the drawn top, stays what the
// path ray and the contacts of the rules meet.
#include <optional>

#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace hh {

class HexagonScript;

class TileDrawnShape final : public Component, public DrawnShape {
 public:
  TileDrawnShape(SceneObject* owner, HexagonScript* tile);

  std::optional<float> DrawnHit(const Ray& ray, Part part) const override;

  // The drawn top's hexagon about the tile's centre: circumradius and height above the centre.
  static float TopCircumradius();
  static float TopHeight();

 private:
  std::optional<float> TopHit(const Ray& ray) const;
  std::optional<float> PrismHit(const Ray& ray) const;
  std::optional<float> StandingHit(const Ray& ray) const;
  std::optional<float> BadgeHit(const Ray& ray) const;

  HexagonScript* tile_;
};

}  // namespace hh
