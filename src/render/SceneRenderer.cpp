/*
 * Draws one frame of a world in 3D. Draw walks the listed components once and sorts them: opaque
 * meshes become instances batched per model, see-through things go into a list with their distance
 * from the camera, and ring and shore positions are noted for the shadows and the sea. The batches
 * are drawn first, then the sea, the shadows, and last the see-through things from far to near.
 * Init must run before the first Draw, and the camera fields must be set before the walk, since
 * distances and facing depend on them. Looks and textures are cached between frames, and a frame
 * counter tells what is stale.
 */
#include "render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <typeinfo>

#include <glm/gtc/matrix_transform.hpp>

#include "render/Artwork.h"
#include "render/Shaders.h"
#include "model/GameConstants.h"
#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Camera.h"
#include "platform/media/Render.h"
#include "platform/media/UI.h"
#include "platform/physics/Physics.h"
#include "presentation/LabelSpace.h"

namespace hh::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Matches whole names, case included. A name that is not listed gives Unknown, which DrawMesh
// draws as a plain box and counts in the stats.
MeshKind KindOf(const std::string& mesh) {
  if (mesh == "hex_plain") return MeshKind::Tile;
  if (mesh == "hex_wood") return MeshKind::Wood;
  if (mesh == "hex_black") return MeshKind::Black;
  if (mesh == "hex_base") return MeshKind::Base;
  if (mesh == "boat") return MeshKind::Boat;
  if (mesh == "hex_highlight") return MeshKind::Highlight;
  if (mesh == "water") return MeshKind::Water;
  if (mesh == "ring") return MeshKind::Ring;
  if (mesh == "figure") return MeshKind::Figure;
  if (mesh == "character") return MeshKind::Character;
  return MeshKind::Unknown;
}

// Only the name is lowered, so `word` must be given in lower case: "sand" is found in "WetSand",
// while "Sand" would match nothing.
bool NameHas(const std::string& name, const char* word) {
  std::string lower(name);
  // The lambda takes an unsigned char because std::tolower is undefined for negative values, which
  // a plain char outside ASCII can have.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

glm::vec4 ToVec(Color c) { return {c.r, c.g, c.b, c.a}; }

// Adds or takes off whole turns until the angle lies between -pi and pi: 3.5 becomes 3.5 - 6.283 =
// -2.783. It goes one turn per step, so it suits angles a few turns off at most.
float WrapAngle(float a) {
  while (a > kPi) a -= 2 * kPi;
  while (a < -kPi) a += 2 * kPi;
  return a;
}

// Turns an object's address into an angle from 0 to 6.282, almost a full turn, so that things
// sharing one clock do not move in step. It stays the same while the object lives but may differ
// from run to run, so nothing that must repeat should use it.
float PhaseOf(const void* p) {
  auto v = reinterpret_cast<std::uintptr_t>(p);
  // Neighbouring addresses differ in few bits, and aligned ones share their lowest; the shifts and
  // the multiplication spread those differences before the remainder is taken. A remainder of 1571
  // gives 1.571, about a quarter turn.
  v ^= v >> 17;
  v *= 0x9E3779B97F4A7C15ull;
  v ^= v >> 29;
  return static_cast<float>(v % 6283u) / 1000.0f;
}

// The label or badge sibling of a counter sprite: the badge belongs behind the tile's number, so it
// shows only while that number does.
bool SiblingLabelShown(const SceneObject& object) {
  const Placement* parent = object.placement.parent();
  // Without a parent there are no siblings to ask, so Draw leaves such a badge out.
  if (!parent) return false;
  for (const Placement* child : parent->children()) {
    const SceneObject* g = child->object;
    // The sprite's own object is passed over: a label on it does not count, only one on another
    // shown child of the same parent.
    if (g == &object || !g->shownInTree()) continue;
    if (const auto* label = g->Find<TextLabel>())
      if (!label->text.empty()) return true;
  }
  return false;
}

// Looks on the object itself first, then on the children of its parent in their order, taking the
// first flags found. Characters under one parent with no flags of their own therefore share the
// same ones. Null means no flags, and the character stands idle.
const AnimationFlags* FindAnimator(const SceneObject& object) {
  if (const auto* a = object.Find<AnimationFlags>()) return a;
  if (const Placement* parent = object.placement.parent())
    for (const Placement* child : parent->children())
      if (const auto* a = child->object->Find<AnimationFlags>()) return a;
  return nullptr;
}

// A screen picture this big is a full-screen panel.
bool PanelSized(const ScreenRect& rect) { return rect.size.x >= 1079.0f && rect.size.y >= 1919.0f; }

}  // namespace

// Tells whether a shown object carries both a panel-sized rectangle and a picture. Draw makes the
// same test within its own pass, so a change to the rule here has to be made there too.
bool CoveredByPanel(const World& world) {
  for (const auto& owned : world.objects()) {
    const SceneObject& o = *owned;
    const auto* rect = o.Find<ScreenRect>();
    if (!rect || !PanelSized(*rect)) continue;
    if (o.Find<ScreenPicture>() && o.shownInTree()) return true;
  }
  return false;
}

// The picture of a newly made map, before any tile or boat has been handed to Update.
Image BlankShoreMap() { return ShoreMap().image(); }

// False for exactly those names that DrawMesh would show as a box.
bool IsKnownMesh(const std::string& mesh) { return KindOf(mesh) != MeshKind::Unknown; }

// Works out a pose from the input alone and keeps nothing between calls, so the same time, phase
// and flags give the same pose. Fields a branch does not set keep the defaults of CharacterPose.
// DrawCharacter packs the result into the instance.
CharacterPose PoseCharacter(const CharacterPoseInput& in) {
  CharacterPose pose;
  const float t = in.time + in.phase;
  // Winning is tested before running, so a character with both flags set celebrates.
  if (in.win) {
    // Hop with both arms up, waving.
    const float hop = std::fabs(std::sin(t * 6.5f));
    // hop runs from 0 on the ground to 1 at the top: the body is pressed to 0.92 of its height on
    // landing and is back at 1 when it is 0.11 up.
    pose.bob = 0.11f * hop;
    pose.squash = 1.0f - 0.08f * (1.0f - hop);
    pose.armRaise = 2.5f + 0.35f * std::sin(t * 13.0f);
    pose.legSwing = 0.25f * std::sin(t * 6.5f);
    pose.twist = 0.25f * std::sin(t * 3.2f);
  } else if (in.run) {
    const float stride = std::sin(t * 14.0f);
    // The body is highest when cos is at 1 or -1, which is when stride is 0 and the legs pass each
    // other, so it rises twice in each full swing. The arms take the opposite sign of the legs
    // below.
    pose.bob = 0.03f * std::fabs(std::cos(t * 14.0f));
    pose.lean = 0.16f;
    pose.legSwing = 0.65f * stride;
    pose.armSwing = -0.8f * stride;
    pose.armRaise = 0.18f;
  } else {
    // Idle: breathing and a gentle sway.
    pose.squash = 1.0f + 0.025f * std::sin(t * 2.2f);
    // The same sine as the breathing above, so the arms lift as the body swells; the twist runs on
    // a slower one.
    pose.armRaise = 0.12f + 0.04f * std::sin(t * 2.2f);
    pose.twist = 0.06f * std::sin(t * 0.9f);
  }
  return pose;
}

// Holds one uploaded mesh per Model. The enum's values index this array and batches_ alike without
// a check, so they must stay below kModelCount.
struct SceneRenderer::Gpu {
  std::array<GpuMesh, kModelCount> meshes;
  GpuMesh& operator[](Model m) { return meshes[static_cast<size_t>(m)]; }
};

SceneRenderer::SceneRenderer() = default;
// Defined here, where Gpu is complete: the owning pointer to it cannot be destroyed where the type
// is only declared.
SceneRenderer::~SceneRenderer() = default;

// Must run before Draw. It keeps the addresses of the programs, fonts and pictures without owning
// them, so they must outlive the renderer's use of them. `pictures` is used at once and must not
// be null; without a font or its texture, DrawTransparent leaves out the world labels.
bool SceneRenderer::Init(Programs& programs, const FontAtlas* font, const Texture* fontTexture, PictureBook* pictures,
                         std::string& /*error*/) {
  font_ = font;
  pictures_ = pictures;
  fontTexture_ = fontTexture;
  programs_ = &programs;
  // Nothing here fails: the lit programs are built on first use, so a frame builds only the
  // patterns it draws.
  // The CPU copies go once uploaded.
  const ModelMeshes meshData = BuildModelMeshes();
  gpu_ = std::make_unique<Gpu>();
  Gpu& gpu = *gpu_;
  gpu[Model::Tile].Upload(meshData.tile);
  gpu[Model::Wood].Upload(meshData.woodTile);
  gpu[Model::Black].Upload(meshData.blackTile);
  gpu[Model::Base].Upload(meshData.baseTile);
  gpu[Model::Boat].Upload(meshData.boat);
  // The hover light is drawn alone by the flat program, in the quads' layout: its local position,
  // and in the colour that position and its normal's height (which tells its top from its walls).
  hoverLight_.clear();
  // Following the indices unrolls shared vertices into separate triangles, because quads_ draws a
  // plain list of vertices.
  for (const uint32_t i : meshData.highlight.indices) {
    const MeshVertex& v = meshData.highlight.vertices[i];
    hoverLight_.push_back({v.position, {0.0f, 0.0f}, glm::vec4(v.position, v.normal.y)});
  }
  gpu[Model::Ring].Upload(meshData.ring);
  gpu[Model::Box].Upload(meshData.unitBox);
  // One body serves both the figure and the character kinds; DrawCharacter treats them apart by
  // its `figure` argument.
  gpu[Model::Figure].Upload(meshData.character);
  // The sea's program reads only the grid's positions; its normals come from the swell.
  gpu[Model::Water].UploadPositions(WaterGrid(64.0f, 128));
  quads_.Init();
  shadowTexture_.Upload(pictures_->Take(PictureBook::ShadowKey()), true);

  shore_ = ShoreMap();
  // Sent whole once here; later frames replace just the rows that changed.
  shoreTexture_.Upload(shore_.image(), false);
  lightDir_ = glm::normalize(glm::vec3(-0.45f, 0.85f, -0.38f));
  return true;
}

// Finds the picture for a sprite name, making it on first request and keeping it. The caller may
// hold on to the address, since the cache owns each texture through a pointer and does not replace
// it.
const Texture& SceneRenderer::SpriteTexture(const std::string& name, Color colour) {
  // Path arrows carry the symbol of their colour, which the game sets at run time.
  const bool arrow = NameHas(name, "highlight") || NameHas(name, "path");
  const KeyColour key = arrow ? KeyColourFromColour(colour) : KeyColour::None;
  // The colour is part of the key for arrows, so one name can have a picture per colour: "path"
  // with a key numbered 2 is kept as "path#2". Other names ignore their colour and share one
  // entry.
  const std::string cacheKey = name + "#" + std::to_string(static_cast<int>(key));
  auto it = spriteTextures_.find(cacheKey);
  if (it != spriteTextures_.end()) return *it->second;
  auto texture = std::make_unique<Texture>();
  // The first match wins, so the order matters: a name holding both "outline" and "highlight" gets
  // the outline, and a badge is settled before the icons are searched.
  if (NameHas(name, "outline")) {
    texture->Upload(pictures_->Take(PictureBook::OutlineKey()), true);
  } else if (arrow) {
    texture->Upload(pictures_->Take(PictureBook::ArrowKey(SymbolOf(key))), true);
  } else if (NameHas(name, "counter") || NameHas(name, "badge")) {
    texture->Upload(pictures_->Take(PictureBook::BadgeKey(KeyColourFromName(name))), true);
  } else if (Icon icon = IconForName(name); icon != Icon::None) {
    texture->Upload(pictures_->Take(PictureBook::IconKey(icon)), true);
  } else {
    // Made like the pictures (no power-of-two side, mipmapped), so it samples with the same shader.
    Image white;
    white.width = white.height = 3;
    // Three by three pixels of four bytes make 36; all at 255 they are opaque white, so the sprite
    // shows its own colour.
    white.pixels.assign(36, 255);
    texture->Upload(white, true);
  }
  return *spriteTextures_.emplace(cacheKey, std::move(texture)).first->second;
}

// Makes each colour's picture on first use and then returns the same texture. DrawTransparent
// compares texture addresses to join quads, so a new one per call would split its draws.
const Texture& SceneRenderer::TabTexture(KeyColour colour) {
  auto& slot = tabTextures_[colour];
  if (!slot) {
    slot = std::make_unique<Texture>();
    slot->Upload(pictures_->Take(PictureBook::TabKey(colour)), true);
  }
  return *slot;
}

// Makes the lit program current and gives it the frame's values. Uniforms stay with a program
// between uses, so they are set once per frame; the stamp tells whether this frame has done so.
// Call it after Draw has worked out the camera and litTime_, or old values would last the whole
// frame.
ShaderProgram& SceneRenderer::UseWorld() {
  ShaderProgram& program = programs_->Get(Program::World);
  program.Use();
  long& stamp = worldFrame_;
  if (stamp != frame_) {
    stamp = frame_;
    program.Set("uViewProj", viewProj_);
    program.Set("uLightDir", lightDir_);
    program.Set("uCameraPos", cameraPos_);
    program.Set("uTime", litTime_);
  }
  return program;
}

// Adds one copy to the model's batch; nothing is drawn yet. The reference returned is good only
// until the next copy is added to the same batch, as the vector may then move.
MeshInstance& SceneRenderer::AddInstance(Model model, const glm::mat4& placement, glm::vec4 tint, int pattern,
                                         int symbol, float alpha) {
  MeshInstance& one = batches_[static_cast<size_t>(model)].emplace_back();
  one.model = placement;
  // The inverse transpose keeps normals square to their surface under uneven scale: a stretch of 2
  // along x turns into 0.5 for the normals. The placement must be invertible, so no axis may be
  // scaled to zero.
  one.normalMatrix = glm::mat3(glm::transpose(glm::inverse(placement)));
  one.tint = tint;
  one.look = {static_cast<float>(pattern), static_cast<float>(symbol), alpha, 0.0f};
  return one;
}

void SceneRenderer::DrawBatches() {
  // One call per model; the lit program reads each copy's pattern from its instance.
  for (size_t m = 0; m < kModelCount; ++m) {
    // The sea's batch is still empty here, since DrawWater fills it afterwards; that keeps the
    // water out of the lit program.
    if (batches_[m].empty()) continue;
    UseWorld();
    gpu_->meshes[m].Draw(batches_[m]);
  }
}

// Caches what a material's name and colour lead to, so the text searches do not run for every mesh
// in every frame. Null is a key too, with an empty name and no key colour from a material.
const SceneRenderer::MaterialLook& SceneRenderer::LookOf(const Material* mat) {
  MaterialLook& look = materialLooks_[mat];
  // Comparing name and colour catches a material changed at run time, and also a new one at the
  // address of an old one: the look rests on these two values alone.
  if (look.made && (!mat || (look.name == mat->name && look.colour == mat->color))) return look;
  look.made = true;
  look.name = mat ? mat->name : std::string();
  look.colour = mat ? mat->color : Color{};
  look.tilePattern = shaders::kPatternNone;
  if (NameHas(look.name, "sand")) look.tilePattern = shaders::kPatternSand;
  else if (NameHas(look.name, "stone")) look.tilePattern = shaders::kPatternStone;
  look.key = KeyColourFromName(look.name);
  // The name decides first; the colour is asked only when the name tells no key colour.
  if (look.key == KeyColour::None && mat) look.key = KeyColourFromColour(mat->color);
  return look;
}

// Works like the material's version but rests on the name alone. A changed name also clears the
// texture, so DrawTransparent fetches the right one again.
const SceneRenderer::SpriteLook& SceneRenderer::LookOf(const Sprite* sprite) {
  SpriteLook& look = spriteLooks_[sprite];
  if (look.made && (!sprite || look.name == sprite->name)) return look;
  look.made = true;
  look.name = sprite ? sprite->name : std::string();
  look.badge = NameHas(look.name, "counter") || NameHas(look.name, "badge");
  look.key = look.badge ? KeyColourFromName(look.name) : KeyColour::None;
  look.arrow = NameHas(look.name, "highlight") || NameHas(look.name, "path");
  look.texture = nullptr;
  return look;
}

// Files one mesh for later: opaque kinds go to the batches, the hover light to the see-through
// list. `mesh` is kept by address in that list, so it must live until the frame is drawn.
void SceneRenderer::DrawMesh(const SceneObject& object, const ModelLook& mesh, MeshKind kind, const glm::mat4& model,
                             float gameTime) {
  const Material* mat = mesh.material;
  const glm::vec4 tint = mat ? ToVec(mat->color) : glm::vec4(1, 0.2f, 0.8f, 1);
  ++stats_.meshes;
  switch (kind) {
    case MeshKind::Tile:
      AddInstance(Model::Tile, model, tint, LookOf(mat).tilePattern, 0, 1);
      break;
    case MeshKind::Wood:
      AddInstance(Model::Wood, model, tint, shaders::kPatternWood, 0, 1);
      break;
    case MeshKind::Black:
      AddInstance(Model::Black, model, tint, shaders::kPatternBlack, 0, 1);
      break;
    case MeshKind::Base: {
      const KeyColour key = LookOf(mat).key;
      AddInstance(Model::Base, model, tint, shaders::kPatternBase, SymbolCode(SymbolOf(key)), 1);
      // The crowd stands on the symbol of the top: it shows again above their heads.
      if (key != KeyColour::None) {
        const glm::mat4 at = glm::translate(glm::mat4(1.0f), glm::vec3(model[3]) + glm::vec3(0, kBaseTabHeight, 0));
        // Kind 4 is a symbol tab. With no item it is centred on its point; with a badge as its
        // item it is moved to the badge's side. The kinds are 0 for the hover light, 1 for a
        // sprite in its own plane, 2 for a badge, 3 for a label.
        transparent_.push_back({glm::length(glm::vec3(at[3]) - cameraPos_), 4, nullptr, at, key});
      }
      break;
    }
    case MeshKind::Boat: {
      // A gentle rock on the swell; cosmetic only.
      const float t = gameTime + PhaseOf(&object);
      // Multiplied on the right of the model, so the boat tilts about its own axes and its
      // placement is left alone. The first tilt reaches 0.025 radians, about 1.4 degrees, and the
      // two speeds differ, so the motion does not look like one simple swing.
      const glm::mat4 rock = glm::rotate(glm::mat4(1.0f), 0.025f * std::sin(t * 1.7f), glm::vec3(0, 0, 1)) *
                             glm::rotate(glm::mat4(1.0f), 0.015f * std::sin(t * 1.3f), glm::vec3(1, 0, 0));
      AddInstance(Model::Boat, model * rock, tint, shaders::kPatternBoat, 0, 1);
      break;
    }
    case MeshKind::Highlight: {
      const glm::vec3 p(model[3]);
      transparent_.push_back({glm::length(p - cameraPos_), 0, &mesh, model});
      break;
    }
    case MeshKind::Water:
      break;  // drawn after the opaque pass
    case MeshKind::Ring: {
      AddInstance(Model::Ring, model, tint, shaders::kPatternRing, 0, 1);
      break;
    }
    case MeshKind::Figure:
      DrawCharacter(object, mesh, model, gameTime, true);
      break;
    case MeshKind::Character:
      DrawCharacter(object, mesh, model, gameTime, false);
      break;
    case MeshKind::Unknown:
      ++stats_.unknownMeshes;
      AddInstance(Model::Box, model, tint, shaders::kPatternNone, 0, 1);
      break;
  }
}

// Queues one posed body. A figure keeps its placement and the idle pose; a character also reads
// its flags, turns to face its way and leaves a shadow. The turning needs memory from frame to
// frame, which actors_ keeps per object.
void SceneRenderer::DrawCharacter(const SceneObject& object, const ModelLook& mesh, const glm::mat4& model,
                                  float gameTime, bool figure) {
  const Material* mat = mesh.material;
  const glm::vec4 tint = mat ? ToVec(mat->color) : glm::vec4(1);
  const glm::vec3 position(model[3]);
  // The lengths of the matrix columns give the scale without the rotation, which is replaced by
  // the yaw further down.
  const glm::vec3 scale(glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                        glm::length(glm::vec3(model[2])));
  CharacterPoseInput in;
  in.time = gameTime;
  in.phase = PhaseOf(&object);
  glm::mat4 base = model;
  if (!figure) {
    ++stats_.characters;
    if (const AnimationFlags* animator = FindAnimator(object)) {
      in.run = animator->Flag("Run");
      in.win = animator->Flag("Win");
    }
    // Walkers face where they go; the core moves them without turning them.
    Actor& actor = actors_[&object];
    const glm::vec3 forward(model[2]);
    // Yaw is measured from +z towards +x: a forward of (0, 0, 1) gives 0 and (1, 0, 0) gives pi/2.
    const float ownYaw = std::atan2(forward.x, forward.z);
    float target = ownYaw;
    const glm::vec3 moved = position - actor.lastPosition;
    // Squared distances on the ground: under 1e-7, about 0.0003 units, counts as standing, and a
    // unit or more within one frame as a jump to a new place, which should not turn the character.
    const bool moving = actor.seen && gameDelta_ > 0 && (moved.x * moved.x + moved.z * moved.z) > 1e-7f &&
                        (moved.x * moved.x + moved.z * moved.z) < 1.0f;
    if (moving) {
      target = std::atan2(moved.x, moved.z);
    } else if (in.run && actor.seen) {
      // A runner that did not move this frame keeps its heading, so it does not swing round to the
      // camera between steps.
      target = actor.yaw;
    } else if (std::fabs(ownYaw) < 0.01f) {
      // Unturned figures standing about look at the player, each a little its own way.
      const glm::vec3 toCamera = cameraPos_ - position;
      target = std::atan2(toCamera.x, toCamera.z) + 0.35f * std::sin(in.phase * 3.0f);
    }
    // Snaps to the target when there is no recent heading to turn from. In frame 100, a character
    // last drawn in 98 still turns smoothly, while one last drawn in 97 snaps.
    if (!actor.seen || actor.lastFrame < frame_ - 2) {
      actor.yaw = target;
    } else {
      // Wrapping the difference takes the short way round: from 3.0 to -3.0 it turns by +0.283,
      // not by -6. At 60 frames a second it covers a fifth of the rest each frame; the limit of 1
      // stops a long frame from overshooting.
      actor.yaw = WrapAngle(actor.yaw + WrapAngle(target - actor.yaw) * std::min(1.0f, gameDelta_ * 12.0f));
    }
    actor.lastPosition = position;
    actor.seen = true;
    actor.lastFrame = frame_;
    base = glm::translate(glm::mat4(1.0f), position) * glm::rotate(glm::mat4(1.0f), actor.yaw, glm::vec3(0, 1, 0)) *
           glm::scale(glm::mat4(1.0f), scale);
    // Centre and half width of the shadow, lifted a little off the ground the character stands on.
    // DrawShadows draws it together with the rings' shadows.
    shadows_.push_back({position.x, position.y + 0.012f, position.z, 0.16f * scale.x});
  }
  // Drawn with the others of its model in one call; the parts are posed on the GPU.
  const CharacterPose pose = PoseCharacter(in);
  MeshInstance& one = AddInstance(Model::Figure, base, tint, shaders::kPatternCharacter, 0, 1);
  // AddInstance leaves this at 0 for the models without a pose; the 1 goes with the pose values
  // set below.
  one.look.w = 1.0f;
  one.poseA = {pose.bob, pose.lean, pose.legSwing, pose.armSwing};
  one.poseB = {pose.armRaise, pose.squash, pose.twist, 0.0f};
}

void SceneRenderer::DrawWater(const SceneObject& object, const ModelLook& mesh, float realTime) {
  // The grid is one copy at the object's placement, which keeps it centred under the camera's view
  // of the island.
  ShaderProgram& program = programs_->Get(Program::Sea);
  program.Use();
  program.Set("uViewProj", viewProj_);
  program.Set("uLightDir", lightDir_);
  program.Set("uCameraPos", cameraPos_);
  program.Set("uShore", kShoreUnit);
  // The waves run on real time, so unlike the boats' rocking they do not depend on the game's
  // clock.
  program.Set("uWaterTime", realTime);
  program.Set("uShoreRect", glm::vec4(-9.6f, -9.6f, 19.2f, 19.2f));
  program.Set("uShoreRange", 2.0f);
  // Must be the unit given to uShore above, or the sea would read another texture.
  shoreTexture_.Bind(kShoreUnit);
  std::vector<MeshInstance>& sea = batches_[static_cast<size_t>(Model::Water)];
  // AddInstance below appends to this same vector, so it ends up with exactly one copy.
  sea.clear();
  AddInstance(Model::Water, object.placement.WorldMatrix(), mesh.material ? ToVec(mesh.material->color)
                                                                         : glm::vec4(0.2f, 0.55f, 0.8f, 1),
              shaders::kPatternNone, 0, 1);
  (*gpu_)[Model::Water].Draw(sea);
}

// Adds the rings' shadows to those the characters left in shadows_, then draws them all in one
// call. It must follow the walk that fills rings_ and come before DrawTransparent, so that
// see-through things blend over the shadows.
void SceneRenderer::DrawShadows(World& world) {
  // A waiting ring throws its shadow on whatever lies below it; a ring held over the island throws
  // it on what it is seen over, where it will land (straight below would be a tile nearer the camera).
  for (const SceneObject* ring : rings_) {
    const SceneObject& o = *ring;
    const glm::vec3 p = o.placement.position();
    // Also asks for the camera to be higher than the ring, so that the sight line through the ring
    // leads downwards and has a length to normalise.
    const bool aloft = p.y > kTileTop + 0.2f && cameraPos_.y > p.y;
    Ray ray;
    ray.origin = p + glm::vec3(0, 0.05f, 0);
    ray.direction = aloft ? p - cameraPos_ : glm::vec3(0, -1, 0);
    auto hit = world.physics().FirstSeenHit(ray, 20.0f, LayerBit(kTileLayer) | LayerBit(kSurfaceLayer),
                                            DrawnShape::Part::Ground, false);
    // The height used when the ray meets nothing within 20 units.
    float y = -0.62f;
    if (hit) {
      const SceneObject* g = hit->object();
      y = g->layer == kTileLayer ? g->placement.position().y + kTileTop + 0.012f : g->placement.position().y + 0.04f;
    }
    // The ground found is level with the ring or above it, so no shadow is thrown.
    if (y >= p.y) continue;
    // Where the ray meets that height.
    const glm::vec3 d = glm::normalize(ray.direction);
    // Goes along the ray until its height is y: from height 3 with d.y at -0.6, height 0 is (0 -
    // 3) / -0.6 = 5 units away. A nearly level ray would divide by almost zero, so the ring's own
    // point is taken.
    const glm::vec3 at = std::fabs(d.y) > 1e-4f ? ray.origin + d * ((y - ray.origin.y) / d.y) : p;
    shadows_.push_back({at.x, y, at.z, 0.5f});
  }
  if (shadows_.empty()) return;
  std::vector<QuadVertex> v;
  v.reserve(shadows_.size() * 6);
  for (const glm::vec4& s : shadows_) {
    const glm::vec4 c(1, 1, 1, 0.38f);
    const glm::vec3 o(s.x, s.y, s.z);
    const float r = s.w;
    const QuadVertex a{o + glm::vec3(-r, 0, -r), {0, 0}, c}, b{o + glm::vec3(r, 0, -r), {1, 0}, c},
        cc{o + glm::vec3(r, 0, r), {1, 1}, c}, d{o + glm::vec3(-r, 0, r), {0, 1}, c};
    v.insert(v.end(), {a, b, cc, a, cc, d});
  }
  programs_->UseFlat(Flat::Picture, viewProj_, &shadowTexture_, fontTexture_);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Negative values pull the shadows towards the viewer in depth, so they do not flicker against
  // the ground they lie on. It is switched off after the draw, or later quads would be shifted
  // too.
  glPolygonOffset(-1.0f, -2.0f);
  quads_.Draw(v);
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Draws the gathered list from far to near, as blending needs. The sort is stable, so things at
// equal distance keep the order they were gathered in and do not swap between frames.
void SceneRenderer::DrawTransparent() {
  std::stable_sort(transparent_.begin(), transparent_.end(),
                   [](const Transparent& a, const Transparent& b) { return a.distance > b.distance; });
  // Quads of one kind and one texture that follow each other in the order go in one call: drawn
  // in the same order, they blend as they would one by one.
  std::vector<QuadVertex> v;
  Flat pendingKind = Flat::Picture;
  const Texture* pendingTexture = nullptr;
  // Draws what has been collected and empties it. It must run before anything that draws by
  // itself, and once more at the end.
  auto flush = [&] {
    if (v.empty()) return;
    const bool letters = pendingKind == Flat::Letters;
    ShaderProgram& program =
        programs_->UseFlat(pendingKind, viewProj_, letters ? nullptr : pendingTexture, fontTexture_);
    if (letters) {
      program.Set("uOutlineColour", glm::vec4(0.08f, 0.1f, 0.16f, 0.9f));
      program.Set("uOutline", 0.2f);
    }
    quads_.Draw(v);
    v.clear();
  };
  // Call this before adding the quads: it sends off the earlier ones if the kind or texture
  // changes. Pictures with textures A, A, B, A take three calls, as joining the last A with the
  // first two would break the order.
  auto queue = [&](Flat kind, const Texture* texture) {
    if (!v.empty() && (kind != pendingKind || texture != pendingTexture)) flush();
    pendingKind = kind;
    pendingTexture = texture;
  };
  std::vector<GlyphQuad> glyphs;
  for (const Transparent& t : transparent_) {
    if (t.kind == 0) {
      // The farther quads collected so far must be on the screen before the hover light blends
      // over them.
      flush();
      const auto* mesh = static_cast<const ModelLook*>(t.item);
      const Material* mat = mesh->material;
      const glm::vec4 tint = mat ? ToVec(mat->color) : glm::vec4(0.3f, 0.6f, 1, 0.5f);
      // A material named red, or with red more than 0.2 above blue, gets the cross: 0.9 against
      // 0.3 does. Without a material it is the check mark.
      const bool refuse = mat && (NameHas(mat->name, "red") || (mat->color.r > mat->color.b + 0.2f));
      // Seen through, so drawn in its place among the others, alone.
      ShaderProgram& program = programs_->UseFlat(Flat::HoverLight, viewProj_ * t.model, nullptr, fontTexture_);
      program.Set("uHoverTint", tint);
      const HoverStrokes strokes = HoverSymbolStrokes(refuse ? shaders::kSymbolCross : shaders::kSymbolCheck);
      program.Set("uStrokeA", strokes.a);
      program.Set("uStrokeB", strokes.b);
      program.Set("uTime", litTime_);
      quads_.Draw(hoverLight_);
      continue;
    }
    if (t.kind == 4) {
      // A billboard; beside its badge (the badge's half size plus its own) or centred on its point.
      glm::vec3 o(t.model[3]);
      const float r = kTabSize * 0.5f;
      if (const auto* badge = static_cast<const FlatPicture*>(t.item)) {
        const float s = glm::length(glm::vec3(t.model[0]));
        // With a badge 1 wide and r at 0.2, the tab's centre lies 0.5 + 0.12 = 0.62 to the right
        // at scale 1, so the tab overlaps the badge's edge slightly. The badge's scale stretches
        // this offset but not the tab itself.
        o += (cameraRight_ * (badge->size.x * 0.5f + r * 0.6f) + cameraUp_ * (badge->size.y * 0.3f)) * s;
      }
      const glm::vec4 c(1);
      const QuadVertex a{o + (-r * cameraRight_ - r * cameraUp_), {0, 1}, c}, b{o + (r * cameraRight_ - r * cameraUp_), {1, 1}, c},
          cc{o + (r * cameraRight_ + r * cameraUp_), {1, 0}, c}, d{o + (-r * cameraRight_ + r * cameraUp_), {0, 0}, c};
      queue(Flat::Picture, &TabTexture(t.tab));
      v.insert(v.end(), {a, b, cc, a, cc, d});
      continue;
    }
    if (t.kind == 1 || t.kind == 2) {
      const auto* sprite = static_cast<const FlatPicture*>(t.item);
      const glm::vec4 c = ToVec(sprite->color);
      const float hw = sprite->size.x * 0.5f, hh = sprite->size.y * 0.5f;
      glm::vec3 corners[4];
      // A plain sprite lies in the plane of its object; a badge is turned to the camera and takes
      // from its placement only the position and the length of the x axis as its scale.
      if (t.kind == 1) {
        const glm::vec3 local[4] = {{-hw, -hh, 0}, {hw, -hh, 0}, {hw, hh, 0}, {-hw, hh, 0}};
        for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(t.model * glm::vec4(local[i], 1));
      } else {
        const glm::vec3 o(t.model[3]);
        const float s = glm::length(glm::vec3(t.model[0]));
        corners[0] = o + (-hw * cameraRight_ - hh * cameraUp_) * s;
        corners[1] = o + (hw * cameraRight_ - hh * cameraUp_) * s;
        corners[2] = o + (hw * cameraRight_ + hh * cameraUp_) * s;
        corners[3] = o + (-hw * cameraRight_ + hh * cameraUp_) * s;
      }
      const QuadVertex a{corners[0], {0, 1}, c}, b{corners[1], {1, 1}, c}, cc{corners[2], {1, 0}, c},
          d{corners[3], {0, 0}, c};
      SpriteLook& look = spriteLooks_[sprite->sprite];  // looked at when gathered
      const Texture* texture = look.texture;
      if (!texture) {
        texture = &SpriteTexture(look.name, sprite->color);
        // An arrow's picture goes by its colour, which the game sets at run time.
        if (!look.arrow) look.texture = texture;
      }
      queue(Flat::Picture, texture);
      v.insert(v.end(), {a, b, cc, a, cc, d});
      continue;
    }
    // World label: a billboard of crisp signed-distance glyphs, centred on the object.
    const auto* label = static_cast<const TextLabel*>(t.item);
    if (!font_ || !fontTexture_) continue;
    const glm::vec3 o(t.model[3]);
    const float s = glm::length(glm::vec3(t.model[0]));
    // Digits stay readable however small the board comes out in the window.
    const float size = camera_ ? DrawnLabelSize(*camera_, label->size * s, o, font_->capHeight()) : label->size * s;
    // Measured at the size really drawn, so that half of it centres the text in the layout below.
    const float width = font_->Measure(label->text, size);
    // A label in a group's colour carries the colour's symbol at its left, so that it is told by
    // more than its colour.
    if (const KeyColour key = KeyColourFromColour(label->color); key != KeyColour::None) {
      const glm::vec3 at = o + cameraRight_ * (SumSymbolOffset(label->text) * size);
      const float r = SumSymbolSide(size) * 0.5f;
      const glm::vec4 white(1);
      const QuadVertex a{at + (-r * cameraRight_ - r * cameraUp_), {0, 1}, white},
          b{at + (r * cameraRight_ - r * cameraUp_), {1, 1}, white},
          cc{at + (r * cameraRight_ + r * cameraUp_), {1, 0}, white},
          d{at + (-r * cameraRight_ + r * cameraUp_), {0, 0}, white};
      // Queued before the letters, so the symbol is drawn first and the digits blend over it where
      // they meet.
      queue(Flat::Picture, &TabTexture(key));
      v.insert(v.end(), {a, b, cc, a, cc, d});
    }
    glyphs.clear();
    // Starts half the width to the left and half a capital's height down: a width of 2 and a
    // capital height of 0.7 at size 1 start at (-1, -0.35).
    font_->Layout(label->text, size, {-width * 0.5f, -font_->capHeight() * size * 0.5f}, glyphs);
    queue(Flat::Letters, fontTexture_);
    const glm::vec4 c = ToVec(label->color);
    for (const GlyphQuad& g : glyphs) {
      // Lays the glyph out along the camera's axes and brings it 0.02 nearer, so that a badge at
      // the same place does not hide it.
      auto at = [&](float x, float y) { return o + x * cameraRight_ + y * cameraUp_ - cameraForward_ * 0.02f; };
      const QuadVertex a{at(g.p0.x, g.p0.y), g.uv0, c}, b{at(g.p1.x, g.p0.y), {g.uv1.x, g.uv0.y}, c},
          cc{at(g.p1.x, g.p1.y), g.uv1, c}, d{at(g.p0.x, g.p1.y), {g.uv0.x, g.uv1.y}, c};
      v.insert(v.end(), {a, b, cc, a, cc, d});
    }
  }
  flush();
}

// Brings drawn_ up to date with the world. When nothing changed, the first object to list lies
// past the end and the loop does nothing. The entries hold plain pointers to what the world owns.
void SceneRenderer::ListDrawn(World& world) {
  const auto& objects = world.objects();
  const size_t from = drawnList_.ListFrom(world);
  // The list starts again, so the old entries must go, or objects would be listed twice or point
  // into another world.
  if (from == 0) drawn_.clear();
  for (size_t i = from; i < objects.size(); ++i) {
    const auto& owned = objects[i];
    bool firstLook = true, firstRect = true;
    for (const auto& component : owned->components()) {
      Component* c = component.get();
      // The exact type is compared, so a class derived from one of these four would not be listed.
      const std::type_info& type = typeid(*c);
      if (type == typeid(ModelLook)) {
        drawn_.push_back({owned.get(), c, Drawn::Type::Look, firstLook});
        firstLook = false;
      } else if (type == typeid(FlatPicture)) {
        drawn_.push_back({owned.get(), c, Drawn::Type::Picture, false});
      } else if (type == typeid(TextLabel)) {
        drawn_.push_back({owned.get(), c, Drawn::Type::Label, false});
      } else if (type == typeid(ScreenRect)) {
        drawn_.push_back({owned.get(), c, Drawn::Type::Rect, firstRect});
        firstRect = false;
      }
    }
  }
}

// Draws the whole frame. Its steps depend on each other: the camera is set first, the walk fills
// the lists, and the drawing uses them up.
void SceneRenderer::Draw(World& world, const ScreenFit& fit, float gameTime, float realTime) {
  stats_ = {};
  // Counted up before anything else, since UseWorld and the characters' memory compare their
  // stamps with it.
  ++frame_;
  // A clock that goes back gives 0, and a long stall gives at most a quarter second, so turning
  // characters do not jump.
  gameDelta_ = std::clamp(gameTime - lastGameTime_, 0.0f, 0.25f);
  lastGameTime_ = gameTime;
  transparent_.clear();
  shadows_.clear();
  for (auto& batch : batches_) batch.clear();
  quads_.BeginFrame();
  const long callsBefore = DrawCalls();

  glClearColor(0.55f, 0.78f, 0.9f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  Camera* camera = world.mainCamera();
  camera_ = camera;
  // Without a camera the frame stays at the cleared background, and nothing is gathered.
  if (!camera) return;

  pixelWidth_ = fit.pixelWidth();
  pixelHeight_ = fit.pixelHeight();
  view_ = ScreenFit::View(*camera);
  projection_ = fit.Projection(*camera);
  viewProj_ = projection_ * view_;
  const Placement& ct = camera->object->placement;
  cameraPos_ = ct.position();
  cameraRight_ = ct.right();
  cameraUp_ = ct.up();
  cameraForward_ = ct.forward();

  OpaqueState();

  litTime_ = gameTime;

  const SceneObject* waterObject = nullptr;
  const ModelLook* waterMesh = nullptr;
  // One pass over the scene gathers what every part of the frame draws: the meshes and the
  // see-through things, the rings that throw a shadow, the footprints in the sea and whether a
  // full-screen panel covers the world.
  rings_.clear();
  shoreTiles_.clear();
  shoreBoats_.clear();
  bool covered = false;
  ListDrawn(world);
  const SceneObject* current = nullptr;
  bool checkedActive = false;
  bool active = false;
  for (const Drawn& d : drawn_) {
    const SceneObject& o = *d.object;
    // An object's entries follow each other in drawn_, so the answer about its visibility is kept
    // until the next object begins.
    if (&o != current) {
      current = &o;
      checkedActive = false;
    }
    auto shown = [&]() {
      if (!checkedActive) {
        active = o.shownInTree();
        checkedActive = true;
      }
      return active;
    };
    switch (d.type) {
      case Drawn::Type::Look: {
        auto* mesh = static_cast<ModelLook*>(d.component);
        if (!mesh->enabled || !shown()) continue;
        const MeshKind kind = KindOf(mesh->mesh);
        if (d.first) {
          // The shadows and the shore go by an object's first mesh.
          if (kind == MeshKind::Ring) rings_.push_back(&o);
          if (kind == MeshKind::Tile || kind == MeshKind::Wood || kind == MeshKind::Black || kind == MeshKind::Base ||
              kind == MeshKind::Boat) {
            const glm::vec3 p = o.placement.position();
            if (p.y >= -1.4f) (kind == MeshKind::Boat ? shoreBoats_ : shoreTiles_).push_back({p.x, p.z});  // else gone under
          }
        }
        if (kind == MeshKind::Water) {
          // One sea is drawn per frame: if several water meshes are shown, the last in the list is
          // taken.
          waterObject = &o;
          waterMesh = mesh;
          continue;
        }
        DrawMesh(o, *mesh, kind, o.placement.WorldMatrix(), gameTime);
        break;
      }
      case Drawn::Type::Picture: {
        auto* sprite = static_cast<FlatPicture*>(d.component);
        if (!shown()) continue;
        const SpriteLook& look = LookOf(sprite->sprite);
        if (look.badge && !SiblingLabelShown(o)) continue;
        ++stats_.sprites;
        const glm::mat4 model = o.placement.WorldMatrix();
        // The small steps settle the order of things at one place. At distance 10 the badge sorts
        // at 10.001, its number at 9.999 and its symbol at 9.998, so they are drawn in that order,
        // each over the one before.
        transparent_.push_back({glm::length(glm::vec3(model[3]) - cameraPos_) + (look.badge ? 0.001f : 0.0f),
                                look.badge ? 2 : 1, sprite, model});
        // A group badge's number covers its middle: the colour's symbol goes beside it.
        if (look.badge && look.key != KeyColour::None)
          transparent_.push_back({glm::length(glm::vec3(model[3]) - cameraPos_) - 0.002f, 4, sprite, model, look.key});
        break;
      }
      case Drawn::Type::Label: {
        auto* label = static_cast<TextLabel*>(d.component);
        if (label->text.empty() || !shown()) continue;
        ++stats_.labels;
        const glm::mat4 model = o.placement.WorldMatrix();
        transparent_.push_back({glm::length(glm::vec3(model[3]) - cameraPos_) - 0.001f, 3, label, model});
        break;
      }
      case Drawn::Type::Rect:
        // The cheap tests come first, and once a panel is found the rest is skipped. Draw goes by
        // an object's first rectangle.
        if (d.first && !covered && PanelSized(*static_cast<const ScreenRect*>(d.component)) &&
            o.Find<ScreenPicture>() && shown())
          covered = true;
        break;
    }
  }
  // A dimmed full-screen panel (settings, win, fail) lies over the island: the tile and boat
  // numbers would read through it next to the panel's own numbers, so they wait until it goes.
  if (covered)
    transparent_.erase(std::remove_if(transparent_.begin(), transparent_.end(),
                                      [](const Transparent& t) { return t.kind >= 2; }),
                       transparent_.end());
  stats_.seeThrough = static_cast<int>(transparent_.size());
  // Forget walkers that have left the scene.
  for (auto it = actors_.begin(); it != actors_.end();) {
    // Removes the memory of characters not drawn for more than 600 frames, so actors_ does not
    // grow as they come and go.
    if (it->second.lastFrame < frame_ - 600) it = actors_.erase(it);
    else ++it;
  }

  DrawBatches();
  if (waterObject) {
    // The map is brought up to date before the sea reads it, and its rows are sent to the GPU only
    // when Update returns true.
    if (shore_.Update(shoreTiles_, shoreBoats_))
      shoreTexture_.UploadRows(shore_.image(), shore_.firstRow(), shore_.lastRow());
    DrawWater(*waterObject, *waterMesh, realTime);
  }

  SeeThroughState();
  DrawShadows(world);
  DrawTransparent();
  // glClear obeys the depth mask: if writing were left off, the next frame could not clear the old
  // depths.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_DEPTH_TEST);
  stats_.drawCalls = static_cast<int>(DrawCalls() - callsBefore);
}

}  // namespace hh::render
