#pragma once
// The character template: a small figure with a trigger box standing on the walkable top, a
// navigation agent, a coloured body and the "Run"/"Win" animation flags. Stored hidden.
#include "characters/CharacterScript.h"
#include "platform/world/Template.h"
#include "scene/SceneAssets.h"

namespace hh {

// Walking speed of every character (units per second): a group crosses the island (about 7 units)
// in four to five seconds.
constexpr float kCharacterSpeed = 1.6f;
// Radius of a character's navigation agent.
constexpr float kCharacterAgentRadius = 0.06f;
// The trigger box: its bottom stands on the agent's foot, which is on the walkable top.
constexpr float kCharacterBoxWidth = 0.25f;
constexpr float kCharacterBoxHeight = 0.6f;

Template<CharacterScript> MakeCharacterTemplate(SceneAssets& assets);

}  // namespace hh
