#pragma once
#include "board/HexagonController.h"
#include "scene/SceneAssets.h"

namespace hh {

class World;

// Builds the 70 tile objects (all empty grid positions), the water surface and the board controller.
HexagonController* BuildBoard(World& world, SceneAssets& assets);

}  // namespace hh
