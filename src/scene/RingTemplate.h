#pragma once
// The life ring template: a pressable ring with its count label and twelve figures.
#include "model/GameConstants.h"
#include "platform/world/Template.h"
#include "rings/SimitScript.h"

namespace hh {

class SceneAssets;



// A fresh copy is shown (set up like a ring that waits) with every figure hidden and its input locked.
Template<SimitScript> MakeRingTemplate(SceneAssets& assets);

}  // namespace hh
