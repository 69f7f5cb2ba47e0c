#pragma once
// Materials, sprites and clips of the scene, kept at stable addresses for the components that point
// at them.
#include <deque>
#include <string>

#include "platform/media/Render.h"

namespace hh {

struct Sound;

class SceneAssets {
 public:
  const Material* MakeMaterial(const std::string& name, Color color) {
    materials.push_back({name, color});
    return &materials.back();
  }
  const Sprite* MakeSprite(const std::string& name) {
    sprites.push_back({name});
    return &sprites.back();
  }
  const Material* FindMaterial(const std::string& name) const {
    for (const auto& m : materials)
      if (m.name == name) return &m;
    return nullptr;
  }
  std::deque<Material> materials;
  std::deque<Sprite> sprites;
};

}  // namespace hh
