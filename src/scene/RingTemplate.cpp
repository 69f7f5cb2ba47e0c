/*
 * Prepares the two materials of a ring and wraps them in a builder that puts together one ring
 * object: pick box, drag input, script, count label, body and a circle of hidden figures. The
 * script receives pointers to the parts it works with, so it need not look them up by name.
 */
#include "scene/RingTemplate.h"

#include <cmath>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Render.h"
#include "platform/physics/Physics.h"
#include "rings/DragDrop.h"
#include "scene/SceneAssets.h"

namespace hh {

namespace {
// An existing material wins and the colour passed in is then ignored, so repeated calls with one
// SceneAssets share a material instead of adding duplicates.
const Material* FindOrMake(SceneAssets& assets, const std::string& name, Color color) {
  if (const Material* m = assets.FindMaterial(name)) return m;
  return assets.MakeMaterial(name, color);
}
}  // namespace

Template<SimitScript> MakeRingTemplate(SceneAssets& assets) {
  const Material* ringMat = FindOrMake(assets, "SimitWhiteRed", Color{1.0f, 1.0f, 1.0f, 1.0f});
  const Material* figureMat = FindOrMake(assets, "SimitFigure", Color{0.96f, 0.9f, 0.78f, 1.0f});

  // Captures the material pointers by value; they stay valid as more materials are added because
  // SceneAssets keeps them in a deque, but the assets must outlive the rings.
  return Template<SimitScript>([ringMat, figureMat](World& world, Placement* parent) {
    SceneObject* ring = world.CreateObject("Simit", parent);
    ring->layer = 0;  // never on the tile or surface layers, so the drag probe cannot see rings
    auto* box = ring->Add<CollisionBox>();
    box->size = Vec3(0.9f, 0.2f, 0.9f);
    box->triggerOnly = false;  // pointer picking skips triggers
    auto* input = ring->Add<DragDrop>();
    auto* script = ring->Add<SimitScript>();
    script->dragDrop = input;

    SceneObject* label = world.CreateObject("Label", &ring->placement);
    label->placement.offset = Vec3(0.0f, 0.35f, 0.0f);
    auto* text = label->Add<TextLabel>();
    text->size = 0.35f;
    script->NumberOfShellCharacterInSimitText = text;

    SceneObject* body = world.CreateObject("ring", &ring->placement);
    body->Add<ModelLook>("ring", ringMat);

    // Figures sit around the ring, starting at its far side and going clockwise seen from above.
    constexpr float kFigureRadius = 0.32f;
    for (int i = 0; i < kRingFigures; ++i) {
      SceneObject* figure = world.CreateObject("Lifesaver " + std::to_string(i + 1), &ring->placement);
      // Radians for sin and cos, while the turn below takes degrees. With twelve figures the step
      // is 30 degrees, so i = 3 gives 90 degrees and an offset of (0.32, 0.1, 0).
      const float angle = static_cast<float>(i) * (360.0f / kRingFigures) * kDegToRad;
      figure->placement.offset = Vec3(std::sin(angle) * kFigureRadius, 0.1f, std::cos(angle) * kFigureRadius);
      figure->placement.SetOffsetAngles(Vec3(0.0f, static_cast<float>(i) * (360.0f / kRingFigures), 0.0f));
      figure->placement.offsetScale = Vec3(0.35f);
      figure->Add<ModelLook>("figure", figureMat);
      figure->SetShown(false);
      // Pushed in angle order, so index i in Lifesavers is also the figure's place around the
      // ring.
      script->Lifesavers.push_back(&figure->placement);
    }
    return script;
  });
}

}  // namespace hh
