#include "scene/CharacterTemplate.h"

#include <map>
#include <string>

#include "platform/core/SceneObject.h"
#include "platform/world/World.h"
#include "platform/media/Render.h"
#include "platform/navigation/Navigation.h"
#include "platform/physics/Physics.h"

namespace hh {

Template<CharacterScript> MakeCharacterTemplate(SceneAssets& assets) {
  // Pooled and shell characters wear a neutral sand-shell colour; groups dye them.
  const Material* shellMaterial = assets.MakeMaterial("CharacterDefault", Color{0.93f, 0.89f, 0.80f, 1.0f});
  return Template<CharacterScript>([shellMaterial](World& world, Placement* parent) {
    SceneObject* root = world.CreateObject("Character", parent);
    root->layer = kUnpickableLayer;  // characters never swallow a tap on their tile

    auto* box = root->Add<CollisionBox>();
    box->triggerOnly = true;
    box->size = Vec3(kCharacterBoxWidth, kCharacterBoxHeight, kCharacterBoxWidth);
    box->center = Vec3(0.0f, kCharacterBoxHeight * 0.5f, 0.0f);

    auto* agent = root->Add<NavAgent>();
    agent->params.radius = kCharacterAgentRadius;
    agent->params.height = kCharacterBoxHeight;
    agent->SetSpeed(kCharacterSpeed);
    // Off until the character is handed out as a walker: a shell character stands without one.
    agent->SetEnabled(false);

    SceneObject* body = world.CreateObject("Body", &root->placement);
    auto* renderer = body->Add<ModelLook>(std::string("character"), shellMaterial);

    SceneObject* animation = world.CreateObject("Animation", &root->placement);
    auto* animator = animation->Add<AnimationFlags>(std::map<std::string, bool>{{"Run", false}, {"Win", false}});

    auto* script = root->Add<CharacterScript>();
    script->CharacterRenderer = renderer;
    script->CharacterAnimation = animator;
    script->DefaultMaterial = shellMaterial;
    script->CharacterBoxColider = box;
    script->NavigationAgent = agent;

    root->SetShown(false);
    return script;
  });
}

}  // namespace hh
