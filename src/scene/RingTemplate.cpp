#include "scene/RingTemplate.h"

#include <cmath>
#include <string>

#include "platform/GameObject.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"
#include "rings/DragDrop.h"
#include "scene/SceneAssets.h"

namespace hh {

namespace {
const Material* FindOrMake(SceneAssets& assets, const std::string& name, Color color) {
  if (const Material* m = assets.FindMaterial(name)) return m;
  return assets.MakeMaterial(name, color);
}
}  // namespace

Prefab<SimitScript> MakeRingTemplate(SceneAssets& assets) {
  const Material* ringMat = FindOrMake(assets, "SimitWhiteRed", Color{1.0f, 1.0f, 1.0f, 1.0f});
  const Material* figureMat = FindOrMake(assets, "SimitFigure", Color{0.96f, 0.9f, 0.78f, 1.0f});

  return Prefab<SimitScript>([ringMat, figureMat](World& world, Transform* parent) {
    GameObject* ring = world.CreateObject("Simit", parent);
    ring->layer = 0;  // never on the tile or surface layers, so the drag probe cannot see rings
    auto* box = ring->AddComponent<BoxCollider>();
    box->size = Vec3(0.9f, 0.2f, 0.9f);
    box->isTrigger = false;  // pointer picking skips triggers
    auto* input = ring->AddComponent<DragDrop>();
    auto* script = ring->AddComponent<SimitScript>();
    script->dragDrop = input;

    GameObject* label = world.CreateObject("Label", &ring->transform);
    label->transform.localPosition = Vec3(0.0f, 0.35f, 0.0f);
    auto* text = label->AddComponent<TextLabel>();
    text->size = 0.35f;
    script->NumberOfShellCharacterInSimitText = text;

    GameObject* body = world.CreateObject("ring", &ring->transform);
    body->AddComponent<MeshRenderer>("ring", ringMat);

    // Figures sit around the ring, starting at its far side and going clockwise seen from above.
    constexpr float kFigureRadius = 0.32f;
    for (int i = 0; i < kRingFigureCount; ++i) {
      GameObject* figure = world.CreateObject("Lifesaver " + std::to_string(i + 1), &ring->transform);
      const float angle = static_cast<float>(i) * (360.0f / kRingFigureCount) * kDegToRad;
      figure->transform.localPosition = Vec3(std::sin(angle) * kFigureRadius, 0.1f, std::cos(angle) * kFigureRadius);
      figure->transform.SetLocalEulerAngles(Vec3(0.0f, static_cast<float>(i) * (360.0f / kRingFigureCount), 0.0f));
      figure->transform.localScale = Vec3(0.35f);
      figure->AddComponent<MeshRenderer>("figure", figureMat);
      figure->SetActive(false);
      script->Lifesavers.push_back(&figure->transform);
    }
    return script;
  });
}

}  // namespace hh
