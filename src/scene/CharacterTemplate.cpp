#include "scene/CharacterTemplate.h"

#include <map>
#include <string>

#include "platform/GameObject.h"
#include "platform/Navigation.h"
#include "platform/Physics.h"
#include "platform/Render.h"
#include "platform/World.h"

namespace hh {

Prefab<CharacterScript> MakeCharacterTemplate(SceneAssets& assets) {
  // Pooled and shell characters wear a neutral sand-shell colour; groups dye them.
  const Material* shellMaterial = assets.MakeMaterial("CharacterDefault", Color{0.93f, 0.89f, 0.80f, 1.0f});
  return Prefab<CharacterScript>([shellMaterial](World& world, Transform* parent) {
    GameObject* root = world.CreateObject("Character", parent);
    root->layer = kLayerIgnoreRaycast;  // characters never swallow a tap on their tile

    auto* box = root->AddComponent<BoxCollider>();
    box->isTrigger = true;
    box->size = Vec3(kCharacterBoxWidth, kCharacterBoxHeight, kCharacterBoxWidth);
    box->center = Vec3(0.0f, kCharacterBoxHeight * 0.5f, 0.0f);

    auto* agent = root->AddComponent<NavMeshAgent>();
    agent->params.radius = kCharacterAgentRadius;
    agent->params.height = kCharacterBoxHeight;
    agent->SetSpeed(kCharacterSpeed);
    // Off until the character is handed out as a walker: a shell character stands without one.
    agent->SetEnabled(false);

    GameObject* body = world.CreateObject("Body", &root->transform);
    auto* renderer = body->AddComponent<MeshRenderer>(std::string("character"), shellMaterial);

    GameObject* animation = world.CreateObject("Animation", &root->transform);
    auto* animator = animation->AddComponent<Animator>(std::map<std::string, bool>{{"Run", false}, {"Win", false}});

    auto* script = root->AddComponent<CharacterScript>();
    script->CharacterRenderer = renderer;
    script->CharacterAnimation = animator;
    script->DefaultMaterial = shellMaterial;
    script->CharacterBoxColider = box;
    script->NavigationAgent = agent;

    root->SetActive(false);
    return script;
  });
}

}  // namespace hh
