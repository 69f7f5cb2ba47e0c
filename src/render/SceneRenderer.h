#pragma once
// Draws the core's scene graph: every shown object with a mesh, a flat sprite or a world label, at
// its world placement, through the main camera. It only reads the scene (and, for the shadow under
// a held ring, asks the collision world what lies below it).
#include <array>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "render/Artwork.h"
#include "render/ColourKey.h"
#include "render/FontAtlas.h"
#include "render/Gl.h"
#include "render/MeshBuilder.h"
#include "render/Programs.h"
#include "render/ScreenFit.h"
#include "render/SceneList.h"
#include "render/ShoreMap.h"

namespace hh {
class Camera;
class Component;
class World;
class SceneObject;
class ModelLook;
class FlatPicture;
class TextLabel;
class AnimationFlags;
struct Material;
struct Sprite;
}  // namespace hh

namespace hh::render {

// How a character is posed this frame (see CharacterPose()).
struct CharacterPoseInput {
  bool run = false;
  bool win = false;
  float time = 0;   // game seconds
  float phase = 0;  // per character, so a crowd does not move in lockstep
};
struct CharacterPose {
  float bob = 0;          // lift of the whole figure
  float lean = 0;         // forward lean, radians
  float legSwing = 0;     // radians, left leg (right leg opposite)
  float armSwing = 0;     // radians around x, left arm (right opposite)
  float armRaise = 0;     // radians around z (both arms out and up)
  float squash = 1;       // body height factor
  float twist = 0;        // yaw wiggle, radians
};
CharacterPose PoseCharacter(const CharacterPoseInput& in);

// A full-screen picture (the dimmed settings, win and fail screens) is shown over the world.
bool CoveredByPanel(const World& world);

// The sea's shore map with no shore in it yet, of the size and kind the map keeps.
Image BlankShoreMap();

// A mesh name the renderer has a model for (others are drawn as a small box).
bool IsKnownMesh(const std::string& mesh);
// What a mesh name is drawn as.
enum class MeshKind { Unknown, Tile, Wood, Black, Base, Boat, Highlight, Water, Ring, Figure, Character };

class SceneRenderer {
 public:
  SceneRenderer();
  ~SceneRenderer();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  // Builds meshes and textures. `programs`, `font` and `pictures` must outlive the renderer.
  bool Init(Programs& programs, const FontAtlas* font, const Texture* fontTexture, PictureBook* pictures, std::string& error);
  // Draws the world into the bound framebuffer (viewport set by the caller).
  // `gameTime` drives the characters, `realTime` the water (which moves on during a pause).
  void Draw(World& world, const ScreenFit& fit, float gameTime, float realTime);

  // Counts of the last frame, for tests and the benchmark.
  struct Stats {
    int meshes = 0;
    int unknownMeshes = 0;
    int sprites = 0;
    int labels = 0;
    int characters = 0;
    int seeThrough = 0;  // lights, pictures, labels and tabs drawn one by one, farthest first
    int drawCalls = 0;
  };
  const Stats& stats() const { return stats_; }
  // The figures of the last frame, as drawn (in one call): every walker and every figure on a ring.
  const std::vector<MeshInstance>& figures() const { return batches_[static_cast<size_t>(Model::Figure)]; }

 private:
  struct Transparent {
    float distance;
    int kind;  // 0 highlight mesh, 1 flat sprite, 2 billboard sprite, 3 label, 4 symbol tab
    const void* item;
    glm::mat4 model;
    KeyColour tab = KeyColour::None;  // kind 4
  };
  struct Actor {
    glm::vec3 lastPosition{0};
    float yaw = 0;
    bool seen = false;
    long lastFrame = -1;
  };

  void DrawMesh(const SceneObject& object, const ModelLook& mesh, MeshKind kind, const glm::mat4& model,
                float gameTime);
  // What the names of a material and a sprite say about their look, worked out when first seen
  // and again when the name (or the material's colour) changes, not every frame.
  struct MaterialLook {
    bool made = false;
    std::string name;
    Color colour;
    int tilePattern = 0;               // a plain tile's surface pattern
    KeyColour key = KeyColour::None;   // a base's group colour
  };
  struct SpriteLook {
    bool made = false;
    std::string name;
    bool badge = false;                // a counter or badge: shown only with its number
    KeyColour key = KeyColour::None;   // a badge's group colour
    bool arrow = false;                // a path arrow: its picture goes by its colour
    const Texture* texture = nullptr;  // once drawn (not for arrows)
  };
  const MaterialLook& LookOf(const Material* mat);
  const SpriteLook& LookOf(const Sprite* sprite);
  std::unordered_map<const Material*, MaterialLook> materialLooks_;
  std::unordered_map<const Sprite*, SpriteLook> spriteLooks_;
  // Every component of the scene the frame looks at, in the scene's order, listed as objects come
  // (most of the scene's 2,000 objects have none: the screens, the hidden pools).
  struct Drawn {
    enum class Type : uint8_t { Look, Picture, Label, Rect };
    const SceneObject* object;
    Component* component;
    Type type;
    bool first;  // the object's first mesh or first screen rectangle
  };
  void ListDrawn(World& world);
  std::vector<Drawn> drawn_;
  SceneList drawnList_;
  // Gathered in the frame's pass over the scene.
  std::vector<const SceneObject*> rings_;
  std::vector<glm::vec2> shoreTiles_, shoreBoats_;
  void DrawCharacter(const SceneObject& object, const ModelLook& mesh, const glm::mat4& model, float gameTime,
                     bool figure);
  // The models, each drawn in one call of all its copies.
  enum class Model { Tile, Wood, Black, Base, Boat, Ring, Box, Figure, Water };
  static constexpr size_t kModelCount = 10;
  // A copy of `model` in this frame's batch.
  MeshInstance& AddInstance(Model model, const glm::mat4& placement, glm::vec4 tint, int pattern, int symbol,
                            float alpha);
  void DrawBatches();
  void DrawWater(const SceneObject& object, const ModelLook& mesh, float realTime);
  void DrawShadows(World& world);
  void DrawTransparent();
  const Texture& SpriteTexture(const std::string& name, Color colour);
  // The world size of a label at `at`, grown where it would draw too small to read.

  const FontAtlas* font_ = nullptr;
  PictureBook* pictures_ = nullptr;
  const Texture* fontTexture_ = nullptr;
  // The world's program, in use, with this frame's camera, light and time set.
  ShaderProgram& UseWorld();
  Programs* programs_ = nullptr;
  long worldFrame_ = 0;  // the frame the world's program last got its uniforms
  float litTime_ = 0;
  struct Gpu;
  std::unique_ptr<Gpu> gpu_;
  QuadStream quads_;
  std::vector<QuadVertex> hoverLight_;  // the hover light's triangles, for the flat program
  Texture shadowTexture_;
  Texture shoreTexture_;
  ShoreMap shore_;
  std::map<std::string, std::unique_ptr<Texture>> spriteTextures_;
  std::map<KeyColour, std::unique_ptr<Texture>> tabTextures_;
  const Texture& TabTexture(KeyColour colour);
  std::unordered_map<const SceneObject*, Actor> actors_;
  std::vector<Transparent> transparent_;
  std::array<std::vector<MeshInstance>, kModelCount> batches_;
  std::vector<glm::vec4> shadows_;  // x, y, z, radius
  glm::mat4 view_{1}, projection_{1}, viewProj_{1};
  glm::vec3 cameraPos_{0}, cameraRight_{1, 0, 0}, cameraUp_{0, 1, 0}, cameraForward_{0, 0, 1};
  const Camera* camera_ = nullptr;
  glm::vec3 lightDir_{0};
  int pixelWidth_ = 0, pixelHeight_ = 0;
  float gameDelta_ = 0;
  float lastGameTime_ = 0;
  long frame_ = 0;
  Stats stats_;
};

}  // namespace hh::render
