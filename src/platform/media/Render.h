#pragma once
// What the front end draws: meshes with a material, flat sprites, text labels and animation flags.
// The core only sets these; the renderer both front ends share reads them.
#include <map>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace hh {

struct Material {
  std::string name;
  Color color;
};

struct Sprite {
  std::string name;
};

class ModelLook final : public Component {
 public:
  ModelLook(SceneObject* owner, std::string meshName, const Material* mat = nullptr)
      : Component(owner), mesh(std::move(meshName)), material(mat) {}
  std::string mesh;  // procedural mesh the front end draws, e.g. "hex_plain", "boat"
  const Material* material = nullptr;
  bool enabled = true;
};

// A flat picture in the world (lies in its local x-y plane) or on a screen.
class FlatPicture final : public Component {
 public:
  using Component::Component;
  const Sprite* sprite = nullptr;
  Color color;
  Vec2 size{1, 1};
};

class TextLabel final : public Component {
 public:
  using Component::Component;
  std::string text;
  float size = 0.4f;
  Color color{1, 1, 1, 1};
};

// Boolean animation parameters by name. They return to their defaults whenever the object is shown.
class AnimationFlags final : public Component {
 public:
  AnimationFlags(SceneObject* owner, std::map<std::string, bool> defaults)
      : Component(owner), defaults_(std::move(defaults)), values_(defaults_) {}
  void SetFlag(const std::string& name, bool value);
  bool Flag(const std::string& name) const;
  void OnShown() override { values_ = defaults_; }

 private:
  std::map<std::string, bool> defaults_;
  std::map<std::string, bool> values_;
};

}  // namespace hh
